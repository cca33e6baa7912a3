#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a new password twice in masked fields (E_Passwort and
// E_Wiederholung); the text is never shown. OK is B_OK, cancel B_Abort.
class PasswordDialog : public QDialog
{
    Q_OBJECT

public:
    PasswordDialog(const QString &caption, const QString &prompt, const QString &repeat,
                   const QString &cancel, QWidget *parent = nullptr);

    QString Password() const;
    bool Matches() const;

private:
    QLineEdit *m_first;
    QLineEdit *m_second;
};
