// The program in French and in Spanish shows no English: every window that a
// command of the program's table opens (and those that a few commands open
// once given their parameters) is looked at as it shows, and every text on
// it that a person reads (its title, labels, buttons, tabs, list items,
// menus, tool tips, table headings) is checked, with every message box,
// question and file dialog (its title and its list of file types) that
// shows on the way. A text fails when it is an English text of the string
// table whose translation differs, or when it holds a word that only the
// English texts of the table use (an English literal without an entry of
// its own).
//
// Every command runs twice: once to read its windows, which then close as
// Escape closes them (a parameter dialog's browse buttons are pressed once
// for each type of row, to read what they open), and once with its
// parameters confirmed as proposed, to read what it says of them (most name
// files that are not there). Nothing else is clicked, so the walk is
// quick. Names the test chose (its folder, its files, the program's folder)
// are taken out of a text before it is checked, and so are the system's
// words for an error. The toolkit's own dialogs word their texts by the
// toolkit's translation: their titles and a file dialog's types are the
// program's and are checked.
#include "commands/close_question.h"
#include "commands/command_record.h"
#include "commands/form_opts.h"
#include "commands/options_form.h"
#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "core/string_table.h"
#include "dialogs/dialog_seams.h"
#include "every_command.h"
#include "shell/form_main.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

QString classOf(const QObject *object) { return QString::fromLatin1(object->metaObject()->className()); }

// A text as it is compared: without its access-key markers, blanks around
// it, and a closing colon or ellipsis.
QString bare(const QString &text) {
    QString shown = WithoutAccessKey(text).trimmed();
    while (shown.endsWith(u':') || shown.endsWith(u'.') || shown.endsWith(u'?') || shown.endsWith(u'\u2026'))
        shown.chop(1);
    return shown.trimmed().toCaseFolded();
}

// The words of a text: runs of letters, access-key markers left out.
QStringList wordsOf(const QString &text) {
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    QStringList words;
    auto matches = word.globalMatch(WithoutAccessKey(text));
    while (matches.hasNext()) words << matches.next().captured().toCaseFolded();
    return words;
}

// What an English text looks like next to the texts of one language, by
// the string table. A text of the language (one it keeps as in English,
// "Image", included) is the language's. Any other fails when it is an
// English text of the table, or when it holds a word that only English
// texts use: a word of the language is one of the texts it words otherwise
// than English (a word of a text it keeps as in English is the language's
// only when its other texts use it too).
class English {
public:
    explicit English(int language) {
        QSet<QString> translatedWords;
        QSet<QString> englishWords;
        for (const string_table::Row &row : string_table::builtIn().rows) {
            const std::optional<QString> &translated = row.text[language];
            if (!translated) continue;
            translated_.insert(bare(*translated));
            if (*translated == *row.text[0]) continue;
            for (const QString &w : wordsOf(*translated)) translatedWords.insert(w);
        }
        for (const string_table::Row &row : string_table::builtIn().rows) {
            const QString english = bare(*row.text[0]);
            // A letter alone (a yes or no letter, a key) tells no language.
            if (english.size() > 1 && !translated_.contains(english)) texts_.insert(english);
            for (const QString &w : wordsOf(*row.text[0])) englishWords.insert(w);
        }
        for (const QString &w : englishWords)
            if (w.size() >= 3 && !translatedWords.contains(w)) words_.insert(w);
    }

    // Why `text` reads as English, or nothing.
    QString why(const QString &text) const {
        if (translated_.contains(bare(text))) return {};
        if (texts_.contains(bare(text))) return QStringLiteral("an English text of the table");
        QStringList english;
        for (const QString &w : wordsOf(text))
            if (words_.contains(w)) english << w;
        if (!english.isEmpty()) return QStringLiteral("English words: ") + english.join(u' ');
        return {};
    }

private:
    QSet<QString> translated_;
    QSet<QString> texts_;
    QSet<QString> words_;
};

