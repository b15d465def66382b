/*
 * Runs If/Else/End blocks, counted For loops and GoTo labels for the current batch level.
 * Conditions are evaluated through Batchwrk->evaluate. Skipping reads ahead with
 * BatchNextCommand(false), which moves the play position past the skipped lines. Open loops live
 * on the level's ForStack, each remembering the line after its For Begin so that For End can jump
 * back there.
 */
#include "batch_control.h"

#include "batch_play.h"
#include "batch_seams.h"
#include "batch_store.h"
#include "batch_variables.h"

#include "commands/number_text.h"
#include "core/numbers.h"

#include <stdexcept>

namespace {

// An evaluator that is not set counts as a failed evaluation.
bool evaluate(QString &expression, float &result) {
    const auto &evaluator = Batchwrk->evaluate;
    return evaluator && evaluator(expression, result);
}

// Reads the following lines without substitution, counting nested blocks.
// Gives 1 at a matching End (or Else when elseEnds), 2 at a second Else
// (when elseFails), 0 at the end of the file or an empty name.
enum class SkipEnd { Missing, Matched, SecondElse };
// Trace for BEGIN, BEGIN, END, ELSE with elseEnds: depth goes 1 to 2, back to 1, then the Else at
// depth 1 sets 0 and gives Matched. Play then resumes after that Else.
SkipEnd skipIfBlock(bool elseEnds, bool elseFails) {
    int depth = 1;
    for (;;) {
        const QString name = BatchNextCommand(false).toUpper();
        if (name.isEmpty()) return SkipEnd::Missing;
        // An Else at a depth above 1 belongs to a nested block and is passed over.
        if (name == QLatin1String("BATCH IF ELSE") && depth == 1) {
            if (elseFails) return SkipEnd::SecondElse;
            if (elseEnds) depth = 0;
        } else if (name == QLatin1String("BATCH IF END")) {
            --depth;
        } else if (name == QLatin1String("BATCH IF BEGIN")) {
            ++depth;
        }
        if (depth == 0) return SkipEnd::Matched;
    }
}

// Reaching the end of the file stops quietly; nothing reports a missing For End.
void skipForBody() {
    int depth = 1;
    for (;;) {
        const QString name = BatchNextCommand(false).toUpper();
        if (name.isEmpty()) return;
        if (name == QLatin1String("BATCH FOR BEGIN"))
            ++depth;
        else if (name == QLatin1String("BATCH FOR END") && --depth == 0)
            return;
    }
}

// Rounding failures are turned into std::runtime_error with the number error's text.
qint16 rounded16(double value) {
    qint16 result = 0;
    const NumberError error = roundToInteger16(value, result);
    if (error != NumberError::None) throw std::runtime_error(numberErrorText(error).toStdString());
    return result;
}

}  // namespace

qint16 BatchStrictInteger16(const QString &text) {
    qint16 value = 0;
    const NumberError error = textToInteger16(text, value);
    if (error != NumberError::None) throw std::runtime_error(numberErrorText(error).toStdString());
    return value;
}

bool BatchEvaluateValue(QString &text) {
    // Text without an operator is left as it is and gives false.
    if (!BatchHasOperator(text)) return false;
    float result = 0;
    if (!evaluate(text, result)) return false;
    text = veldra::commands::standardText(result);
    return true;
}

bool BatchIfBegin(const QString &expression) {
    float value = 0;
    // An empty expression keeps value at 0, so its block is skipped.
    if (!expression.isEmpty()) {
        QString buffer = expression;
        if (!evaluate(buffer, value)) return false;
    }
    if (value != 0) return true;
    return skipIfBlock(true, false) == SkipEnd::Matched;
}

bool BatchIfElse() { return skipIfBlock(false, true) == SkipEnd::Matched; }

bool BatchForBegin(const QString &name, qint16 start, qint16 end, qint16 step) {
    BatchLevelRecord *level = BatchCurrentLevel();
    // Step 0 or no current level gives false with nothing changed.
    if (step == 0 || !level) return false;
    // The variable is set even when the body is then skipped.
    BatchSetVariable(name, QString::number(start));
    // For example, start 5, end 1, step 1 is already past the end, so the body is never played.
    if ((step > 0 && start > end) || (step < 0 && start < end)) {
        skipForBody();
        return true;
    }
    // LoopLine takes NextLine as it stands now, the line after For Begin, which is where For End
    // jumps back to.
    level->ForStack.append({name, start, end, step, level->NextLine});
    level->ForDepth = qint16(level->ForStack.size());
    return true;
}

bool BatchForEnd() {
    BatchLevelRecord *level = BatchCurrentLevel();
    if (!level || level->ForStack.isEmpty()) return false;
    BatchLoop &loop = level->ForStack.last();
    // The next value is read back from the variable's text, so the body can change the loop's
    // progress. A variable at "3" with step 2 gives 5.
    const qint16 value =
        rounded16(veldra::commands::fieldLeadingNumber(BatchGetVariable(loop.VarName)) + loop.StepValue);
    loop.Current = value;
    // The end is inclusive: with 1 to 5 by 2, the values 3 and 5 loop, and 7 closes the loop.
    if ((loop.StepValue > 0 && value <= loop.EndValue) || (loop.StepValue < 0 && value >= loop.EndValue)) {
        BatchSetVariable(loop.VarName, QString::number(value));
        level->NextLine = loop.LoopLine;
        return true;
    }
    // On closing, the variable keeps its last in-range value, since it is only written when the
    // loop continues.
    level->ForStack.removeLast();
    level->ForDepth = qint16(level->ForStack.size());
    return true;
}

bool BatchGotoLabel(const QString &label) {
    // The label line is searched by its full built text; an index of 0 means no such line.
    const qint16 index = BatchFindLine(QStringLiteral("Batch Label Define, \"") + label + QLatin1Char('"'));
    if (index == 0) return false;
    return BatchSetNextLine(index);
}
