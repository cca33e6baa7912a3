#pragma once

#include "core/Prompts.h"

#include <QDialog>
#include <memory>

class QLineEdit;
namespace Ui {
class TMySQLLoginDialog;
}

// The database login dialog of the connection: server, port, user name and
// password. The password echoes "*" and has the focus when the dialog opens.
class TMySQLLoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TMySQLLoginDialog(QWidget *parent = nullptr);
    ~TMySQLLoginDialog() override;

    void SetRequest(const LoginRequest &request);
    // What the fields hold; a port that is not a number gives 3306.
    LoginRequest Request() const;

    QLineEdit *DatabaseName() const;
    QLineEdit *Port() const;
    QLineEdit *UserName() const;
    QLineEdit *Password() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TMySQLLoginDialog> ui;
};

// Makes a password field echo "*" for every character.
void SetStarEcho(QLineEdit *edit);
