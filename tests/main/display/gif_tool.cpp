// gif_tool IN OUT: writes the picture IN (any format Qt reads; a paletted
// PNG arrives as an 8-bit indexed picture) as the GIF file OUT through the
// program's GIF writer.
//
// gif_tool --window BITMAP OUT SCREEN: opens the picture file BITMAP in a
// child window as "File Open Bitmap" does, saves the window with "File Save
// Bitmap" as OUT (a name ending in .gif gives a GIF file) and writes what
// the window shows on the screen as the PNG file SCREEN.
//
// Exit status 0 when written.
#include "display/form_sub.h"
#include "display/gif_writer.h"

#include "commands/current_command.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/program_libraries.h"
#include "shell/command_table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>

#include <cstdio>

namespace {

int saveWindow(const QString &bitmap, const QString &out, const QString &screen) {
    QString error;
    if (!DisplayLibrary().Load(QStringLiteral(VELDRA_BIN_DIR), &error)) {
        std::fprintf(stderr, "libmvd5.so: %s\n", qPrintable(error));
        return 1;
    }
    InitParameters();
    InitPreferences(Preferences);
    commandTable.bind(Commands());
    Preferences.ShowLegends = QStringLiteral("N");
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    auto *form = new FormSub(nullptr);
    area.addSubWindow(form);
    form->show();
    QCoreApplication::processEvents();
    const auto run = [form](const QString &name, const QString &parameters) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        form->LabelBox(CommandCallOf(name, parameters));
        QCoreApplication::processEvents();
        return !form->LastRunFailed();
    };
    if (!run(QStringLiteral("File Open Bitmap"), bitmap + QStringLiteral(",0,0,0,0")) ||
        !run(QStringLiteral("File Save Bitmap"), out) || !QFileInfo::exists(out))
        return 1;
    return form->MapBox()->grab().toImage().save(screen, "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && QByteArray(argv[1]) == "--window") {
        QApplication app(argc, argv);
        return saveWindow(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: gif_tool IN OUT | gif_tool --window BITMAP OUT SCREEN\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QImage pic(QString::fromLocal8Bit(argv[1]));
    if (pic.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    return clsGIF().SaveGIF(pic, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
