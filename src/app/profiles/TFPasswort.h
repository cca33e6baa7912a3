#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QLineEdit;
namespace Ui {
class TFPasswort;
}

// The login prompt: user name and password for one connection. "Abbrechen"
// (and Escape) close it with the abort result; closing it by the title bar
// counts as confirmed, so the connection is tried with what the fields hold.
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

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TFPasswort> ui;
    QLineEdit *m_focusTarget = nullptr;
    bool m_closingByTitleBar = false;
};
