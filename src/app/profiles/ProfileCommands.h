#pragma once

#include "app/profiles/ProfileConnection.h"
#include "app/profiles/ProfilePasswords.h"
#include "shell/MainFeature.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QWidget;
class TAsciiDataset;
class TDataSource;
class MainFrame;
class TFPasswort;
class TFProfile;
class TFSelectProf;
class TMySQLServer;
struct ProfileRecord;

// The server profiles and every way of connecting with one: the profile table
// T_Profile (profile.dat, opened at start-up and open for the whole run) with
// its data source D_Profile, the profile menu P_1..P_30, the profile window,
// the profile choice, the login prompt, and the start-up connection.
//
// Every connection path takes the chosen profile's host, port, user, database,
// compression and login-prompt setting. The password comes from the login
// prompt when the profile asks for it, otherwise from the saved passwords
// (ProfilePasswords); where none can be looked up the prompt asks, filled
// with the profile's user name.
class ProfileCommands : public MainFeature
{
public:
    explicit ProfileCommands(MainFrame &main);
    ~ProfileCommands() override;

    TAsciiDataset &T_Profile() { return *m_table; }
    TDataSource &D_Profile() { return *m_source; }
    ProfilePasswords &Passwords() { return m_passwords; }
    ProfileConnectionFile &Connections() { return m_connections; }
    // The file of the SSH host keys the user has accepted.
    QString KnownHostsFile() const;
    // The name of the profile the main connection was made with; empty
    // while not connected.
    const QString &ConnectedProfile() const { return m_connectedProfile; }

    // Start-up step: upgrade an old file, open the table (a missing or empty
    // file is created), move clear passwords into the keyring, fill the
    // profile menu. A file that cannot be read is reported and left alone;
    // the table then stays closed for the run.
    void OpenProfileTable();
    // The first 30 profiles into the items P_1..P_30 (visible, captioned by
    // name). Items beyond the number of profiles keep their state.
    void BaueProfList();

    void P_1Click(QAction *item); // any of P_1..P_30
    void VerbindeServer();        // connect with the current profile (profile menu)
    void M_ProfileClick();        // profile window, then connect
    void Serverwhlen1Click();     // profile choice, then connect
    void StartConnection();       // start-up: standard profile or profile window

    // The connection sequence with the current profile, as after the profile
    // window. Returns whether it connected.
    bool ConnectCurrent();
    // Takes a clear prof_pw of the current profile out of the file; it is
    // kept for this run only.
    void RemoveClearPassword();
    // "Test connection" in the profile window: connects a connection of its
    // own with the values as typed and shows what happened there.
    void TestConnection();
    // F5 and the refresh button after the connection was lost (the server
    // went away): with a profile chosen, connects again with the same
    // settings; the tree is then rebuilt.
    void ReconnectAfterOutage();

private:
    enum class Mode {
        Command, // pages and buttons follow the outcome
        StartUp  // the standard profile at start-up: pages and buttons stay
    };
    // Connects; after the server refused the login, the refused saved
    // password is forgotten and the login prompt offered until it connects
    // or the prompt is cancelled.
    bool connectWith(const ProfileRecord &profile, Mode mode);
    // The route to a profile's server: TLS and the SSH tunnel with its secret.
    struct Route
    {
        ProfileConnection connection;
        QString sshSecret;
    };
    // The route of a profile; false when the user cancelled the question
    // for the SSH password.
    bool routeOf(const ProfileRecord &profile, const ProfileConnection &connection,
                 const std::optional<QString> &typedSecret, Route &route);
    void applyRoute(TMySQLServer &server, const Route &route);
    bool tryConnect(const ProfileRecord &profile, const QString &user, const QString &password,
                    const Route &route, Mode mode, QString &reason);
    void showConnectionOfCurrent();
    void connectionChanged(bool connected);
    void markProfileMenu();
    void applyTitle();
    // Refreshing stays possible while a profile is chosen, connected or not.
    void keepRefreshEnabled();
    bool askLogin(const ProfileRecord &profile, const QString &userName, bool refused, QString &user,
                  QString &password);
    bool nameIsUnique(const QString &name) const;
    // Names the file, the profile and the column of a port that is no port
    // number.
    QString badPortMessage(const ProfileRecord &profile) const;
    void updatePasswordPlace();
    void ensureWindows();
    // Whether the table is open; otherwise repeats why it could not be read.
    bool tableUsable();
    void migrateClearPasswords();
    void wireTableEvents();
    void wireCommands();

    MainFrame &m_main;
    std::unique_ptr<TAsciiDataset> m_table;
    std::unique_ptr<TDataSource> m_source;
    ProfilePasswords m_passwords;
    // The windows may go before this feature at the end of the run.
    QPointer<TFProfile> m_profileWindow;
    QPointer<TFSelectProf> m_selectWindow;
    QPointer<TFPasswort> m_loginWindow;
    // Windows made here when the shell has none (owned).
    std::vector<std::unique_ptr<QWidget>> m_ownWindows;
    std::optional<ProfileKey> m_keyBeforePost;
    ProfileKey m_keyBeforeDelete;
    QString m_openError; // why the table could not be opened at start-up
    ProfileConnectionFile m_connections;
    QString m_connectingProfile; // of the connection attempt under way or last made
    QString m_connectedProfile;
    QString m_titlePrefix; // "<profile> — <server> — " while connected
    bool m_settingTitle = false;
};
