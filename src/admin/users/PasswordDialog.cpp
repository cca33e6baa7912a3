/*
 * Asks for a password twice in masked fields whose input-method hints ask for no prediction or
 * display. OK accepts even when the two entries differ, so callers check Matches before taking
 * Password.
 */
#include "admin/users/PasswordDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(const QString &caption, const QString &prompt, const QString &repeat,
                               const QString &cancel, QWidget *parent)
    : QDialog(parent), m_first(new QLineEdit(this)), m_second(new QLineEdit(this))
{
    setWindowTitle(caption);
    m_first->setObjectName(QStringLiteral("E_Passwort"));
    m_second->setObjectName(QStringLiteral("E_Wiederholung"));
    for (QLineEdit *e : {m_first, m_second}) {
        e->setEchoMode(QLineEdit::Password);
        // Asks input methods not to show, predict or learn the typed text.
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    auto *form = new QFormLayout;
    form->addRow(prompt, m_first);
    form->addRow(repeat, m_second);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("B_OK"));
    // Default button, so Return in either field accepts.
    ok->setDefault(true);
    auto *abort = new QPushButton(cancel, this);
    abort->setObjectName(QStringLiteral("B_Abort"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
}

QString PasswordDialog::Password() const
{
    return m_first->text();
}

bool PasswordDialog::Matches() const
{
    // Exact, case-sensitive comparison; two empty fields match.
    return m_first->text() == m_second->text();
}