// A text without the system's words that it quotes (the reason of a
// failure, as the system gives it in the user's locale).
QString withoutSystemWords(QString text) {
    for (int error = 1; error < 134; ++error) text.remove(QString::fromLocal8Bit(std::strerror(error)));
    return text;
}

// One text that a window showed, and where.
struct Shown {
    QString where;
    QString text;
};

// Whether `widget` shows in `window` once the window shows, or once a tab
// of it is chosen.
bool shows(const QWidget *widget, const QWidget *window) {
    for (const QWidget *w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        if (!w->isHidden()) continue;
        if (qobject_cast<const QStackedWidget *>(w->parentWidget()) != nullptr) continue;
        return false;
    }
    return true;
}

void actionTexts(const QString &where, const QList<QAction *> &actions, QList<Shown> &out, int depth = 0) {
    for (QAction *action : actions) {
        if (action->isSeparator() || !action->isVisible()) continue;
        out.append({where + QStringLiteral(" menu"), action->text()});
        if (!action->toolTip().isEmpty() && action->toolTip() != WithoutAccessKey(action->text()))
            out.append({where + QStringLiteral(" tool tip"), action->toolTip()});
        if (action->menu() != nullptr && depth < 4)
            actionTexts(where + u'>' + WithoutAccessKey(action->text()), action->menu()->actions(), out, depth + 1);
    }
}

// Every text of `window` that a person reads.
QList<Shown> textsOf(QWidget &window) {
    const QString key = classOf(&window) + u' ' + window.windowTitle();
    QList<Shown> out;
    out.append({key + QStringLiteral(" title"), window.windowTitle()});
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!shows(w, &window)) continue;
        // A window of its own inside this one is read when it shows.
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w) != nullptr) continue;
        const QString where = key + u' ' + classOf(w) + u' ' + w->objectName();
        if (!w->toolTip().isEmpty()) out.append({where + QStringLiteral(" tool tip"), w->toolTip()});
        if (auto *label = qobject_cast<QLabel *>(w)) {
            out.append({where, label->text()});
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // A tool button that shows its icon alone shows no text.
            auto *tool = qobject_cast<QToolButton *>(w);
            if (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull())
                out.append({where, button->text()});
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            out.append({where, group->title()});
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int k = 0; k < tabs->count(); ++k) out.append({where, tabs->tabText(k)});
        } else if (auto *list = qobject_cast<QComboBox *>(w)) {
            for (int k = 0; k < list->count(); ++k) out.append({where + QStringLiteral(" item"), list->itemText(k)});
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            out.append({where + QStringLiteral(" placeholder"), edit->placeholderText()});
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            actionTexts(where, bar->actions(), out);
        } else if (auto *tools = qobject_cast<QToolBar *>(w)) {
            // A bar's buttons show their tool tips; a button's menu its
            // items.
            for (QAction *action : tools->actions()) {
                if (action->isSeparator() || !action->isVisible()) continue;
                out.append({where + QStringLiteral(" tool tip"), action->toolTip()});
                if (action->menu() != nullptr) actionTexts(where, action->menu()->actions(), out);
            }
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            if (header->model() == nullptr) continue;
            for (int k = 0; k < header->count(); ++k)
                out.append({where, header->model()->headerData(k, header->orientation()).toString()});
        }
    }
    for (QToolButton *button : window.findChildren<QToolButton *>())
        if (button->menu() != nullptr && shows(button, &window))
            actionTexts(key + QStringLiteral(" button ") + button->text(), button->menu()->actions(), out);
    return out;
}

// A window of the toolkit's own that opens from another (a menu, a list's
// popup) or takes no click (a tip).
bool isPopup(const QWidget *window) { return window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip; }

// The toolkit's own dialogs word their texts by the toolkit's translation,
// installed with the system or not: their own words are not the program's.
bool toolkitOwn(const QWidget *window) {
    for (const char *name : {"QColorDialog", "QFontDialog", "QPrintDialog", "QFileDialog", "QPageSetupDialog"})
        if (window->inherits(name)) return true;
    return false;
}

