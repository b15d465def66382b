/*
 * Wraps the engine's colour-table routines around one program-wide table. Load errors are reported
 * through ErrorMessage, lookup errors are handed back as text, and MissingColor finds the class
 * that covers the missing-value marker.
 */
#include "display/class_table.h"

#include "core/error_reporter.h"

#include <QFile>

#include <string>

namespace {

// The routine label is taken as Latin-1 bytes of exactly its length; no terminator is needed.
QString routine(std::string_view label) { return QString::fromLatin1(label.data(), qsizetype(label.size())); }

}  // namespace

engine::ClassTable &ClassTable() {
    // A function-local static: built on first use and shared by every caller.
    static engine::ClassTable table;
    return table;
}

bool LoadColorTable(const QString &path) {
    const engine::ColorTableLoad load = engine::LoadColorTable(ClassTable(), QFile::encodeName(path).toStdString());
    if (!load.error.empty()) ErrorMessage(QString::fromStdString(load.error), routine(engine::kLoadColorTableRoutine));
    return load.loaded;
}

void ColorTableClear() { engine::ColorTableClear(ClassTable()); }

qint32 DataColorSelect(float value, QString *error) {
    std::string failure;
    const qint32 colour = engine::DataColorSelect(ClassTable(), value, &failure);
    if (error) *error = QString::fromStdString(failure);
    return colour;
}

qint32 MissingColor() {
    for (const engine::ColorTableEntry &e : ClassTable().entries)
        if (e.From <= -9999.0f && -9999.0f <= e.To) return engine::ColourNumber(e);
    return -1;
}
