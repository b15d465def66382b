#include "common/build_stamp.h"

#include "engine_stamp.h"

extern "C" const char *veldra_engine_shared_stamp(void) { return VELDRA_ENGINE_STAMP; }
