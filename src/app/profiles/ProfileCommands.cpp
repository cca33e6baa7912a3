/*
 * Manages connection profiles. It owns the profile table and its data source, opens and upgrades
 * the table at start-up, fills the menu items P_1..P_30 and connects the main server. Saved
 * passwords, SSH secrets and connection details are kept under a key of name, server, port and
 * user. The table's BeforePost, AfterPost and delete events carry the old key across a post, so
 * these stored values follow renames and are dropped when the last matching profile goes. A
 * connection attempt first collects every answer from the user, then closes the old connection and
 * tries the new one, asking again only when the server refused the login. The window title gets a
 * prefix naming the connected profile and the server's version.
 */
#include "app/profiles/ProfileCommands.h"

#include "shell/Guarded.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "app/profiles/ProfileTable.h"
#include "app/profiles/TFPasswort.h"
#include "app/profiles/TFProfile.h"
#include "app/profiles/TFSelectProf.h"
#include "core/AppContext.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "dataset/TDataSource.h"
#include "helpinfo/WindowPlacement.h"
#include "shell/CommandRegistry.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"
#include "texttable/TAsciiDataset.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <optional>

namespace {

// The main window's controls this feature works with.
struct ProfileControls
{
    // Each control is looked up by object name when the struct is built; callers build a fresh one
    // wherever they need it.
    explicit ProfileControls(const MainFrame &frame)
        : DB_Rows(frame.Control<QTabWidget>("DB_Rows")), M_Profile(frame.Control<QAction>("M_Profile")),
          P_DBOpt(frame.Control<QTabWidget>("P_DBOpt")), Serverwhlen1(frame.Control<QAction>("Serverwhlen1")),
          M_Aktualisieren(frame.Control<QAction>("M_Aktualisieren")),
          TaskButton3(frame.Control<QToolButton>("TaskButton3"))
    {}
    QTabWidget *DB_Rows;
    QAction *M_Profile;
    QTabWidget *P_DBOpt;
    QAction *Serverwhlen1;
    QAction *M_Aktualisieren;
    QToolButton *TaskButton3;
};

// The number of menu items for profiles; rows beyond this count get no item.
constexpr int kProfileItems = 30;

QString escapeMnemonic(QString text)
{
    // Doubles every ampersand so the name shows literally instead of marking a shortcut: "A&B"
    // becomes "A&&B".
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// What a menu item stands for: the profile name it was given, or its caption
// with the first "&" removed.
QString profileNameOf(const QAction *item)
{
    // Items filled by BaueProfList carry the exact name in data; the caption is used only for
    // items without data.
    if (item->data().isValid())
        return item->data().toString();
    QString caption = item->text();
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        caption.remove(amp, 1);
    return caption;
}

void processPendingEvents()
{
    // Lets pending paint and timer events run during blocking work while keeping user input out.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ProfileCommands::ProfileCommands(MainFrame &main)
    : m_main(main), m_table(std::make_unique<TAsciiDataset>()),
      m_source(std::make_unique<TDataSource>(m_table.get())),
      m_connections(main.Paths().DataFile(QLatin1String(ProfileConnectionFile::FileName)))
{
    const ProgramPaths &paths = main.Paths();
    // The table can always be rewritten, and no one else reads it: it may
    // still hold a password of an old file.
    const QString file = paths.DataFile(ProfileTable::FileName);
    // Only an existing file has its permissions narrowed here, before the table opens it.
    if (QFile::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_table->SetDatabaseName(paths.DataDir());
    m_table->SetTableName(ProfileTable::TableName);
    // Another running copy of the program saves the same file.
    m_table->SetMergeKey(ProfileTable::Name);
    ProfileTable::DeclareFields(*m_table);
    // The profile list's column title in the interface language.
    m_main.AddLanguageListener([this](const QString &) {
        m_table->FieldByName(ProfileTable::Name)->SetDisplayLabel(m_main.GetText(9707));
    });
    wireTableEvents();
    wireCommands();
    m_main.AddConnectionListener([this](bool connected) { connectionChanged(connected); });
    // The window's own title changes (the current database and table) keep
    // the profile and server in front.
    QObject::connect(&m_main.Window(), &QWidget::windowTitleChanged, &m_main.Window(), [this] {
        // m_settingTitle stops applyTitle's own title change from re-entering here; an empty
        // prefix means no connection, so nothing is added.
        if (!m_settingTitle && !m_titlePrefix.isEmpty() &&
            !m_main.Window().windowTitle().startsWith(m_titlePrefix))
            applyTitle();
    });
    // A host key seen for the first time is the user's to accept.
    m_main.MainServer().OnUnknownHostKey = [this](const QString &where, const QString &fingerprint) {
        return prompts().askYesNo(LayerTexts::Format(m_main.GetText(9452), {where, fingerprint}));
    };

    // The profile step must run before the connection step, because StartConnection needs an
    // active table.
    main.AddStartupStep(StartupStep::Profiles, [this] { OpenProfileTable(); });
    main.AddStartupStep(StartupStep::StartConnection, [this] { StartConnection(); });
    // Closing writes changes a failed save left behind, while the user can
    // still be told which file could not be saved.
    main.AddShutdownStep([this] {
        // The data source is detached before the table closes; the destructor repeats both steps.
        m_source->SetDataSet(nullptr);
        m_table->Close();
    });
}

ProfileCommands::~ProfileCommands()
{
    m_source->SetDataSet(nullptr);
    m_table->Close();
}

void ProfileCommands::wireTableEvents()
{
    TAsciiDataset &t = *m_table;
    // The key of a saved password follows the profile's name and account.
    t.BeforePost = [this](TDataSet *ds) {
        // Reset on every post, so a key left from an earlier edit never causes a move; an insert
        // leaves it empty.
        m_keyBeforePost.reset();
        if (ds->State() != dsEdit)
            return;
        // Old values are those loaded before the edit, so this key describes the profile as it was
        // stored, not as typed.
        auto old = [ds](const QString &column) { return ds->OldFieldValue(*ds->FieldByName(column)); };
        m_keyBeforePost =
            ProfileKey{old(ProfileTable::Name).toString(), old(ProfileTable::Server).toString(),
                       quint16(old(ProfileTable::Port).toInt()), old(ProfileTable::User).toString()};
    };
    t.AfterPost = [this](TDataSet *ds) {
        // The posted row gives the new key; a difference from the old one means a change of name,
        // server, port or user.
        const ProfileKey key = ProfileKey::Of(ProfileRecord::FromCurrent(*ds));
        // Everything kept under the profile's key follows a rename first.
        if (m_keyBeforePost && !(*m_keyBeforePost == key)) {
            // Passwords move without a result check; only a failed move of the connection file is
            // reported.
            m_passwords.Move(*m_keyBeforePost, key);
            if (!m_connections.Move(*m_keyBeforePost, key))
                prompts().showError(LayerTexts::Text(LayerTexts::Id::FileNotSaved,
                                                     {m_connections.Path(), m_connections.LastError()}));
        }
        QString typed;
        ProfileConnection connection;
        // Each Take call hands over a value typed in the profile window; a save happens only when
        // something was typed.
        if (m_profileWindow && m_profileWindow->TakeTypedPassword(typed))
            m_passwords.Save(key, typed);
        if (m_profileWindow && m_profileWindow->TakeTypedSshSecret(typed))
            m_passwords.SaveSsh(key, typed);
        if (m_profileWindow && m_profileWindow->TakeEditedConnection(connection) &&
            !m_connections.Write(key, connection))
            prompts().showError(LayerTexts::Text(LayerTexts::Id::FileNotSaved,
                                                 {m_connections.Path(), m_connections.LastError()}));
        m_keyBeforePost.reset();
        // The menu is rebuilt after every post so new and renamed profiles show there.
        BaueProfList();
        updatePasswordPlace();
    };
    t.AfterCancel = [this](TDataSet *) {
        // A cancelled edit drops the typed password so a later post cannot save it.
        if (m_profileWindow)
            m_profileWindow->DropTypedPassword();
        updatePasswordPlace();
        showConnectionOfCurrent();
    };
    t.AfterScroll = [this](TDataSet *) {
        updatePasswordPlace();
        showConnectionOfCurrent();
    };
    t.AfterInsert = [this](TDataSet *) { showConnectionOfCurrent(); };
    t.BeforeDelete = [this](TDataSet *ds) {
        // A port that is no number must not keep a profile from being deleted.
        m_keyBeforeDelete = ProfileKey::Of(ProfileRecord::AtRow(*ds, ds->CurrentRow()));
    };
    t.AfterDelete = [this](TDataSet *ds) {
        // An identical profile keeps the saved password.
        for (qint64 row = 0; row < ds->RowCount(); ++row)
            if (ProfileKey::Of(ProfileRecord::AtRow(*ds, row)) == m_keyBeforeDelete)
                return;
        // Only when no remaining row has the deleted key are its password and connection details
        // dropped.
        m_passwords.Forget(m_keyBeforeDelete);
        m_connections.Remove(m_keyBeforeDelete);
    };
}

void ProfileCommands::wireCommands()
{
    const ProfileControls form(m_main);
    m_main.SetCommand(form.M_Profile, [this] { M_ProfileClick(); });
    m_main.SetCommand(form.Serverwhlen1, [this] { Serverwhlen1Click(); });
    // Missing items among P_1..P_30 are skipped; each click runs through Guarded::Run.
    for (int i = 1; i <= kProfileItems; ++i) {
        auto *item = m_main.Window().findChild<QAction *>(QStringLiteral("P_%1").arg(i));
        if (!item)
            continue;
        QObject::connect(item, &QAction::triggered, &m_main.Window(),
                         [this, item] { Guarded::Run([this, item] { P_1Click(item); }); });
    }
    // Beside the tree's own refresh, which rebuilds only a live connection.
    const auto reconnect = [this] { Guarded::Run([this] { ReconnectAfterOutage(); }); };
    QObject::connect(form.M_Aktualisieren, &QAction::triggered, &m_main.Window(), reconnect);
    QObject::connect(form.TaskButton3, &QToolButton::clicked, &m_main.Window(), reconnect);
    // F5 works while the menus are disabled for want of a connection.
    m_main.Window().addAction(form.M_Aktualisieren);
    m_main.AddLanguageListener([this](const QString &) {
        // An existing profile window retranslates its TLS modes; no window is created for this.
        if (auto *profile = m_main.Windows().Find<TFProfile>())
            profile->RetranslateTlsModes();
    });
}

void ProfileCommands::ensureWindows()
{
    WindowRegistry &windows = m_main.Windows();
    AppContext &ctx = m_main.Context();
    if (!m_profileWindow) {
        // A window already in the registry is reused; otherwise one is created and m_ownWindows
        // keeps it.
        m_profileWindow = windows.Find<TFProfile>();
        if (!m_profileWindow) {
            m_profileWindow = new TFProfile(ctx);
            m_ownWindows.emplace_back(m_profileWindow);
        }
        // The data source and callbacks are bound together with the lookup, once per window.
        m_profileWindow->SetDataSource(m_source.get());
        m_profileWindow->OnHelp = [this](const QString &page) { m_main.ShowHilfe(page); };
        m_profileWindow->OnRemoveClearPassword = [this] { RemoveClearPassword(); };
        m_profileWindow->OnTestConnection = [this] { Guarded::Run([this] { TestConnection(); }); };
    }
    if (!m_selectWindow) {
        m_selectWindow = windows.Find<TFSelectProf>();
        if (!m_selectWindow) {
            m_selectWindow = new TFSelectProf(ctx);
            m_ownWindows.emplace_back(m_selectWindow);
        }
        m_selectWindow->SetDataSource(m_source.get());
    }
    if (!m_loginWindow) {
        m_loginWindow = windows.Find<TFPasswort>();
        if (!m_loginWindow) {
            m_loginWindow = new TFPasswort(ctx);
            m_ownWindows.emplace_back(m_loginWindow);
        }
    }
}

void ProfileCommands::OpenProfileTable()
{
    ensureWindows();
    // Detached while the file is closed and upgraded; it is attached again below, whatever
    // happened.
    m_source->SetDataSet(nullptr);
    m_openError.clear();
    try {
        // A large file takes a while: the working window shows meanwhile.
        WorkingWindowScope working(m_main.Working());
        const QString file = m_main.Paths().DataFile(ProfileTable::FileName);
        if (QFile::exists(file)) {
            m_table->Close();
            // Pending events run, without user input, between closing the table and upgrading its
            // file.
            processPendingEvents();
            ProfileTable::UpgradeFile(file);
        }
        m_source->SetDataSet(m_table.get());
        m_table->Open();
    } catch (const EAbort &) {
    } catch (const EDatabaseError &e) {
        // The file stays as it is; the profile commands repeat the message.
        m_openError = e.message();
    }
    m_source->SetDataSet(m_table.get());
    if (!m_openError.isEmpty()) {
        prompts().showError(m_openError);
        return;
    }
    // An aborted open leaves the table inactive and shows no message.
    if (!m_table->Active())
        return;
    try {
        // Runs only after a successful open; a failure cancels the pending edit and is reported,
        // and the rest of the step goes on.
        migrateClearPasswords();
    } catch (const EDatabaseError &e) {
        m_table->Cancel(); // the password stays in the file, where it was
        prompts().showError(e.message());
    }
    // A hand-edited port that is no number is reported once, here; the
    // profile stays in the table (and the file unchanged) for the user to
    // correct in the profile window, and the others work.
    QStringList bad;
    for (qint64 row = 0; row < m_table->RowCount(); ++row)
        if (const ProfileRecord profile = ProfileRecord::AtRow(*m_table, row); !profile.PortValid())
            bad << badPortMessage(profile);
    if (!bad.isEmpty())
        prompts().showError(bad.join(QStringLiteral("\n\n")));
    BaueProfList();
}

QString ProfileCommands::badPortMessage(const ProfileRecord &profile) const
{
    // The arguments are the file path in native separators, the profile name, the text found as
    // port, and the port column's name.
    return LayerTexts::Format(m_main.GetText(9489),
                              {QDir::toNativeSeparators(m_main.Paths().DataFile(ProfileTable::FileName)),
                               profile.name, profile.badPort, ProfileTable::Port});
}

bool ProfileCommands::tableUsable()
{
    ensureWindows();
    if (m_table->Active())
        return true;
    // While the table stays closed, the open error is shown again on each profile command.
    if (!m_openError.isEmpty())
        prompts().showError(m_openError);
    return false;
}

// A password found in clear in the file moves into the keyring and the
// column is blanked. Without a keyring it stays where it is (and still
// works); the profile window says so.
void ProfileCommands::migrateClearPasswords()
{
    TAsciiDataset &t = *m_table;
    TField *password = t.FieldByName(ProfileTable::Password);
    bool moved = false;
    for (qint64 row = 0; row < t.RowCount(); ++row) {
        const ProfileRecord profile = ProfileRecord::AtRow(t, row);
        // Rows without a clear password or without a name are skipped.
        if (profile.clearPassword.isEmpty() || profile.name.isEmpty())
            continue;
        if (!m_passwords.Migrate(ProfileKey::Of(profile), profile.clearPassword))
            continue; // no keyring, or the entry holds another profile's password
        // Each moved row is positioned, edited, blanked and posted on its own, so AfterPost runs
        // for each of them.
        t.GotoRow(row);
        t.Edit();
        password->Clear();
        t.Post();
        moved = true;
    }
    // Posting moved the cursor; after any move it returns to the first row.
    if (moved)
        t.First();
}

bool ProfileCommands::nameIsUnique(const QString &name) const
{
    const TField *field = m_table->FieldByName(ProfileTable::Name);
    int count = 0;
    // Counting stops at two: the name counts as unique when it occurs at most once, zero times
    // included.
    for (qint64 row = 0; row < m_table->RowCount() && count < 2; ++row)
        count += field->AsStringAt(row) == name ? 1 : 0;
    return count < 2;
}

void ProfileCommands::updatePasswordPlace()
{
    if (!m_profileWindow || !m_table->Active())
        return;
    // An empty table outside an insert holds no profile, so the place text and button are cleared.
    if (m_table->IsEmpty() && m_table->State() != dsInsert) {
        m_profileWindow->ShowPasswordPlace(QString(), QString());
        return;
    }
    ProfileRecord profile;
    try {
        profile = ProfileRecord::FromCurrent(*m_table);
    } catch (const EConvertError &) {
        return; // a port being typed; the line stays as it was
    }
    using Place = ProfilePasswords::Place;
    // Each place selects one text; only a clear password in the file adds the button that removes
    // it.
    int text = 9314;
    QString button;
    switch (m_passwords.PlaceOf(profile)) {
    case Place::Keyring:
        text = 9311;
        break;
    case Place::ThisRun:
        text = 9312;
        break;
    case Place::ClearInFile:
        text = 9313;
        button = m_main.GetText(9315);
        break;
    case Place::None:
        text = 9314;
        break;
    case Place::NoKeyring:
        text = 9317;
        break;
    }
    m_profileWindow->ShowPasswordPlace(m_main.GetText(text), button);
}

// The button under the password: the clear password leaves the file and is
// kept for this run only.
void ProfileCommands::RemoveClearPassword()
{
    if (!m_table->Active() || m_table->IsEmpty())
        return;
    const ProfileRecord profile = ProfileRecord::FromCurrent(*m_table);
    if (profile.clearPassword.isEmpty())
        return;
    // Guarded::Run reports whether the edit and post succeeded; on failure the password stays in
    // the file and is not copied to the run store.
    const bool removed = Guarded::Run([this] {
        if (m_table->State() == dsBrowse)
            m_table->Edit();
        m_table->FieldByName(ProfileTable::Password)->Clear();
        m_table->Post();
    });
    if (!removed)
        return;
    // The password read before the post stays usable for this run only.
    m_passwords.KeepForThisRun(ProfileKey::Of(profile), profile.clearPassword);
    updatePasswordPlace();
}

void ProfileCommands::BaueProfList()
{
    if (!m_table->Active())
        return;
    const TField *name = m_table->FieldByName(ProfileTable::Name);
    // At most kProfileItems rows are listed: 35 profiles fill P_1..P_30.
    const qint64 count = std::min<qint64>(m_table->RowCount(), kProfileItems);
    for (qint64 row = 0; row < count; ++row) {
        auto *item = m_main.Window().findChild<QAction *>(QStringLiteral("P_%1").arg(row + 1));
        if (!item)
            continue;
        const QString profile = name->AsStringAt(row);
        item->setText(escapeMnemonic(profile));
        // data keeps the unescaped name that profileNameOf and P_1Click use.
        item->setData(profile);
        item->setVisible(true);
    }
    markProfileMenu();
}

// The item of the profile in use carries a check mark.
void ProfileCommands::markProfileMenu()
{
    for (int i = 1; i <= kProfileItems; ++i) {
        auto *item = m_main.Window().findChild<QAction *>(QStringLiteral("P_%1").arg(i));
        if (!item)
            continue;
        const bool inUse = !m_connectedProfile.isEmpty() && profileNameOf(item) == m_connectedProfile;
        // Only the item in use is checkable, so a click on another one never
        // shows a check mark for a connection that is not made.
        item->setCheckable(true);
        // Checkable goes on first so setChecked takes effect, also to clear an old mark; then only
        // the item in use stays checkable.
        item->setChecked(inUse);
        item->setCheckable(inUse);
    }
}

void ProfileCommands::connectionChanged(bool connected)
{
    // The profile being connected becomes the connected one only when the connection listener
    // reports success.
    m_connectedProfile = connected ? m_connectingProfile : QString();
    applyTitle();
    markProfileMenu();
    // After the connection is lost, the refresh commands stay usable so the user can reconnect.
    if (!connected)
        keepRefreshEnabled();
}

// Which server this window works on: the profile and the server's product and
// version go in front of whatever title the window has.
void ProfileCommands::applyTitle()
{
    QMainWindow &window = m_main.Window();
    QString title = window.windowTitle();
    // The old prefix is stripped only while the title still starts with it, so text set elsewhere
    // is kept.
    if (!m_titlePrefix.isEmpty() && title.startsWith(m_titlePrefix))
        title.remove(0, m_titlePrefix.size());
    m_titlePrefix.clear();
    if (!m_connectedProfile.isEmpty())
        m_titlePrefix = m_connectedProfile + QStringLiteral(" \u2014 ") +
                        m_main.MainServer().ProductVersion() + QStringLiteral(" \u2014 ");
    // The flag keeps the windowTitleChanged handler from adding the prefix a second time.
    m_settingTitle = true;
    window.setWindowTitle(m_titlePrefix + title);
    m_settingTitle = false;
}

void ProfileCommands::showConnectionOfCurrent()
{
    if (!m_profileWindow || !m_table->Active())
        return;
    // A new row or an empty table shows empty connection details.
    if (m_table->State() == dsInsert || m_table->IsEmpty()) {
        m_profileWindow->ShowConnection(ProfileConnection());
        return;
    }
    m_profileWindow->ShowConnection(
        m_connections.Read(ProfileKey::Of(ProfileRecord::AtRow(*m_table, m_table->CurrentRow()))));
}

QString ProfileCommands::KnownHostsFile() const
{
    return m_main.Paths().DataFile(QStringLiteral("known_hosts"));
}

void ProfileCommands::P_1Click(QAction *item)
{
    if (!m_table->Active() || !item)
        return;
    // The first row with the item's name wins, so among duplicate names the first is always
    // connected.
    const QString wanted = profileNameOf(item);
    const TField *name = m_table->FieldByName(ProfileTable::Name);
    for (qint64 row = 0; row < m_table->RowCount(); ++row) {
        if (name->AsStringAt(row) == wanted) {
            m_table->GotoRow(row);
            VerbindeServer();
            markProfileMenu();
            return;
        }
    }
}

void ProfileCommands::VerbindeServer()
{
    if (!m_table->Active() || m_table->IsEmpty())
        return;
    const ProfileRecord profile = ProfileRecord::FromCurrent(*m_table);
    // A profile without a name is refused with a warning before any login prompt.
    if (profile.name.isEmpty()) {
        prompts().message(QString(), m_main.GetText(9004), Prompts::Icon::Warning, {Prompts::Button::Ok});
        return;
    }
    connectWith(profile, Mode::Command);
}

void ProfileCommands::M_ProfileClick()
{
    if (!tableUsable())
        return;
    m_table->First();
    m_profileWindow->FormShow();
    updatePasswordPlace();
    // Any result other than 1 cancels the table edit and drops the typed password; nothing is
    // connected.
    if (prompts().showModal(m_profileWindow) != 1) {
        m_table->Cancel();
        m_profileWindow->DropTypedPassword();
        return;
    }
    // Pending edits are posted first, so the current row holds what the user saw.
    ProfileTable::PostPending(*m_table);
    ConnectCurrent();
}

void ProfileCommands::Serverwhlen1Click()
{
    if (!tableUsable())
        return;
    // The selection window is centred over the main window each time before it is shown.
    CenterOnWindow(m_selectWindow, &m_main.Window());
    if (prompts().showModal(m_selectWindow) != 1)
        return;
    ProfileTable::PostPending(*m_table);
    ConnectCurrent();
}

void ProfileCommands::StartConnection()
{
    ensureWindows();
    if (!m_table->Active())
        return;
    const QString standard =
        m_main.SettingsFile().ReadString(Settings::General, Settings::StdProf, QStringLiteral("0"));
    Guarded::Run([&] {
        // No standard profile: the profile window is shown, and cancelling it ends the program.
        if (standard == QLatin1String("0")) {
            m_table->First();
            m_profileWindow->FormShow();
            updatePasswordPlace();
            updatePasswordPlace();
            const bool ok = prompts().showModal(m_profileWindow) == 1;
            // Pending edits are posted whether or not the dialog was confirmed.
            ProfileTable::PostPending(*m_table);
            if (!ok) {
                m_main.Terminate();
                return;
            }
            ConnectCurrent();
            return;
        }
        const TField *name = m_table->FieldByName(ProfileTable::Name);
        // A stored standard name that matches no row leads to no connection and no message.
        for (qint64 row = 0; row < m_table->RowCount(); ++row) {
            if (name->AsStringAt(row) == standard) {
                m_table->GotoRow(row);
                connectWith(ProfileRecord::FromCurrent(*m_table), Mode::StartUp);
                return;
            }
        }
    });
}

bool ProfileCommands::ConnectCurrent()
{
    // Without any profile there is nothing to connect with.
    if (!m_table->Active() || m_table->IsEmpty())
        return false;
    // Connects the row under the cursor as a command, so a failure also switches the panels and
    // buttons.
    return connectWith(ProfileRecord::FromCurrent(*m_table), Mode::Command);
}

bool ProfileCommands::askLogin(const ProfileRecord &profile, const QString &userName, bool refused,
                               QString &user, QString &password)
{
    ensureWindows();
    // The target names profile and server:port, such as "db1:3306"; after a refusal a second text
    // goes above it.
    const QString server = profile.server + QLatin1Char(':') + QString::number(profile.port);
    QString target = LayerTexts::Format(m_main.GetText(9310), {profile.name, server});
    if (refused)
        target = m_main.GetText(9316) + QLatin1Char('\n') + target;
    m_loginWindow->Prepare(userName, target);
    // Only a result of 1 fills user and password; any other result leaves both as they were.
    if (prompts().showModal(m_loginWindow) != 1)
        return false;
    user = m_loginWindow->UserName();
    password = m_loginWindow->Password();
    return true;
}

namespace {

// The server refused the account or its password (not a database or a
// missing server): errors 1045 and 1698, as "number - text".
bool accessDenied(const QString &reason)
{
    // The reason begins with the error number followed by a space.
    return reason.startsWith(QLatin1String("1045 ")) || reason.startsWith(QLatin1String("1698 "));
}

} // namespace

bool ProfileCommands::connectWith(const ProfileRecord &profile, Mode mode)
{
    if (!profile.PortValid()) {
        // Opening the table said so already at start-up.
        if (mode == Mode::Command)
            prompts().showError(badPortMessage(profile));
        return false;
    }
    // Everything the user must answer comes before the old connection closes,
    // so "Abbrechen" leaves it as it was.
    QString user = profile.user;
    QString password;
    bool saved = false;
    // Password sources in order: a profile that prompts always asks; otherwise a saved password,
    // looked up with whether the name is unique; otherwise the login window with the stored user
    // filled in.
    if (profile.loginPrompt) {
        if (!askLogin(profile, QString(), false, user, password))
            return false;
    } else if (const std::optional<QString> known = m_passwords.Lookup(profile, nameIsUnique(profile.name))) {
        password = *known;
        saved = true;
    } else if (!askLogin(profile, profile.user, false, user, password)) {
        return false;
    }
    Route route;
    // The route, including any prompt for the SSH secret, is settled before anything closes.
    if (!routeOf(profile, m_connections.Read(ProfileKey::Of(profile)), std::nullopt, route))
        return false;

    for (;;) {
        QString reason;
        if (tryConnect(profile, user, password, route, mode, reason))
            return true;
        // Only a refusal allows another try; any other error is shown once and ends the attempt.
        const bool refused = accessDenied(reason);
        // A password the server refused is not offered to it again.
        if (refused && saved)
            m_passwords.Forget(ProfileKey::Of(profile));
        QString text = m_main.GetText(9111);
        if (!reason.isEmpty())
            text += QStringLiteral("\n\n") + reason;
        prompts().showError(text);
        // The list is rebuilt after a failure, since the old connection was already closed.
        m_main.BaueListe();
        // After a refusal the login window asks again with the user filled in and the refusal text
        // on top; cancelling returns false.
        if (!refused || !askLogin(profile, user, true, user, password))
            return false;
        // A password typed on retry is not a saved one, so a later refusal does not forget
        // anything stored.
        saved = false;
    }
}

bool ProfileCommands::routeOf(const ProfileRecord &profile, const ProfileConnection &connection,
                              const std::optional<QString> &typedSecret, Route &route)
{
    route.connection = connection;
    route.sshSecret.clear();
    if (connection.sshHost.isEmpty())
        return true;
    // A secret passed in from the profile window wins over the saved one, even when it is empty.
    if (typedSecret) {
        route.sshSecret = *typedSecret;
        return true;
    }
    const std::optional<QString> saved = m_passwords.LookupSsh(ProfileKey::Of(profile));
    route.sshSecret = saved.value_or(QString());
    // A key file may well need no passphrase; a password login needs one.
    if (!route.sshSecret.isEmpty() || !connection.sshKeyFile.isEmpty())
        return true;
    ensureWindows();
    const QString target = LayerTexts::Format(
        m_main.GetText(9310), {profile.name, QStringLiteral("ssh://") + connection.sshHost +
                                                 QLatin1Char(':') + QString::number(connection.sshPort)});
    // The SSH user given in the window replaces the connection's user for this route only.
    m_loginWindow->Prepare(connection.sshUser, target);
    if (prompts().showModal(m_loginWindow) != 1)
        return false;
    route.connection.sshUser = m_loginWindow->UserName();
    route.sshSecret = m_loginWindow->Password();
    return true;
}

void ProfileCommands::applyRoute(TMySQLServer &server, const Route &route)
{
    const ProfileConnection &c = route.connection;
    server.SetTls(c.Tls());
    SshSettings ssh;
    // Without an SSH host, ssh stays default-constructed, and that is what the server receives.
    if (!c.sshHost.isEmpty()) {
        ssh.host = c.sshHost;
        ssh.port = c.sshPort;
        ssh.user = c.sshUser;
        ssh.keyFile = c.sshKeyFile;
        ssh.secret = route.sshSecret;
        ssh.knownHostsFile = KnownHostsFile();
    }
    server.SetSsh(ssh);
}

bool ProfileCommands::tryConnect(const ProfileRecord &profile, const QString &user, const QString &password,
                                 const Route &route, Mode mode, QString &reason)
{
    TMySQLServer &server = m_main.MainServer();
    const ProfileControls form(m_main);
    {
        WorkingWindowScope working(m_main.Working());
        // All three record sets and the old connection close before the new settings are applied.
        for (TMySQLDataset *q : {&m_main.Q_1(), &m_main.Q_2(), &m_main.Q_3()})
            if (q->Active())
                q->Close();
        if (server.Connected())
            server.Close();

        server.SetHost(profile.server);
        server.SetUserName(user);
        server.SetPassword(password);
        server.SetPort(profile.port);
        server.SetDatabaseName(profile.database);
        m_main.SetProfileDatabase(profile.database);
        server.SetCompression(profile.compress);
        applyRoute(server, route);
        // Set before Open, so the connection listener records this profile when the connection
        // succeeds.
        m_connectingProfile = profile.name;

        processPendingEvents();
        bool connected = false;
        try {
            server.Open();
            connected = server.Connected();
        } catch (const EAbort &) {
        } catch (const EDatabaseError &e) {
            // The server's own connect error is preferred over the exception text.
            reason = server.LastConnectError().isEmpty() ? e.message() : server.LastConnectError();
        }
        if (connected) {
            // At start-up the panels and buttons are left as they are; only a command switches
            // them.
            if (mode == Mode::Command) {
                form.DB_Rows->hide();
                form.P_DBOpt->show();
                m_main.EnableButtons();
            }
            m_main.BaueListe();
            // Returning inside the block ends the working window before the caller goes on.
            return true;
        }
        // A half-open connection is closed before the failure path.
        if (server.Connected())
            server.Close();
    }
    if (mode == Mode::Command) {
        form.DB_Rows->hide();
        form.P_DBOpt->hide();
        m_main.DisableButtons();
    }
    // Refresh stays usable for the failed profile so the user can try again.
    keepRefreshEnabled();
    return false;
}

void ProfileCommands::keepRefreshEnabled()
{
    // Before any connection attempt there is nothing to reconnect to, so the commands stay as they
    // are.
    if (m_connectingProfile.isEmpty())
        return;
    const ProfileControls form(m_main);
    m_main.Commands().SetEnabled(form.M_Aktualisieren, true);
    m_main.Commands().SetEnabled(form.TaskButton3, true);
}

void ProfileCommands::ReconnectAfterOutage()
{
    TMySQLServer &server = m_main.MainServer();
    // The server keeps the settings of the last attempt, so the user is not asked again.
    if (server.Connected() || m_connectingProfile.isEmpty())
        return;
    const ProfileControls form(m_main);
    QString reason;
    {
        WorkingWindowScope working(m_main.Working());
        try {
            server.Open();
        } catch (const EAbort &) {
        } catch (const EDatabaseError &e) {
            reason = server.LastConnectError().isEmpty() ? e.message() : server.LastConnectError();
        }
        if (server.Connected()) {
            form.DB_Rows->hide();
            form.P_DBOpt->show();
            m_main.EnableButtons();
            m_main.BaueListe();
            return;
        }
    }
    keepRefreshEnabled();
    // An aborted attempt leaves no reason and so shows no message.
    if (!reason.isEmpty())
        prompts().showError(m_main.GetText(9111) + QStringLiteral("\n\n") + reason);
}

void ProfileCommands::TestConnection()
{
    ensureWindows();
    const TFProfile::Typed typed = m_profileWindow->TypedValues();
    ProfileRecord profile;
    profile.name = typed.name;
    profile.server = typed.server;
    profile.user = typed.user;
    profile.port = typed.port;
    profile.database = typed.database;
    profile.compress = typed.compress;
    // The clear password of the row being edited is carried into the lookup; a new row has none.
    if (m_table->Active() && !m_table->IsEmpty() && m_table->State() != dsInsert)
        profile.clearPassword = ProfileRecord::AtRow(*m_table, m_table->CurrentRow()).clearPassword;

    // The password as typed, else the one saved for the profile as it is
    // stored (the key of a profile being renamed is still the old one).
    const ProfileKey stored = m_table->Active() && !m_table->IsEmpty() && m_table->State() != dsInsert
                                  ? ProfileKey::Of(ProfileRecord::AtRow(*m_table, m_table->CurrentRow()))
                                  : ProfileKey::Of(profile);
    QString user = profile.user;
    QString password;
    // A password typed in the window is used as it is; otherwise the one saved under the stored
    // key; otherwise the login window.
    if (typed.password) {
        password = *typed.password;
    } else {
        ProfileRecord saved = profile;
        saved.name = stored.name;
        saved.server = stored.server;
        saved.port = stored.port;
        saved.user = stored.user;
        const std::optional<QString> known = m_passwords.Lookup(saved, nameIsUnique(saved.name));
        if (known)
            password = *known;
        else if (!askLogin(profile, profile.user, false, user, password))
            return;
    }
    // An empty saved SSH secret is ignored, so routeOf may still prompt unless a key file is set.
    std::optional<QString> sshSecret = typed.sshSecret;
    if (!sshSecret && !typed.connection.sshHost.isEmpty()) {
        const std::optional<QString> saved = m_passwords.LookupSsh(stored);
        if (saved && !saved->isEmpty())
            sshSecret = saved;
    }
    Route route;
    // The route uses the stored name so its SSH lookup finds the saved secret.
    ProfileRecord forRoute = profile;
    forRoute.name = stored.name;
    if (!routeOf(forRoute, typed.connection, sshSecret, route))
        return;

    // A connection of its own: the main window's stays as it is.
    TMySQLServer probe;
    // The probe gets the main server's connect timeout and host-key prompt; an abort returns
    // without showing a result.
    probe.SetConnectTimeout(m_main.MainServer().ConnectTimeout());
    probe.SetHost(profile.server);
    probe.SetPort(profile.port);
    probe.SetUserName(user);
    probe.SetPassword(password);
    probe.SetCompression(profile.compress);
    applyRoute(probe, route);
    probe.OnUnknownHostKey = m_main.MainServer().OnUnknownHostKey;
    const QString where = profile.server + QLatin1Char(':') + QString::number(profile.port);
    QString result;
    {
        WorkingWindowScope working(m_main.Working());
        try {
            probe.Open();
        } catch (const EAbort &) {
            return;
        } catch (const EDatabaseError &e) {
            const QString reason =
                probe.LastConnectError().isEmpty() ? e.message() : probe.LastConnectError();
            result = LayerTexts::Format(m_main.GetText(9469), {where, reason});
        }
    }
    if (probe.Connected()) {
        const QString server = probe.ProductVersion();
        // With a TLS cipher the result text takes it as a third argument; without one a
        // two-argument text is used.
        result = probe.SslCipher().isEmpty()
                     ? LayerTexts::Format(m_main.GetText(9468), {where, server})
                     : LayerTexts::Format(m_main.GetText(9467), {where, server, probe.SslCipher()});
        probe.Close();
    }
    m_profileWindow->ShowTestResult(result);
}
