// The command table of the child window's executor RunFunction: one row per
// English command name (compared exactly, letter case counting) with the
// routine that carries it out in the window. The start and end steps that
// every command goes through are RunFunction's own (form_sub.cpp).
#pragma once

#include <QString>

#include <span>

class FormSub;

// How a row ended: Done goes on with the end steps (store, offer to the
// project, clear the current command, toolbar); Stop ends the command at
// once (a map that did not load): nothing is stored and the current
// command stays set.
enum class RunStep { Done, Stop };

struct RunFunctionRow {
    const char *name;
    RunStep (*action)(FormSub &form);
};

// Every row, in table order.
std::span<const RunFunctionRow> RunFunctionRows();

// The row of `name`, or nullptr.
const RunFunctionRow *FindRunFunctionRow(const QString &name);
