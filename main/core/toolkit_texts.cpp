/*
 * Switches the toolkit's own translation with the interface language. One translator at a time is
 * kept in `installed`; a call first removes and deletes it, then loads the French or Spanish one
 * from the toolkit's translations folder.
 */
#include "core/toolkit_texts.h"

#include "core/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// Owned by the application object, so it goes with it.
QPointer<QTranslator> installed;

const char *toolkitLocale(qint16 languageOffset) {
    if (languageOffset == kOffsetFrench) return "fr";
    if (languageOffset == kOffsetSpanish) return "es";
    return nullptr;
}

}  // namespace

void UseToolkitTexts(qint16 languageOffset) {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) return;
    // Removed before it is deleted, so the application never holds a deleted translator.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    const char *locale = toolkitLocale(languageOffset);
    if (!locale) return;
    auto *translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1StringView(locale),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    // Kept so the next call can remove it.
    installed = translator;
}
