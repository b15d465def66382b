// The control flow of a played batch file: If/Else/End blocks, counted For
// loops and labels with GoTo. Each works on the current file (level) only.
#pragma once

#include <QString>
#include <QtGlobal>

// Evaluates expression through the display engine; an empty one counts as 0.
// True: go on with the next line (nonzero) or after the block's Else or End
// (zero). False: not evaluated, or no Else or End found below (the file is
// then used up).
bool BatchIfBegin(const QString &expression);
// At an Else reached by the If branch: skips to the matching End (true).
// False for a second Else at the same depth or a missing End.
bool BatchIfElse();
// Opens a loop over name from start to end by step and sets the variable to
// start. Step 0: false, nothing opened. A start already past the end skips
// the body: play goes on after the matching For End.
bool BatchForBegin(const QString &name, qint16 start, qint16 end, qint16 step);
// Steps the innermost loop of the current file: back to its first line while
// the new value is within the end, else the loop is closed. False when no
// loop is open. Throws std::runtime_error when the value leaves 16 bits.
bool BatchForEnd();
// Moves to the last "Batch Label Define" line of label in the current file
// (compared ignoring letter case, as stored). False when there is none.
bool BatchGotoLabel(const QString &label);

// A text read strictly as a 16-bit whole number (halves to even); throws
// std::runtime_error ("Type mismatch", "Overflow") when it is not one.
qint16 BatchStrictInteger16(const QString &text);
// Evaluates text through the display engine when it holds an operator;
// true with the value in its standard text form when evaluated. The text
// the engine leaves in its buffer is taken back into text either way.
bool BatchEvaluateValue(QString &text);
