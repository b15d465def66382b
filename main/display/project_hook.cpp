/*
 * Defines the two project flags, both false at start.
 */
#include "display/project_hook.h"

bool ProjectClosingWindow = false;
bool LegendFlag = false;
