// The batch file format, the command line form, the line store and the
// routines that read values from a batch line.
#include "batch_bench.h"

#include "batch/batch_build_list.h"
#include "batch/batch_file.h"
#include "batch/batch_header.h"
#include "batch/batch_line.h"
#include "batch/batch_variables.h"
#include "commands/parameter_values.h"

#include "core/error_reporter.h"
#include "core/text_file.h"
#include "qt_print.h"
#include "stored_parameter.h"

#include <cstring>
#include <stdexcept>

namespace VELDRA_TEST_FILE {

namespace {

// Each case gives the raw lines of a file and the logical lines that BatchLogicalLines makes of
// them. Leading and trailing blanks and tabs are trimmed. A line starting with # after its
// indentation is dropped, as is a blank line. The parts of a continuation are joined with nothing
// between them. For example, "A, \"1,", "  2," and "\t3\"" trim to "A, \"1,", "2," and "3\"",
// which join to "A, \"1,2,3\"".
TEST(BatchFileFormat, LogicalLines) {
    struct Case {
        const char *title;
        QStringList raw;
        QStringList expected;
    };
    const Case cases[] = {
        {"indentation, comments and blank lines",
         {"\t\tA, \"1\"", "  # note", "", "  \t B, \"2\"  ", "#C, \"3\""},
         {"A, \"1\"", "B, \"2\""}},
        {"continuation joined without separator", {"A, \"1,", "  2,", "\t3\""}, {"A, \"1,2,3\""}},
        {"comments inside a continuation are skipped", {"A, \"1,", "# x", "", "2\""}, {"A, \"1,2\""}},
        {"a line without comma completes a continuation", {"A, \"1,", "tail", "B"}, {"A, \"1,tail", "B"}},
        {"a bare name is one line", {"Batch If End", "X, \"\""}, {"Batch If End", "X, \"\""}},
        {"an open continuation at the end is dropped", {"A, \"1\"", "B, \"2,"}, {"A, \"1\""}},
        {"a quote inside the list is ordinary", {"A, \"say \"hi\"\""}, {"A, \"say \"hi\"\""}},
    };
    // The case title is streamed with a failure so the failing case can be told apart in the loop.
    for (const Case &c : cases) EXPECT_EQ(BatchLogicalLines(c.raw), c.expected) << c.title;
}

// A logical line was read as Latin-1 when any raw line it joins was.
TEST(BatchFileFormat, LogicalLinesKeepWhetherTheyWereReadAsLatin1) {
    // This is filled by the call with one flag per logical line, parallel to the returned list.
    QList<bool> latin1;
    // The second list holds one flag per raw line. The "# c" comment is flagged but dropped, so
    // "A" stays false. "B" joins false and true and gets true. "C" is true on its own. "D" joins
    // two false parts and stays false.
    const QStringList lines = BatchLogicalLines({"A, \"1\"", "# c", "B, \"1,", "2\"", "C, \"3\"", "D, \"4,", "5\""},
                                                {false, true, false, true, true, false, false},
                                                latin1);
    EXPECT_EQ(lines, QStringList({"A, \"1\"", "B, \"1,2\"", "C, \"3\"", "D, \"4,5\""}));
    EXPECT_EQ(latin1, QList<bool>({false, true, true, false}));
}

// The name is the text before the first comma, with its blanks trimmed. The parameter text is what
// follows the opening quote. A line without a comma is all name and has empty parameters.
TEST(BatchLineForm, NameAndParameterText) {
    struct Case {
        QString line, name, parameters;
    };
    const Case cases[] = {
        {"File Open Image, \"a.img, , 0\"", "File Open Image", "a.img, , 0"},
        {"  Batch If End , \"\"", "Batch If End", ""},
        {"Name,\"x\"", "Name", "x"},
        {"Name, \"x\"  ", "Name", "x\""},  // blanks after the closing quote keep it
        {"Bare", "Bare", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BatchLineCommandName(c.line), c.name) << c.line.toStdString();
        EXPECT_EQ(BatchLineParameterText(c.line), c.parameters) << c.line.toStdString();
    }
    // An opening quote with nothing after it makes the parameter reader throw rather than return
    // empty text.
    EXPECT_THROW(BatchLineParameterText("Name,\""), std::runtime_error);
}

class BatchStore : public BatchBench {};

// A batch file's line ends at LF, CR LF or CR alone, in any mix; a
// continuation joins lines whatever ends them, and a byte-order mark before
// the first line goes before that line is decoded.
TEST_F(BatchStore, EveryLineEndEndsABatchLine) {
    const QStringList three = {"A, \"1\"", "B, \"2\"", "C, \"3\""};
    const struct {
        const char *ends;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"LF", "A, \"1\"\nB, \"2\"\nC, \"3\"\n", three},
        {"CR LF", "A, \"1\"\r\nB, \"2\"\r\nC, \"3\"\r\n", three},
        {"CR alone", "A, \"1\"\rB, \"2\"\rC, \"3\"\r", three},
        {"mixed, with empty lines", "\rA, \"1\"\r\r\nB, \"2\"\n\rC, \"3\"", three},
        {"a continuation over CRs", "A, \"1,\r2\"\rB, \"2\"\r\nC, \"3\"\r\r", {"A, \"1,2\"", "B, \"2\"", "C, \"3\""}},
        {"a byte-order mark before Latin-1",
         "\xef\xbb\xbf"
         "A, \"\xe9\"\rB, \"2\"",
         {"A, \"\u00e9\"", "B, \"2\""}},
        {"a byte-order mark before a later line is the line's",
         "A, \"1\"\r\n\xef\xbb\xbf"
         "B, \"2\"",
         {"A, \"1\"", QString(QChar(0xfeff)) + "B, \"2\""}},
    };
    // Each case writes its bytes, loads them as a new level and checks both the stored lines and
    // LineCount. It then pops that level so the next case loads at the same depth.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ends);
        QFile file(path("lines.bat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        ASSERT_TRUE(BatchLoadFile(path("lines.bat")));
        EXPECT_EQ(BatchCurrentLevel()->Lines, c.lines);
        EXPECT_EQ(BatchCurrentLevel()->LineCount, c.lines.size());
        BatchPopLevel(false);
    }
}

// A file's lines are joined as they are read, so that what it takes in
// memory is what its commands hold: blank lines and comments, however many,
// leave nothing behind, and a command line joined from many raw lines is
// bounded as one raw line is (the longest line the program reads), refused
// as a line too long, numbered by the raw line it begins at.
TEST_F(BatchStore, LinesAreJoinedAsTheyAreReadWithinTheLongestLine) {
    // In the first accepted case, "B, \"1" (5 bytes), the limit-6 body bytes and the closing quote
    // (1 byte) give exactly limit bytes. One more body byte is refused.
    const qint64 limit = kMaxTextLineBytes;
    // A continuation "B, \"1" + `body` bytes of "y," pieces + "\"", over
    // raw lines of at most 1000 bytes that each hold a comma.
    const auto joined = [](qint64 body, const QByteArray &piece) {
        QByteArray bytes = "A, \"1\"\r\nB, \"1\r\n";
        QByteArray text;
        while (text.size() < body) text += piece;
        text.truncate(body);
        for (qint64 at = 0; at < body; at += 1000) bytes += text.mid(at, 1000) + "\r\n";
        return bytes + "\"\r\n";
    };
    QByteArray blanks;
    // That makes 100000 raw lines, half of them blank and half comments, around each command. None
    // of them should count toward LineCount.
    for (int i = 0; i < 100000; ++i) blanks += i % 2 ? "\r\n" : "  # note\r\n";
    const struct {
        const char *title;
        QByteArray bytes;
        qsizetype lines;  // -1: refused
    } cases[] = {
        {"blank lines and comments take no line", blanks + "A, \"1\"\r\n" + blanks + "B, \"2\"\r\n" + blanks, 2},
        // "B, \"1" is 5 bytes, the closing quote 1.
        {"a joined line as long as the longest line", joined(limit - 6, "y,"), 2},
        {"a joined line one byte longer", joined(limit - 5, "y,"), -1},
        // Latin-1 letters count one byte each, as in the file.
        {"Latin-1 letters by their bytes", joined(limit - 6, "\xe9,"), 2},
        {"an open continuation longer than the longest line", joined(limit, "y,").chopped(3), -1},
    };
    // Each case loads with the report list cleared. A load must either succeed without any report
    // or fail with exactly one report naming the line the continuation began on.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        reports().clear();
        QFile file(path("long.bat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const bool loaded = BatchLoadFile(path("long.bat"));
        EXPECT_EQ(loaded, c.lines >= 0);
        if (loaded) {
            EXPECT_EQ(BatchCurrentLevel()->LineCount, c.lines);
            EXPECT_TRUE(reports().empty());
        } else {
            ASSERT_EQ(reports().size(), 1u);
            EXPECT_EQ(reports()[0].message, "Line 2 of " + path("long.bat") + " is longer than 1048576 bytes");
        }
        BatchPopLevel(false);
    }
}

// More command lines than a level holds are refused as soon as the one too
// many is read.
TEST_F(BatchStore, AFileOfMoreCommandLinesThanALevelHoldsIsRefused) {
    // The limit is tested at exactly kMaxBatchLines command lines and at one more. Each command is
    // followed by a blank line, so the file has twice as many raw lines, and only command lines
    // count.
    for (const int count : {kMaxBatchLines, kMaxBatchLines + 1}) {
        SCOPED_TRACE(count);
        reports().clear();
        QFile file(path("many.bat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < count; ++i) file.write("Batch Pause, \"\"\r\n\r\n");
        file.close();
        const bool loaded = BatchLoadFile(path("many.bat"));
        EXPECT_EQ(loaded, count == kMaxBatchLines);
        if (loaded) {
            EXPECT_EQ(BatchCurrentLevel()->LineCount, kMaxBatchLines);
        } else {
            ASSERT_EQ(reports().size(), 1u);
            EXPECT_EQ(reports()[0].message, "Batch file has more than 32767 command lines - " + path("many.bat"));
        }
        BatchPopLevel(false);
    }
}

TEST_F(BatchStore, FindLineTakesTheLastEqualLineIgnoringCase) {
    BatchPushLevel();
    for (const char *l : {"Batch Label Define, \"a\"", "x", "BATCH LABEL DEFINE, \"A\"", "Batch Label Define,  \"a\""})
        BatchAppendLine(l);
    EXPECT_EQ(BatchFindLine("batch label define, \"a\""), 3);
    EXPECT_EQ(BatchFindLine("y"), 0);
}

// The outer level holds one line, with NextLine set to 1, and an empty inner level is pushed on
// top. Reading on the inner level fails and clears the output instead of falling through to the
// outer line.
TEST_F(BatchStore, ReadLineStaysOnItsLevel) {
    BatchPushLevel();
    BatchAppendLine("outer");
    BatchCurrentLevel()->NextLine = 1;
    BatchPushLevel();
    QString l;
    EXPECT_FALSE(BatchReadLine(l));
    EXPECT_EQ(l, "");
    EXPECT_TRUE(BatchPopLevel(true));
    EXPECT_TRUE(BatchReadLine(l));
    EXPECT_EQ(l, "outer");
    EXPECT_FALSE(BatchSetNextLine(2));
    // Popping the last level gives false and leaves BatchLevel at 0.
    EXPECT_FALSE(BatchPopLevel(true));
    EXPECT_EQ(BatchLevel, 0);
}

TEST_F(BatchStore, LoadInputReadsNumbersLeniently) {
    QString text = "keep";
    qint16 a = 9, b = 9, c = 9;
    float f = 0;
    auto valueSlots = veldra::commands::dummySlots();
    valueSlots[0] = &text;
    valueSlots[1] = &a;
    valueSlots[2] = &b;
    valueSlots[3] = &c;
    valueSlots[4] = &f;
    // The values of a played line, read from its parameter text.
    QString line;
    const auto read = [&line](int n, const veldra::commands::ParamSlots &values) {
        return veldra::commands::ReadParameterValues(BatchLineParameterText(line), n, values);
    };
    line = "X, \" name , 1.5, 2.5, abc, 1 000.25 \"";
    EXPECT_EQ(read(5, valueSlots), "name,2,2,0,1000.25");
    EXPECT_EQ(text, "name");
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 0);
    EXPECT_FLOAT_EQ(f, 1000.25f);

    line = "X, \"3.7\"";
    EXPECT_EQ(read(2, valueSlots), "3.7,0");  // a missing field gives 0 or ""
    EXPECT_EQ(text, "3.7");
    EXPECT_EQ(a, 0);

    // With a number slot second, "LIST" reads as 0. The fields beyond the two slots still follow
    // in the returned string.
    line = "X, \"out.lst, LIST, A, 1, a.img\"";
    EXPECT_EQ(read(2, valueSlots), "out.lst,0,A, 1, a.img");
    valueSlots[1] = &text;
    EXPECT_EQ(read(2, valueSlots), "out.lst,LIST,A, 1, a.img");
    EXPECT_EQ(text, "LIST, A, 1, a.img");  // the last text variable keeps the rest
    valueSlots[1] = &a;

    // 40000 is above the qint16 maximum of 32767. The whole read fails with an empty result and a
    // report from BatchLoadInput.
    line = "X, \"1, 40000\"";
    EXPECT_EQ(read(2, valueSlots), "");
    EXPECT_EQ(reports().back().routine, "Batchwrk.BatchLoadInput");
}

// The list's first line is the header pair after the file name. Each following pair of fields
// becomes one "number, name" line ended by CR LF. With no pairs, one empty pair ", " is written.
// An unpaired last number gets an empty name.
TEST_F(BatchStore, BuildListWritesPairs) {
    struct Case {
        QString parameters;
        QByteArray expected;
    };
    const Case cases[] = {
        {"out.lst,LIST, A, 1, /d/a.img, 2, /d/b.img", "LIST, A\r\n1, /d/a.img\r\n2, /d/b.img\r\n"},
        {"out.lst", ", \r\n"},
        {"out.lst,LIST, A, 1", "LIST, A\r\n1, \r\n"},
    };
    for (const Case &c : cases) {
        ListName = path("out.lst");
        EXPECT_TRUE(BatchBuildList(c.parameters));
        EXPECT_EQ(read(ListName), c.expected) << c.parameters.toStdString();
    }
    // The directory does not exist, so writing the list fails. The failure is reported by
    // BatchBuildList.
    ListName = path("no-dir/out.lst");
    EXPECT_FALSE(BatchBuildList(cases[0].parameters));
    EXPECT_EQ(reports().back().routine, "Batchwrk.BatchBuildList");
}

// In debugging mode the line is shown in a dialog before it runs. The empty typing entry accepts
// the pre-filled text unchanged.
TEST_F(BatchStore, BuildListFromADebuggedLine) {
    const QString list = path("years.lst");
    typing.push_back({});  // OK on the pre-filled dialog
    BatchMode = kBatchDebugging;
    EXPECT_TRUE(BatchRun(write("a.cmd", {line("Batch Build List", list + ", LIST, A, 1, /d/a.img")})));
    EXPECT_EQ(read(list), "LIST, A\r\n1, /d/a.img\r\n");
}

TEST_F(BatchStore, BuildListFromAPlayedLine) {
    const QString list = path("years.lst");
    EXPECT_TRUE(play(write("a.cmd", {line("Batch Build List", list + ", LIST, A, 1, /d/a.img, 2, /d/b.img")})));
    EXPECT_EQ(read(list), "LIST, A\r\n1, /d/a.img\r\n2, /d/b.img\r\n");
}

// Each expression is stored as variable vN, and the list line lists each N with %vN%. The list
// therefore shows each value as substitution formats it. Seven significant digits are kept, so
// 12345678 becomes 1.234568E+07. Values of 1E+07 and above, or below 0.0001, take the exponent
// form.
TEST_F(BatchStore, ArithmeticValuesHaveAtMostSevenSignificantDigitsInVariablesAndLists) {
    const struct {
        const char *expression;
        const char *text;
    } cases[] = {
        {"1/3", "0.3333333"},
        {"2/3", "0.6666667"},
        {"0.1+0.2", "0.3"},
        {"5000000*2", "1E+07"},
        {"1/8", "0.125"},
        {"2-5", "-3"},
        {"1234567+0", "1234567"},
        {"9999999+0", "9999999"},
        {"12345678+0", "1.234568E+07"},
        {"1/10000", "0.0001"},
        {"1/100000", "1E-05"},
    };
    QStringList lines;
    QString items;
    int n = 0;
    for (const auto &c : cases) {
        ++n;
        lines << line("Batch Variable Set", QStringLiteral("v%1, %2").arg(n).arg(QLatin1String(c.expression)));
        items += QStringLiteral(", %1, %v%1%").arg(n);
    }
    const QString list = path("values.lst");
    lines << line("Batch Build List", list + ", LIST, A" + items);
    EXPECT_TRUE(play(write("a.cmd", lines)));
    EXPECT_TRUE(reports().empty()) << reports().front().message.toStdString();
    // The variables' values, as substituted into the list's lines.
    QByteArray expected = "LIST, A\r\n";
    n = 0;
    for (const auto &c : cases) expected += QByteArray::number(++n) + ", " + c.text + "\r\n";
    EXPECT_EQ(read(list), expected);
}

// The first field is the image file name. The 19 fields after it follow the header record's order,
// from Title to Decimals.
const QString kHeaderLine =
    "Process Header Edit, \"/d/x.img, My title, 200, 4, 10, 20, 1.5, -2.25, 5, 6, 1000, 1000.5, 30, 60, 1, 250, 0, "
    "0.5, -10, 2\"";

// The file name field goes to ImgName rather than into the header. Each later field fills one
// header member in order.
TEST_F(BatchStore, HeaderParamsInRecordOrder) {
    BatchLine = kHeaderLine;
    ImageHeader h{};
    BatchReadHeaderParams(h);
    EXPECT_EQ(ImgName, "/d/x.img");
    EXPECT_STREQ(h.Title, " My title");  // fields as they stand, not trimmed
    EXPECT_EQ(h.ImageType, 200);
    EXPECT_EQ(h.Projection, 4);
    EXPECT_EQ(h.Height, 10);
    EXPECT_EQ(h.Width, 20);
    EXPECT_DOUBLE_EQ(h.LatCenter, 1.5);
    EXPECT_DOUBLE_EQ(h.LongCenter, -2.25);
    EXPECT_DOUBLE_EQ(h.XCenter, 5);
    EXPECT_DOUBLE_EQ(h.YCenter, 6);
    EXPECT_DOUBLE_EQ(h.DX, 1000);
    EXPECT_DOUBLE_EQ(h.DY, 1000.5);
    EXPECT_DOUBLE_EQ(h.Parallel1, 30);
    EXPECT_DOUBLE_EQ(h.Parallel2, 60);
    EXPECT_EQ(h.LowerLimit, 1);
    EXPECT_EQ(h.UpperLimit, 250);
    EXPECT_EQ(h.MissingValue, 0);
    EXPECT_DOUBLE_EQ(h.Slope, 0.5);
    EXPECT_DOUBLE_EQ(h.Intercept, -10);
    EXPECT_EQ(h.Decimals, 2);

    // "x" stands where the projection number is expected, so the reader throws instead of storing
    // 0.
    BatchLine = "Process Header Edit, \"/d/x.img, t, 200, x\"";
    EXPECT_THROW(BatchReadHeaderParams(h), std::runtime_error);
    // The title field is a blank plus 90 letters, 91 bytes in all, and it is cut to its first 80
    // bytes.
    BatchLine = "Process Header Edit, \"/d/x.img, " + QString(90, 'a') +
                ", 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0\"";
    BatchReadHeaderParams(h);
    EXPECT_EQ(std::strlen(h.Title), 80u);
}

// The title reaches the processing library in its one text encoding,
// UTF-8, cut before a character that does not fit the 80 bytes whole.
TEST_F(BatchStore, HeaderTitleIsHandedOnAsUtf8) {
    // In the second case the leading blank and 78 a's take 79 bytes, and é needs 2 more, making
    // 81, so é is dropped whole. In the third case, 1 + 77 + 2 = 80 fits.
    const struct {
        QString title;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Régions été"), QByteArray(" R\xc3\xa9gions \xc3\xa9t\xc3\xa9")},
        {QString(78, u'a') + QStringLiteral("é"), " " + QByteArray(78, 'a')},
        {QString(77, u'a') + QStringLiteral("é"), " " + QByteArray(77, 'a') + "\xc3\xa9"},
    };
    for (const auto &c : cases) {
        BatchLine =
            "Process Header Edit, \"/d/x.img, " + c.title + ", 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0\"";
        ImageHeader h{};
        BatchReadHeaderParams(h);
        EXPECT_EQ(QByteArray(h.Title), c.bytes) << c.title.toStdString();
    }
}

// The headerSave seam receives the parsed header and ImgName, and a non-zero status means success.
// On failure, the text that pendingError supplies is reported under its own routine. Without
// pendingError, BatchHeaderEdit reports under its own name.
TEST_F(BatchStore, HeaderEditReportsAFailedSave) {
    BatchLine = kHeaderLine;
    ImageHeader saved{};
    QString savedName;
    int status = 1;
    Batchwrk->headerSave = [&](const ImageHeader &h, const QString &name) {
        saved = h;
        savedName = name;
        return status;
    };
    Batchwrk->pendingError = [](QString &message, QString &routine) {
        message = "File /d/x.img is read-only.";
        routine = "Common.OpenFile";
    };
    EXPECT_TRUE(BatchHeaderEdit());
    EXPECT_EQ(savedName, "/d/x.img");
    EXPECT_EQ(saved.UpperLimit, 250);
    EXPECT_TRUE(reports().empty());

    status = 0;
    EXPECT_FALSE(BatchHeaderEdit());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message, "File /d/x.img is read-only.");
    EXPECT_EQ(reports()[0].routine, "Common.OpenFile");

    Batchwrk->pendingError = nullptr;
    EXPECT_FALSE(BatchHeaderEdit());
    EXPECT_EQ(reports().back().routine, "Batchwrk.BatchHeaderEdit");
}

// Save keeps the answer under the variable's name, read back by BatchSavedAnswer, and as the
// BatVarValue stored parameter. It is not written to the settings store's parameters section.
TEST_F(BatchStore, VariablePromptOffersAndKeepsTheSavedAnswer) {
    const QString f = write("a.cmd", {line("Batch Variable Prompt", "Var1, , 5"), line("File Open Text", "%Var1%")});
    // First run: the default, the user types 7 and saves.
    typing.push_back({"7"});
    pressSave = true;
    EXPECT_TRUE(play(f));
    EXPECT_EQ(dialogPrompts, QStringList({"Variable value - Var1"}));
    EXPECT_EQ(played, QStringList({line("File Open Text", "7")}));
    EXPECT_EQ(BatchSavedAnswer("Var1", "<none>"), "7");
    EXPECT_EQ(ReadSetting(*OpenSettingsStore(), kParametersSection, "Var1", "<none>"), "<none>");
    EXPECT_EQ(StoredParameter("BatVarValue", ""), "7");
    // Second run: the saved answer is offered; OK without saving keeps it.
    pressSave = false;
    played.clear();
    EXPECT_TRUE(play(f));
    EXPECT_EQ(played, QStringList({line("File Open Text", "7")}));
}

// The prompt text given on the line replaces the default "Variable value - Var1". Cancel ends the
// play before any later line runs.
TEST_F(BatchStore, VariablePromptCancelHaltsWithoutDefining) {
    pressOk = false;
    EXPECT_FALSE(
        play(write("a.cmd", {line("Batch Variable Prompt", "Var1, Your value, 5"), line("File Open Text", "x")})));
    EXPECT_EQ(dialogPrompts, QStringList({"Your value"}));
    EXPECT_TRUE(played.isEmpty());
}

// A For bound that is not a number ends the play through BatchRun's own report, and the body never
// runs.
TEST_F(BatchStore, ForBoundsThatAreNotNumbersEndThePlay) {
    EXPECT_FALSE(play(write("a.cmd", {line("Batch For Begin", "i, one, 3, 1"), line("File Open Text", "x")})));
    EXPECT_EQ(reports().front().message, "Type mismatch");
    EXPECT_EQ(reports().front().routine, "FormMain.BatchRun");
    EXPECT_EQ(BatchMode, kBatchIdle);
    EXPECT_TRUE(played.isEmpty());
}

// The first pass plays 32000. Stepping to 33000 passes the qint16 maximum of 32767, so the second
// pass fails with Overflow.
TEST_F(BatchStore, ForStepPastTheRangeEndsThePlay) {
    EXPECT_FALSE(play(write(
        "a.cmd",
        {line("Batch For Begin", "i, 32000, 32767, 1000"), line("File Open Text", "%i%"), "Batch For End, \"\""})));
    EXPECT_EQ(played, QStringList({line("File Open Text", "32000")}));
    EXPECT_EQ(reports().front().message, "Overflow");
}

TEST_F(BatchStore, PausedPlayShowsPauseAndGoesOn) {
    QStringList shown;
    {
        // The message sink is replaced only inside this block, so the "Pause" box is caught
        // without stopping the play.
        const SeamGuard sink =
            messageSink.replace({[&](const QString &, const QString &text, MessageIcon) { shown << text; }, {}});
        EXPECT_TRUE(play(write("a.cmd", {"Batch Pause, \"\"", line("File Open Text", "x")})));
    }
    EXPECT_EQ(shown, QStringList({"Pause"}));
    EXPECT_EQ(played, QStringList({line("File Open Text", "x")}));
}

}  // namespace

namespace {

// In playing mode, SelectOptions takes the whole parameter text of the line, including the pairs
// of image names after the expression.
TEST_F(BatchStore, ImageAlgebraReadsItsPlayedLineWhole) {
    const QString played = "Process Images Algebra, \"/d/out.img, A+B, A, /d/a.img, B, /d/b.img\"";
    const CommandCall call = CommandCallOf("Process Images Algebra", BatchLineParameterText(played));
    BatchMode = kBatchPlaying;
    EXPECT_TRUE(SelectOptions(call));
    EXPECT_EQ(CurrentFunction, "Process Images Algebra");
    EXPECT_EQ(CurrentParameters, "/d/out.img, A+B, A, /d/a.img, B, /d/b.img");
}

}  // namespace

namespace {

// One substitution gives 600000 characters, and a second would pass the longest line. Substitution
// stops there and leaves the second "%v%" (3 characters) in place. It reports the stop and halts
// the play.
TEST_F(BatchStore, SubstitutionStopsBeforeARunawayLine) {
    BatchVars.append({"v", QString(600000, 'x')});
    QString text = "%v%%v%";
    BatchMode = kBatchPlaying;
    BatchSubstituteVariables(text);
    EXPECT_EQ(text.size(), 600000 + 3);
    EXPECT_EQ(reports().back().routine, "Batchwrk.BatchSubstituteVariables");
    EXPECT_EQ(BatchMode, kBatchHalted);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
