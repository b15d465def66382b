#include "display/project_hook.h"

#include <utility>

bool ProjectClosingWindow = false;

namespace {
ProjectWindowHook *hookSlot = nullptr;
}

ProjectWindowHook *SetProjectWindowHook(ProjectWindowHook *hook) { return std::exchange(hookSlot, hook); }

ProjectWindowHook *ProjectWindowHookNow() { return hookSlot; }
