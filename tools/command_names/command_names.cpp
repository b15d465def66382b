// Writes the file of the command names that the build places beside the
// programs (bin/command-names.txt), made from the two command tables: the
// engine's, whose names mvp5dos knows, and the main program's, whose names
// batch files, requests and the command line of veldra51 take, with their
// French and Spanish names from the string table. A user who has the
// programs finds every name there, without the sources.
//
//     command_names <file>      (exit status 0 when the file is written)
#include "core/command_names.h"
#include "commands/command_record.h"
#include "core/string_table.h"
#include "shell/command_table.h"
#include "toplevel/interpreter.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

const char *const kHeading =
    "# The names of the commands of mvp5dos and veldra51, made from their command\n"
    "# tables when the programs were built. Letter case does not matter in any of\n"
    "# them. Find a name with grep -i (grep -i 'series avg' command-names.txt).\n"
    "#\n"
    "# mvp5dos: each command's long name and its short name, in the order mvp5dos\n"
    "# looks them up.\n"
    "#\n";

const char *const kProgramHeading =
    "#\n"
    "# veldra51: each command's English name, then its French and its Spanish\n"
    "# name where the program has them, in the order of its menus. A batch file,\n"
    "# a request and the command line take any of them. \"menus only\": no line\n"
    "# may name the command (it runs from its menu, a project or a window);\n"
    "# \"not built\": it answers \"This routine has not yet been implemented\".\n"
    "#\n";

QString latin(const char *text) { return QString::fromLatin1(text); }

// The French and Spanish names of an English command name, as batch files
// and requests read them: the vocabulary's texts of the same id.
QStringList translations(const QString &english) {
    for (const qint16 id : kFunctionNameIds) {
        const std::optional<QString> text = string_table::find(id);
        if (!text || text->toUpper() != english.toUpper()) continue;
        QStringList names;
        for (int language = 1; language < string_table::kLanguages; ++language)
            if (const std::optional<QString> name = string_table::find(id + language * string_table::kBlockStep))
                names.append(*name);
        return names;
    }
    return {};
}

QByteArray engineLines() {
    QByteArray lines;
    std::size_t count = 0;
    const engine::CommandEntry *commands = engine::command_table(count);
    for (std::size_t i = 0; i < count; ++i) {
        lines += "mvp5dos   " + QByteArray(commands[i].long_name) + " | " + commands[i].short_name;
        if (commands[i].driver == nullptr) lines += "  (not built)";
        lines += '\n';
    }
    return lines;
}

QByteArray programLines() {
    QByteArray lines;
    for (const CommandRecord &command : Commands()) {
        if (command.name == nullptr) continue;
        QStringList names{latin(command.name)};
        if (command.alias != nullptr) names.append(latin(command.alias));
        for (const QString &name : translations(latin(command.name)))
            if (!names.contains(name)) names.append(name);
        QString line = QStringLiteral("veldra51  ") + names.join(QStringLiteral(" | "));
        if (command.built == Built::Placeholder)
            line += QStringLiteral("  (not built)");
        else if (!command.dispatched)
            line += QStringLiteral("  (menus only)");
        lines += line.toUtf8() + '\n';
    }
    return lines;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("command_names <file>\n", stderr);
        return 2;
    }
    QSaveFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s\n", qPrintable(file.errorString()));
        return 1;
    }
    file.write(kHeading + engineLines() + kProgramHeading + programLines());
    if (!file.commit()) {
        std::fprintf(stderr, "%s\n", qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
