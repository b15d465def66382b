// Binds the command layer's parameter look-up to the program's variables:
// every parameter variable of the settings store's table and every field of
// the preferences, each under its settings key.
#pragma once

void BindProgramParameters();
