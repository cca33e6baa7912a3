/*
 * Builds the login dialog: a digits-only port field and a star-echo password field. SetRequest
 * fills the four fields from a LoginRequest, and Request reads them back, with the port checked
 * and a default used when it is invalid.
 */
#include "shell/TMySQLLoginDialog.h"

#include "helpinfo/WindowPlacement.h"
#include "ui_TMySQLLoginDialog.h"

#include <QRegularExpressionValidator>

void SetStarEcho(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // Character 42 is "*", which replaces the platform's own password bullet.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

TMySQLLoginDialog::TMySQLLoginDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TMySQLLoginDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The validator allows zero to five digits, so an empty port or one above 65535 can still be
    // typed. Request handles both cases.
    ui->Port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), ui->Port));
    SetStarEcho(ui->Password);
    CenterOnScreen(this);
}

TMySQLLoginDialog::~TMySQLLoginDialog() = default;

QLineEdit *TMySQLLoginDialog::DatabaseName() const
{
    return ui->DatabaseName;
}
QLineEdit *TMySQLLoginDialog::Port() const
{
    return ui->Port;
}
QLineEdit *TMySQLLoginDialog::UserName() const
{
    return ui->UserName;
}
QLineEdit *TMySQLLoginDialog::Password() const
{
    return ui->Password;
}

void TMySQLLoginDialog::SetRequest(const LoginRequest &request)
{
    // The host goes into the field named DatabaseName.
    ui->DatabaseName->setText(request.host);
    ui->Port->setText(QString::number(request.port));
    ui->UserName->setText(request.user);
    ui->Password->setText(request.password);
}

LoginRequest TMySQLLoginDialog::Request() const
{
    LoginRequest r;
    r.host = ui->DatabaseName->text();
    bool ok = false;
    const uint port = ui->Port->text().trimmed().toUInt(&ok);
    // "3307" gives 3307. "" fails to parse and gives 3306. "70000" parses but is above 0xFFFF and
    // also gives 3306.
    r.port = ok && port <= 0xFFFF ? quint16(port) : quint16(3306);
    r.user = ui->UserName->text();
    r.password = ui->Password->text();
    return r;
}

void TMySQLLoginDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base handling on every showing, so the password field has it each
    // time the dialog opens.
    ui->Password->setFocus(Qt::OtherFocusReason);
}
