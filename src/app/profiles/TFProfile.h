#pragma once

#include "app/profiles/ProfileConnection.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class DataSetModel;
class QLineEdit;
class TDataSet;
class TDataSource;
namespace Ui {
class TFProfile;
}

// The profile window: the list of profiles, a view panel and an edit panel of
// the current profile, new, delete, connect (OK) and close (abort).
//
// The password field is not bound to the table: the table keeps no password
// (it lives in the keyring). Typing into it starts editing the profile, blanks
// prof_pw and holds the typed text until the owner takes it after the post
// (TakeTypedPassword) or drops it when the edit is cancelled. The field shows
// nothing while no edit is pending.
//
// The connection fields (TLS, SSH tunnel) are not bound either: they live
// beside the table (ProfileConnectionFile). The owner shows the current
// profile's values (ShowConnection); editing one starts editing the profile,
// and the owner takes the edited values after the post. The SSH password
// field works like the password field.
class TFProfile : public QDialog
{
    Q_OBJECT

public:
    explicit TFProfile(AppContext &ctx, QWidget *parent = nullptr);
    ~TFProfile() override;

    // Binds the grid and the fields to the profile table's data source.
    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const { return m_source; }

    // What showing the window does: the view panel, B_Bearbeiten released.
    // The owner calls it before showing the window modally.
    void FormShow();
    bool EditPanelShown() const;

    void B_BearbeitenClick();
    void B_NeuClick();
    void B_LoeschenClick();
    void B_OKClick();
    void BitBtn1Click();

    // The password typed since the current edit began; false when none was typed.
    bool TakeTypedPassword(QString &password);
    void DropTypedPassword();

    // Help page requests ("profiles").
    std::function<void(const QString &page)> OnHelp;

    // The line under the fields saying where the current profile's password
    // is kept, and the caption of the button that takes a clear password out
    // of the file (empty: no button).
    void ShowPasswordPlace(const QString &text, const QString &removeButton);
    QString PasswordPlace() const;
    std::function<void()> OnRemoveClearPassword;

    // The connection fields of the current profile; no edit is started.
    void ShowConnection(const ProfileConnection &connection);
    // The encryption modes in the interface language, the choice kept.
    void RetranslateTlsModes();
    ProfileConnection Connection() const;
    // The connection fields as edited since the current edit began; false
    // when none was edited.
    bool TakeEditedConnection(ProfileConnection &connection);
    bool TakeTypedSshSecret(QString &secret);

    // What the fields hold now, edited or not: for "Test connection".
    struct Typed
    {
        QString name, server, user, database;
        quint16 port = 0;
        bool compress = true;
        std::optional<QString> password;  // typed in this edit
        std::optional<QString> sshSecret; // typed in this edit
        ProfileConnection connection;
    };
    Typed TypedValues() const;
    // "Test connection": the owner connects with TypedValues and shows
    // the outcome with ShowTestResult.
    std::function<void()> OnTestConnection;
    void ShowTestResult(const QString &text);
    QString TestResult() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class PasswordLink;
    TDataSet *dataSet() const;
    void showEditPanel(bool edit);
    void passwordEdited(const QString &text);
    // Starts editing the current profile; false when it cannot.
    bool startEdit();
    void connectionEdited();
    void fillTlsModes();

    std::unique_ptr<Ui::TFProfile> ui;
    AppContext &m_ctx;
    TDataSource *m_source = nullptr;
    DataSetModel *m_model = nullptr;
    std::unique_ptr<PasswordLink> m_passwordLink;
    bool m_passwordTyped = false;
    QString m_typedPassword;
    bool m_connectionEdited = false;
    bool m_showingConnection = false;
    std::optional<QString> m_typedSshSecret;
};
