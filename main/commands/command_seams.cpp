#include "command_seams.h"

#include <QApplication>
#include <QMessageBox>

namespace veldra::commands {

namespace {
YesNoAsker &asker() {
    static YesNoAsker a;
    return a;
}
BatchInputLoader &loader() {
    static BatchInputLoader l;
    return l;
}
BatchCommandRecorder &recorder() {
    static BatchCommandRecorder r;
    return r;
}
}  // namespace

void setYesNoAsker(YesNoAsker a) { asker() = std::move(a); }

bool askYesNo(const QString &text, const QString &title) {
    if (asker()) return asker()(text, title);
    return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void setBatchInputLoader(BatchInputLoader l) { loader() = std::move(l); }
void setBatchCommandRecorder(BatchCommandRecorder r) { recorder() = std::move(r); }

QString loadBatchInput(int n, const ParamSlots &values) { return loader() ? loader()(n, values) : QString(); }

void recordBatchCommand(const QString &name, int count, const ParamSlots &values) {
    if (recorder()) recorder()(name, count, values);
}

}  // namespace veldra::commands
