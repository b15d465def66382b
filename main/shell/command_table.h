// The table of the main program's commands: one row per command (see
// commands/command_record.h for what a row holds).
#pragma once

#include "commands/command_record.h"

#include <span>

// Every row, in the order of the menus.
std::span<const CommandRecord> Commands();
