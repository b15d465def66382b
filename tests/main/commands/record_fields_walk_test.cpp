// Every command's fields are described once, by the rows of its option set.
// This walk takes every record whose set is a plain walk of its rows, fills
// its dialog offscreen, records the line with the batch recorder, plays the
// line back through the batch loader, and has a display window read the
// parameter text: the four readings agree.
#include "commands/command_call.h"
#include "commands/option_sets.h"
#include "commands/param_ref.h"
#include "commands/parameter_lookup.h"
#include "commands/split_params.h"

#include "batch/batch_line.h"
#include "batch/batch_recording.h"
#include "batch/batch_store.h"

#include "command_fixture.h"
#include "named_command.h"
#include "qt_print.h"

#include <QTemporaryDir>

#include <map>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// A value the dialog accepts for a row of this type; k keeps the rows apart.
QString sampleFor(const OptionRow &row, int k) {
    switch (row.type) {
        case IntegerType:
        case EGAtype:
        case PointType:
        case LineType:
        case FillType:
            return QString::number(k + 1);
        case RealType:
        case DataMinType:
        case DataMaxType:
            return QString::number(k + 1) + QStringLiteral(".5");
        case YesNoType:
            return QStringLiteral("N");
        case ListType:
            return row.listItems.isEmpty() ? QStringLiteral("x") : row.listItems.last();
        case FontType:
            return QStringLiteral("Arial/8/");
        case StringType:
            // A list of coordinates, or a corner "x,y".
            if (row.multiValue || row.coordinatePair) return QStringLiteral("1%1,2%1").arg(k);
            return QStringLiteral("text%1").arg(k);
        default:
            return QStringLiteral("walk%1.dat").arg(k);
    }
}

// The texts of the variables that the asked rows of a set fill.
std::map<std::string, QString> askedVariables(const OptionSetDef &set) {
    std::map<std::string, QString> texts;
    for (const OptionRowDef &row : set.rows) {
        if (!row.asked) continue;
        for (const char *key : {row.key, row.pairKeys[0], row.pairKeys[1]}) {
            if (!key) continue;
            const auto ref = parameterVariable(QString::fromLatin1(key));
            QString text = ref ? paramText(*ref) : QStringLiteral("<no variable>");
            // A played multi-value row keeps its values as the line spells
            // them (", " between them); the parameter text holds them alike.
            if (row.multiValue) text.replace(QStringLiteral(", "), QStringLiteral(","));
            texts[key] = text;
        }
    }
    return texts;
}

class RecordWalk : public CommandBench {
protected:
    void fresh() {
        InitParameters();
        InitPreferences(Preferences);
        Preferences.AllwaysSaveParameters = "N";
        ClearOptionRows();
        reports().clear();
        CurrentParameters.clear();
        CurrentFunction.clear();
        ProjectOpen = false;
        dialogShown = 0;
    }
};

TEST_F(RecordWalk, DialogRecordingPlayAndWindowReadTheSameFields) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    seams.replace(batchCommandRecorder, BatchRecordCommand);
    user = [](OptionsForm &form) {
        for (int k = 0; k < kOptionRows; ++k) {
            OptionRow &row = form.rows[std::size_t(k)];
            if (row.visible) row.text = sampleFor(row, k);
        }
    };

    int walked = 0;
    for (const CommandRecord &record : *commandTable) {
        const OptionSetDef *set = record.fields;
        if (!record.name || !set || !set->selectable || set->procedure || !set->fromBatch) continue;
        const QString name = QString::fromLatin1(record.name);
        SCOPED_TRACE(record.name);
        ++walked;

        // The dialog, while a batch is recorded: one line, one value per
        // asked row.
        fresh();
        BatchRecordStart(dir.filePath(QStringLiteral("walk.cmd")));
        BatchMode = kBatchRecording;
        ASSERT_TRUE(SelectOptions(NamedCall(name)));
        EXPECT_EQ(dialogShown, 1);
        EXPECT_TRUE(reports().empty());
        const QString dialogText = CurrentParameters;
        const auto dialogVariables = askedVariables(*set);
        ASSERT_EQ(BatchCurrentLevel()->LineCount, 1);
        const QString line = BatchCurrentLevel()->Lines.first();
        BatchPopLevel(false);
        EXPECT_EQ(BatchLineCommandName(line), name);

        // The line played back: no dialog, the same variables and the same
        // parameter text. Rows that only a played line carries (the image
        // window of "File Open Image") come after the dialog's values, empty.
        int carried = 0;
        for (const OptionRowDef &row : set->rows)
            if (!row.asked && row.read != FieldRead::Never) ++carried;
        fresh();
        BatchMode = kBatchPlaying;
        // The call the batch player hands on for the line.
        ASSERT_TRUE(
            SelectOptions(NamedCall(name, CommandCall{.record = &record, .parameters = BatchLineParameterText(line)})));
        EXPECT_EQ(dialogShown, 0);
        EXPECT_TRUE(reports().empty());
        EXPECT_EQ(CurrentParameters, dialogText + QString(carried, QLatin1Char(',')));
        EXPECT_EQ(askedVariables(*set), dialogVariables);
        BatchMode = kBatchIdle;

        // A display window reading the text of the call: the same variables,
        // and the second variable of a row that fills two.
        if (!set->readBack) continue;
        for (const QString &text : {dialogText, CurrentParameters}) {
            fresh();
            BatchMode = kBatchPlaying;
            GetOptionsParameters(CommandCall{.record = &record, .parameters = text});
            BatchMode = kBatchIdle;
            EXPECT_TRUE(reports().empty());
            EXPECT_EQ(askedVariables(*set), dialogVariables) << text.toStdString();
            for (const OptionRowDef &row : set->rows)
                if (row.asked && row.alsoKey) {
                    EXPECT_EQ(paramText(*parameterVariable(row.alsoKey)), paramText(*parameterVariable(row.key)));
                }
        }
    }
    EXPECT_GT(walked, 0);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
