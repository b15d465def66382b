#include "display/form_sub.h"

#include "app/error_reporter.h"
#include "app/file_names.h"
#include "app/language.h"
#include "app/status_panels.h"

#include <QCloseEvent>
#include <QPalette>
#include <QStyle>

#include <utility>

qint16 WindowCurrent = -1;

namespace {

constexpr qint16 kTextUnknownFunction = 8666;

FormSub::Executor &executorSlot() {
    static FormSub::Executor executor;
    return executor;
}

}  // namespace

FormSub::FormSub(FormSubHost *host, QWidget *parent) : QMdiSubWindow(parent), host_(host) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormSub"));
    MapBox = new QWidget(this);
    MapBox->setObjectName(QStringLiteral("MapBox"));
    MapBox->setAutoFillBackground(true);
    QPalette white = MapBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    MapBox->setPalette(white);
    setWidget(MapBox);
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) FormActivate();
            });
}

FormSub::~FormSub() = default;

void FormSub::SetClientSize(const QSize &size) {
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    resize(size.width() + 2 * frame, size.height() + title + frame);
}

void FormSub::SetExecutor(Executor executor) { executorSlot() = std::move(executor); }

void FormSub::ChangeWindowID(qint16 TheNumber) {
    WindowNumber = TheNumber;
    rebuildCaption();
}

void FormSub::SetWindowCaption(const QString &label, const QString &file) {
    if (!file.isEmpty())
        WindowLabel = ParseFileNameFor(QStringLiteral("FILE"), file);
    else if (!label.isEmpty())
        WindowLabel = label;
    rebuildCaption();
}

void FormSub::rebuildCaption() {
    setWindowTitle(QString::number(WindowNumber) + QStringLiteral(" - ") + WindowLabel);
}

void FormSub::LabelBox(const QString &text) {
    if (text.isEmpty()) return;
    RunFunction();
}

void FormSub::RunFunction() {
    const Executor &executor = executorSlot();
    bool known = false;
    if (executor) known = executor(*this);
    if (!known) {
        try {
            ErrorMessage(GetText(kTextUnknownFunction), QStringLiteral("FormSub.RunFunction"));
        } catch (const LanguageError &e) {
            ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormSub.RunFunction"));
        }
    }
    if (host_ != nullptr) host_->ButtonBarUpdate(SubWinType);
}

void FormSub::FormActivate() {
    if (DisplayId >= 1) WindowCurrent = DisplayId;
    ActivatedOnce = true;
    if (host_ != nullptr) host_->ButtonBarUpdate(SubWinType);
}

void FormSub::closeEvent(QCloseEvent *event) {
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    unload();
}

void FormSub::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    ClearStatusPanels();
    WindowCurrent = -1;
    if (host_ != nullptr) host_->SubWinKill(WindowNumber);
}
