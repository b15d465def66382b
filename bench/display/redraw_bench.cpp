// display_bench: "View Redraw" of an image window whose command list has not
// changed (drawn again from the window's canvas) against the full replay of
// the same list (the image read and drawn again), on a generated 4000 x 3000
// native image in an 800 x 600 window. Prints both times and their ratio.
//
//     build/bin/display_bench
#include "commands/current_command.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "display/form_sub.h"
#include "image/orb_header.h"
#include "shell/command_table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Held globally because benchmark functions receive only their State. main sets it before any
// benchmark runs.
FormSub *window = nullptr;

// Passes the named command, with empty parameters, through the window's command path.
void run(const char *name) { window->LabelBox(CommandCallOf(QString::fromLatin1(name), QString())); }

void RedrawFromCanvas(benchmark::State &state) {
    for (auto _ : state) run("View Redraw");
}

// A command that is not kept makes the canvas stand for nothing: the redraw
// after it replays the list.
void FullReplay(benchmark::State &state) {
    // Each iteration times the zoom as well as the redraw that replays the list.
    for (auto _ : state) {
        run("View Zoom In");
        run("View Redraw");
    }
}

// Both report in milliseconds, so the values Collector keeps are milliseconds too.
BENCHMARK(RedrawFromCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(FullReplay)->Unit(benchmark::kMillisecond);

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // Keeps each run's per-iteration real time by name; a later run with the same name
        // overwrites an earlier one.
        for (const Run &r : runs) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

// Returns the "image,,table" parameters for File Open Image, or an empty string when a file cannot
// be opened.
QString writeFixture(const QDir &dir) {
    engine::OrbHeader h;
    h.IMAGE_TYPE = 200;
    h.PROJECTION = 3;
    h.WIDTH = 4000;
    h.HEIGHT = 3000;
    h.DX = 0.01;
    h.DY = 0.01;
    h.LOWER = 0;
    h.UPPER = 250;
    h.M = 1;
    const auto header = engine::hdr_encode(h);
    QFile image(dir.filePath(QStringLiteral("big.img")));
    if (!image.open(QIODevice::WriteOnly)) return {};
    image.write(reinterpret_cast<const char *>(header.data()), qsizetype(header.size()));
    QByteArray row(4000, '\0');
    for (int y = 0; y < 3000; ++y) {
        // Diagonal bands 16 pixels wide, with values 0 to 249, within LOWER and UPPER.
        for (int x = 0; x < 4000; ++x) row[x] = char((x / 16 + y / 16) % 250);
        image.write(row);
    }
    QFile table(dir.filePath(QStringLiteral("ramp.clr")));
    if (!table.open(QIODevice::WriteOnly)) return {};
    table.write("FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n");
    // Ten classes of 25 values each (0–24 through 225–249), each with the legend c followed by its
    // lower bound.
    for (int c = 0; c < 250; c += 25)
        table.write(
            QStringLiteral("%1\t%2\t%3\t%4\t%5\tc%1\r\n").arg(c).arg(c + 24).arg(c).arg(250 - c).arg(128).toLatin1());
    return image.fileName() + QStringLiteral(",,") + table.fileName();
}

}  // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    // Points the configuration home at the temporary directory, so preferences read and written
    // here stay out of the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Parameters, preferences and the command table are set up before any command is dispatched.
    InitParameters();
    InitPreferences(Preferences);
    commandTable.bind(Commands());
    QString error;
    if (!DisplayLibrary().Load(QStringLiteral(VELDRA_BIN_DIR), &error)) {
        std::fprintf(stderr, "libmvd5.so: %s\n", qPrintable(error));
        return 1;
    }
    const QString parameters = writeFixture(QDir(home.path()));
    if (parameters.isEmpty()) return 1;

    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    FormSubHost *noHost = nullptr;
    window = new FormSub(noHost);
    area.addSubWindow(window);
    window->ChangeWindowID(1);
    window->SetClientSize(QSize(800, 600));
    window->show();
    // The image is opened once before timing, so both benchmarks start from a drawn window.
    window->LabelBox(CommandCallOf(QStringLiteral("File Open Image"), parameters));

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // operator[] yields 0 for a benchmark that did not run, for example one filtered out, and then
    // the ratio line is skipped.
    const double canvas = collector.seconds["RedrawFromCanvas"];
    const double replay = collector.seconds["FullReplay"];
    if (canvas > 0 && replay > 0)
        std::printf(
            "redraw from canvas / full replay = %.4f (%.3f ms against %.3f ms)\n", canvas / replay, canvas, replay);
    benchmark::Shutdown();
    delete window;
    return 0;
}
