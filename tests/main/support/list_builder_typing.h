// Typing into the list builder's current cell as a person does: the cell's
// editor, which selecting the cell put over it, takes the text (as a paste
// replaces what the editor holds) and says that it was edited.
#pragma once

#include "batch/form_list.h"

#include <QLineEdit>
#include <QString>

inline void typeInCell(FormList &form, const QString &text) {
    QLineEdit *editor = form.txtEdit();
    editor->setText(text);
    emit editor->textEdited(text);
}