// Whether the code that showed `window` waits for it to close: a modal
// window, or one that holds the window it belongs to by disabling it (the
// processing window).
bool waitedFor(const QWidget &window) {
    if (window.isModal() || QApplication::activeModalWidget() == &window) return true;
    const QWidget *parent = window.parentWidget();
    return window.isWindow() && parent != nullptr && !parent->window()->isEnabled() && window.isEnabled();
}

// Reads each window as it shows; one that the code showing it waits for is
// read and closed at once, any other once that code has returned.
class Reader : public QObject {
public:
    explicit Reader(QWidget &main) : main_(main) { qApp->installEventFilter(this); }
    ~Reader() override { qApp->removeEventFilter(this); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    void readShown() {
        QCoreApplication::processEvents();
        while (!shown_.isEmpty()) {
            const QPointer<QWidget> window = shown_.takeFirst();
            if (window) read(window);
        }
    }
    void add(const QString &where, const QString &text) { texts.append({where, text}); }

    QList<Shown> texts;
    QSet<QString> windows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        const bool window = (widget->isWindow() && !isPopup(widget)) || qobject_cast<QMdiSubWindow *>(widget);
        if (!window || widget == &main_) return false;
        const QPointer<QWidget> shown(widget);
        if (waitedFor(*widget)) {
            QTimer::singleShot(0, widget, [this, shown] {
                if (shown) read(shown);
            });
        } else if (!shown_.contains(shown)) {
            shown_.append(shown);
        }
        return false;
    }

private:
    void read(const QPointer<QWidget> &window) {
        if (!window->isVisible()) return;
        windows.insert(classOf(window) + u' ' + window->windowTitle());
        if (toolkitOwn(window)) {
            // The toolkit's own words are its translation's; the title and
            // a file dialog's types are the program's.
            texts.append({classOf(window) + QStringLiteral(" title"), window->windowTitle()});
            if (auto *files = qobject_cast<QFileDialog *>(window.data()))
                for (const QString &filter : files->nameFilters())
                    texts.append({QStringLiteral("QFileDialog type"), filter});
        } else {
            texts.append(textsOf(*window));
        }
        // What a parameter dialog's browse buttons open (the file dialog
        // with its types, the list builder, the colour and font choosers)
        // is read as it shows: once for each type of row.
        if (auto *opts = dynamic_cast<veldra::commands::FormOptsWindow *>(window.data()))
            for (int row = 0; row < veldra::commands::kOptionRows && window && window->isVisible(); ++row) {
                QPushButton *browse = opts->browseButton(row);
                const int type = int(veldra::commands::FormOpts().rows[std::size_t(row)].type);
                if (!browse->isVisible() || !browse->isEnabled() || browsed_.contains(type)) continue;
                browsed_.insert(type);
                browse->click();
            }
        if (!window || !window->isVisible()) return;
        // The windows in the main window's area (the display windows, the
        // project window) stay for the commands that act on them.
        if (qobject_cast<QMdiSubWindow *>(window.data()) != nullptr) return;
        // A dialog goes as Escape makes it go (which leaves a window that
        // takes no Escape open: it is closed all the same).
        if (auto *dialog = qobject_cast<QDialog *>(window.data())) {
            dialog->reject();
            if (window && window->isVisible()) dialog->done(QDialog::Rejected);
        } else
            window->close();
    }

    QWidget &main_;
    QList<QPointer<QWidget>> shown_;
    QSet<int> browsed_;
};

