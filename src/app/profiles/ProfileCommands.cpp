#include "app/profiles/ProfileCommands.h"

#include "shell/Guarded.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "app/profiles/ProfileTable.h"
#include "app/profiles/TFPasswort.h"
#include "app/profiles/TFProfile.h"
#include "app/profiles/TFSelectProf.h"
#include "core/AppContext.h"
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
#include <QFile>
#include <optional>

namespace {

// The main window's controls this feature works with.
struct FrameControls
{
    explicit FrameControls(const MainFrame &frame)
        : DB_Rows(frame.Control<QTabWidget>("DB_Rows")), M_Profile(frame.Control<QAction>("M_Profile")),
          P_DBOpt(frame.Control<QTabWidget>("P_DBOpt")), Serverwhlen1(frame.Control<QAction>("Serverwhlen1"))
    {}
    QTabWidget *DB_Rows;
    QAction *M_Profile;
    QTabWidget *P_DBOpt;
    QAction *Serverwhlen1;
};

constexpr int kProfileItems = 30;

QString escapeMnemonic(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// What a menu item stands for: the profile name it was given, or its caption
// with the first "&" removed.
QString profileNameOf(const QAction *item)
{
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ProfileCommands::ProfileCommands(MainFrame &main)
    : m_main(main), m_table(std::make_unique<TAsciiDataset>()),
      m_source(std::make_unique<TDataSource>(m_table.get()))
{
    const ProgramPaths &paths = main.Paths();
    // The table can always be rewritten, and no one else reads it: it may
    // still hold a password of an old file.
    const QString file = paths.DataFile(ProfileTable::FileName);
    if (QFile::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_table->SetDatabaseName(paths.DataDir());
    m_table->SetTableName(ProfileTable::TableName);
    ProfileTable::DeclareFields(*m_table);
    wireTableEvents();
    wireCommands();

    main.AddStartupStep(StartupStep::Profiles, [this] { OpenProfileTable(); });
    main.AddStartupStep(StartupStep::StartConnection, [this] { StartConnection(); });
}

ProfileCommands::~ProfileCommands()
{
    m_source->SetDataSet(nullptr);
    m_table->Close();
}

void ProfileCommands::wireTableEvents()
{
    TAsciiDataset &t = *m_table;
    t.BeforePost = [this](TDataSet *ds) {
        m_nameBeforePost = ds->State() == dsEdit
                               ? ds->OldFieldValue(*ds->FieldByName(ProfileTable::Name)).toString()
                               : QString();
    };
    t.AfterPost = [this](TDataSet *ds) {
        const QString name = ds->FieldByName(ProfileTable::Name)->AsString();
        QString typed;
        if (m_profileWindow && m_profileWindow->TakeTypedPassword(typed)) {
            if (!m_nameBeforePost.isEmpty() && m_nameBeforePost != name)
                m_passwords.Forget(m_nameBeforePost);
            m_passwords.Save(name, typed);
        } else if (!m_nameBeforePost.isEmpty()) {
            m_passwords.Rename(m_nameBeforePost, name);
        }
        m_nameBeforePost.clear();
        BaueProfList();
    };
    t.AfterCancel = [this](TDataSet *) {
        if (m_profileWindow)
            m_profileWindow->DropTypedPassword();
    };
    t.BeforeDelete = [this](TDataSet *ds) {
        m_nameBeforeDelete = ds->FieldByName(ProfileTable::Name)->AsString();
    };
    t.AfterDelete = [this](TDataSet *ds) {
        // Another profile of the same name keeps the saved password.
        const TField *name = ds->FieldByName(ProfileTable::Name);
        for (qint64 row = 0; row < ds->RowCount(); ++row)
            if (name->AsStringAt(row) == m_nameBeforeDelete)
                return;
        m_passwords.Forget(m_nameBeforeDelete);
    };
}

void ProfileCommands::wireCommands()
{
    const FrameControls form(m_main);
    m_main.SetCommand(form.M_Profile, [this] { M_ProfileClick(); });
    m_main.SetCommand(form.Serverwhlen1, [this] { Serverwhlen1Click(); });
    for (int i = 1; i <= kProfileItems; ++i) {
        auto *item = m_main.Window().findChild<QAction *>(QStringLiteral("P_%1").arg(i));
        if (!item)
            continue;
        QObject::connect(item, &QAction::triggered, &m_main.Window(),
                         [this, item] { Guarded::Run([this, item] { P_1Click(item); }); });
    }
}

void ProfileCommands::ensureWindows()
{
    WindowRegistry &windows = m_main.Windows();
    AppContext &ctx = m_main.Context();
    if (!m_profileWindow) {
        m_profileWindow = windows.Find<TFProfile>();
        if (!m_profileWindow) {
            m_profileWindow = new TFProfile(ctx);
            m_ownWindows.emplace_back(m_profileWindow);
        }
        m_profileWindow->SetDataSource(m_source.get());
        m_profileWindow->OnHelp = [this](const QString &page) { m_main.ShowHilfe(page); };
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
    m_source->SetDataSet(nullptr);
    try {
        const QString file = m_main.Paths().DataFile(ProfileTable::FileName);
        if (QFile::exists(file)) {
            m_table->Close();
            processPendingEvents();
            ProfileTable::UpgradeFile(file);
        }
        m_source->SetDataSet(m_table.get());
        m_table->Open();
        migrateClearPasswords();
    } catch (const EAbort &) {
    } catch (const EDatabaseError &e) {
        m_source->SetDataSet(m_table.get());
        prompts().showError(e.message());
    }
    if (m_table->Active())
        BaueProfList();
}

// A password found in clear in the file moves into the keyring and the
// column is blanked. Without a keyring it stays where it is (and still works).
void ProfileCommands::migrateClearPasswords()
{
    TAsciiDataset &t = *m_table;
    const TField *name = t.FieldByName(ProfileTable::Name);
    TField *password = t.FieldByName(ProfileTable::Password);
    bool moved = false;
    for (qint64 row = 0; row < t.RowCount(); ++row) {
        const QString clear = password->AsStringAt(row);
        if (clear.isEmpty() || name->AsStringAt(row).isEmpty())
            continue;
        if (!m_passwords.Migrate(name->AsStringAt(row), clear))
            break; // no keyring: the others would fail the same way
        t.GotoRow(row);
        t.Edit();
        password->Clear();
        t.Post();
        moved = true;
    }
    if (moved)
        t.First();
}

void ProfileCommands::BaueProfList()
{
    if (!m_table->Active())
        return;
    const TField *name = m_table->FieldByName(ProfileTable::Name);
    const qint64 count = std::min<qint64>(m_table->RowCount(), kProfileItems);
    for (qint64 row = 0; row < count; ++row) {
        auto *item = m_main.Window().findChild<QAction *>(QStringLiteral("P_%1").arg(row + 1));
        if (!item)
            continue;
        const QString profile = name->AsStringAt(row);
        item->setText(escapeMnemonic(profile));
        item->setData(profile);
        item->setVisible(true);
    }
}

void ProfileCommands::P_1Click(QAction *item)
{
    if (!m_table->Active() || !item)
        return;
    const QString wanted = profileNameOf(item);
    const TField *name = m_table->FieldByName(ProfileTable::Name);
    for (qint64 row = 0; row < m_table->RowCount(); ++row) {
        if (name->AsStringAt(row) == wanted) {
            m_table->GotoRow(row);
            VerbindeServer();
            return;
        }
    }
}

void ProfileCommands::VerbindeServer()
{
    if (!m_table->Active() || m_table->IsEmpty())
        return;
    const ProfileRecord profile = ProfileRecord::FromCurrent(*m_table);
    if (profile.name.isEmpty()) {
        prompts().message(QString(), m_main.GetText(9004), Prompts::Icon::Warning, {Prompts::Button::Ok});
        return;
    }
    connectWith(profile, Mode::Command);
}

void ProfileCommands::M_ProfileClick()
{
    ensureWindows();
    if (!m_table->Active())
        return;
    m_table->First();
    m_profileWindow->FormShow();
    if (prompts().showModal(m_profileWindow) != 1) {
        m_table->Cancel();
        m_profileWindow->DropTypedPassword();
        return;
    }
    ProfileTable::PostPending(*m_table);
    ConnectCurrent();
}

void ProfileCommands::Serverwhlen1Click()
{
    ensureWindows();
    if (!m_table->Active())
        return;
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
    try {
        if (standard == QLatin1String("0")) {
            m_table->First();
            m_profileWindow->FormShow();
            const bool ok = prompts().showModal(m_profileWindow) == 1;
            ProfileTable::PostPending(*m_table);
            if (!ok) {
                m_main.Terminate();
                return;
            }
            ConnectCurrent();
            return;
        }
        const TField *name = m_table->FieldByName(ProfileTable::Name);
        for (qint64 row = 0; row < m_table->RowCount(); ++row) {
            if (name->AsStringAt(row) == standard) {
                m_table->GotoRow(row);
                connectWith(ProfileRecord::FromCurrent(*m_table), Mode::StartUp);
                return;
            }
        }
    } catch (const EAbort &) {
    } catch (const EDatabaseError &e) {
        prompts().showError(e.message());
    } catch (const EConvertError &e) {
        prompts().showError(e.message());
    }
}

bool ProfileCommands::ConnectCurrent()
{
    // Without any profile there is nothing to connect with.
    if (!m_table->Active() || m_table->IsEmpty())
        return false;
    return connectWith(ProfileRecord::FromCurrent(*m_table), Mode::Command);
}

bool ProfileCommands::askLogin(const QString &userName, QString &user, QString &password)
{
    ensureWindows();
    m_loginWindow->Prepare(userName);
    if (prompts().showModal(m_loginWindow) != 1)
        return false;
    user = m_loginWindow->UserName();
    password = m_loginWindow->Password();
    return true;
}

bool ProfileCommands::connectWith(const ProfileRecord &profile, Mode mode)
{
    // Everything the user must answer comes before the old connection closes,
    // so "Abbrechen" leaves it as it was.
    QString user = profile.user;
    QString password;
    if (profile.loginPrompt) {
        if (!askLogin(QString(), user, password))
            return false;
    } else if (const std::optional<QString> saved = m_passwords.Lookup(profile)) {
        password = *saved;
    } else if (!askLogin(profile.user, user, password)) {
        return false;
    }

    TMySQLServer &server = m_main.MainServer();
    const FrameControls form(m_main);
    bool connected = false;
    {
        WorkingWindowScope working(m_main.Working());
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

        processPendingEvents();
        try {
            server.Open();
            connected = server.Connected();
        } catch (const EAbort &) {
        } catch (const EDatabaseError &) {
        }
        if (connected) {
            if (mode == Mode::Command) {
                form.DB_Rows->hide();
                form.P_DBOpt->show();
                m_main.EnableButtons();
            }
            m_main.BaueListe();
            return true;
        }
        if (server.Connected())
            server.Close();
    }
    if (mode == Mode::Command) {
        form.DB_Rows->hide();
        form.P_DBOpt->hide();
        m_main.DisableButtons();
    }
    prompts().showError(m_main.GetText(9111));
    m_main.BaueListe();
    return false;
}
