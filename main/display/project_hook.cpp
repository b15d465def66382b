#include "display/project_hook.h"

bool ProjectClosingWindow = false;