// The program in the language of the test, every box, question and file
// dialog read as it shows.
class ShownLanguage : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        program.start(QString::fromLatin1(GetParam()), [this](SeamScope &kept) {
            kept.replace(
                messageSink,
                MessageSink{[this](const QString &title, const QString &text, MessageIcon) { message(title, text); },
                            [] {},
                            [this](const QString &title, const QString &text, const QString &, MessageIcon) {
                                message(title, text);
                            }});
            kept.replace(fileChooser, [this](const FileDialogRequest &request) -> std::optional<QString> {
                if (reader) {
                    reader->add(QStringLiteral("file dialog title"), request.title);
                    for (const QString &filter : request.filters)
                        reader->add(QStringLiteral("file dialog type"), filter);
                }
                return std::nullopt;
            });
        });
        // The close question is read too; what it would save is the test's.
        program.kept.replace(veldra::commands::closeAsker, [this](const QString &text, const QString &title) {
            if (reader) {
                reader->add(QStringLiteral("close question title"), title);
                reader->add(QStringLiteral("close question"), text);
            }
            return veldra::commands::CloseAnswer::No;
        });
    }
    void TearDown() override {
        reader = nullptr;
        program.stop();
    }

    void message(const QString &title, const QString &text) {
        if (!reader) return;
        reader->add(QStringLiteral("message title"), title);
        // A report's label names the routine: the program's own name for it.
        QString shown = text;
        if (const qsizetype routine = shown.indexOf(GetText(8401)); routine >= 0) shown.truncate(routine);
        reader->add(QStringLiteral("message"), shown);
    }

    // Every command run as its menu item runs it (every_command.h), each
    // window read as it shows; then every command again, its parameters
    // confirmed as the dialog proposes them, for what it says of them (most
    // name files that are not there).
    void openEveryWindow() {
        for (const bool confirmed : {false, true}) {
            SeamScope asked;
            if (confirmed)
                asked.replace(veldra::commands::optionsDialogRunner,
                              [](veldra::commands::OptionsForm &) { return true; });
            program.runEveryCommand([this](const CommandCall &call) {
                BatchMode = kBatchIdle;
                program.form->RunHandler(call);
                reader->readShown();
                return false;
            });
        }
    }

    EveryCommand program;
    Reader *reader = nullptr;
};

}  // namespace

TEST_P(ShownLanguage, EveryWindowShowsNoEnglish) {
    Reader read(*program.form);
    reader = &read;
    read.texts.append(textsOf(*program.form));
    openEveryWindow();
    const English english(LanguageOffset / string_table::kBlockStep);
    ASSERT_NE(LanguageOffset, kOffsetEnglish);
    QSet<QString> seen;
    QStringList found;
    for (const Shown &shown : read.texts) {
        QString text = shown.text;
        // The test's folder and the program's are names the test chose.
        text.replace(program.dir.path(), QString());
        text.replace(QStringLiteral(PROGRAM_DIRECTORY), QString());
        const QString why = english.why(withoutSystemWords(text));
        if (why.isEmpty()) continue;
        const QString line = shown.where + QStringLiteral(": \"") + shown.text + QStringLiteral("\" (") + why + u')';
        if (!seen.contains(line)) found << line;
        seen.insert(line);
    }
    std::printf("%s: %lld windows, %lld texts\n",
                GetParam(),
                static_cast<long long>(read.windows.size()),
                static_cast<long long>(read.texts.size()));
    EXPECT_TRUE(found.isEmpty()) << found.size() << " English texts:\n" << found.join(u'\n').toStdString();
    // The walk reached the windows of the dialogs, the editors, the file
    // dialog's types and the boxes.
    for (const char *window : {"FormPreferences",
                               "FormToolbars",
                               "FormImageInfo",
                               "FormProject",
                               "FormHeader",
                               "FormProcess",
                               "colour::FormLegend",
                               "colour::FormEditor",
                               "colour::FormLUTeditor",
                               "QFileDialog"}) {
        bool walked = false;
        for (const QString &key : read.windows) walked |= key.startsWith(QLatin1String(window) + u' ');
        EXPECT_TRUE(walked) << window << " was not read";
    }
    for (const char *where : {"QFileDialog type", "message"}) {
        bool readOne = false;
        for (const Shown &shown : read.texts) readOne |= shown.where == QLatin1String(where);
        EXPECT_TRUE(readOne) << "no " << where << " was read";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShownLanguage, ::testing::Values("French", "Spanish"));

}  // namespace VELDRA_TEST_FILE
