#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QLineEdit;
namespace Ui {
class TFPasswort;
}

// The login prompt: user name and password for one connection. "Abbrechen",
// Escape and the title bar's close button all close it with the abort
// result: nothing is tried with what the fields hold.
class TFPasswort : public QDialog
{
    Q_OBJECT

public:
    explicit TFPasswort(AppContext &ctx, QWidget *parent = nullptr);
    ~TFPasswort() override;

    // Call before showing: empties both fields, or puts a known user name into
    // the first, and gives the focus to the first field still to be filled.
    // target (the profile and server the login is for) shows above the
    // fields; empty hides the line.
    void Prepare(const QString &userName = QString(), const QString &target = QString());
    QString Target() const;

    QString UserName() const;
    QString Password() const;
    QLineEdit *E_User() const;
    QLineEdit *E_Passwort() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFPasswort> ui;
    QLineEdit *m_focusTarget = nullptr;
};
