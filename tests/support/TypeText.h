#pragma once

#include <QLineEdit>
#include <QString>

// Types a text into a line edit as the user does: the text changes, the
// edit's "edited" and "finished" signals follow.
inline void typeText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->textEdited(text);
    emit edit->editingFinished();
}
