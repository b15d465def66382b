#include "project_state.h"

// False at start-up: no project window is open.
bool ProjectOpen = false;
