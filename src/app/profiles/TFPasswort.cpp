/*
 * A login dialog with user and password fields, a hidden target line and an optional scaled
 * program picture. Prepare fills the fields and chooses which one gets the focus, and showEvent
 * repeats that focus once the dialog is shown.
 */
#include "app/profiles/TFPasswort.h"

#include "core/AppContext.h"
#include "helpinfo/WindowPlacement.h"
#include "shell/TMySQLLoginDialog.h"
#include "ui_TFPasswort.h"

#include <QPixmap>

TFPasswort::TFPasswort(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFPasswort>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetStarEcho(ui->E_Passwort);
    // Until Prepare runs, the user field is the one that gets the focus on show.
    m_focusTarget = ui->E_User;
    ui->L_Target->hide();
    const QPixmap picture(ctx.paths.ProgramFile(QStringLiteral("pictures/quarzel.png")));
    // A missing or unreadable picture leaves the image label as the form made it.
    if (!picture.isNull())
        ui->Image1->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    connect(ui->B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->B_Abort, &QPushButton::clicked, this, &QDialog::reject);
    CenterOnScreen(this);
}

TFPasswort::~TFPasswort() = default;

void TFPasswort::Prepare(const QString &userName, const QString &target)
{
    ui->L_Target->setText(target);
    ui->L_Target->setVisible(!target.isEmpty());
    ui->E_User->setText(userName);
    ui->E_Passwort->clear();
    // With a known user name, the password is the field still left to fill.
    m_focusTarget = userName.isEmpty() ? ui->E_User : ui->E_Passwort;
    m_focusTarget->setFocus(Qt::OtherFocusReason);
}

void TFPasswort::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_focusTarget->setFocus(Qt::OtherFocusReason);
}

QString TFPasswort::Target() const
{
    return ui->L_Target->text();
}

QString TFPasswort::UserName() const
{
    return ui->E_User->text();
}

QString TFPasswort::Password() const
{
    return ui->E_Passwort->text();
}

QLineEdit *TFPasswort::E_User() const
{
    return ui->E_User;
}

QLineEdit *TFPasswort::E_Passwort() const
{
    return ui->E_Passwort;
}
