#include "shell/TFMain.h"

#include "shell/Guarded.h"

#include "access/AccessTexts.h"
#include "core/AppContext.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "dataset/CellText.h"
#include "helpinfo/TFHelpContent.h"
#include "helpinfo/TFHilfe.h"
#include "helpinfo/WindowLayout.h"
#include "helpinfo/WindowPlacement.h"
#include "shell/CommandRegistry.h"
#include "shell/LanguageTexts.h"
#include "shell/MainPopups.h"
#include "shell/MenuLook.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"
#include "ui_TFMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStatusTipEvent>
#include <algorithm>

namespace {

// Routes every change of the application's current hint (the status tip of
// the control or menu item under the mouse) to the main window's AppHelp.
class HintRouter : public QObject
{
public:
    explicit HintRouter(TFMain &main) : QObject(&main), m_main(main) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StatusTip)
            m_main.AppHelp(static_cast<QStatusTipEvent *>(event)->tip());
        return false;
    }

private:
    TFMain &m_main;
};

} // namespace

TFMain::TFMain(AppContext &ctx, WindowRegistry &windows, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFMain>()), m_ctx(ctx), m_windows(windows)
{
    ui->setupUi(this);
    ui->P_Resize->setStretchFactor(0, 1);
    ui->P_Resize->setStretchFactor(1, 0);
    ui->P_Resize->setSizes({height() - 73, 73});
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({185, width() - 185});
    for (TPanel *panel : {ui->L_Datenbank, ui->L_Tabelle, ui->L_Spalte, ui->P_Query})
        panel->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont monitorFont(QStringLiteral("Courier New"), 10);
    monitorFont.setStyleHint(QFont::TypeWriter);
    ui->M_Monitor->setFont(monitorFont);
    QPalette monitorPalette = ui->M_Monitor->palette();
    monitorPalette.setColor(QPalette::Base, monitorPalette.color(QPalette::Button));
    ui->M_Monitor->setPalette(monitorPalette);
    connect(ui->M_Beenden, &QAction::triggered, this, guarded([this] { M_BeendenClick(); }));
    CenterOnScreen(this);
    // Size, position, splitters and pages as the last run left them.
    WindowLayout::Restore(*this, m_ctx.settings);

    m_commands = new CommandRegistry(this);
    m_popups = std::make_unique<MainPopups>(this);
    setUpRecordSets();
    m_mainServer.AfterConnect = [this](TMySQLServer &) {
        for (const auto &listener : m_connectionListeners)
            listener(true);
    };
    m_mainServer.AfterDisconnect = [this](TMySQLServer &) {
        for (const auto &listener : m_connectionListeners)
            listener(false);
    };
    // The timeouts are read at every connect, so a changed setting counts
    // from the next connection on.
    m_mainServer.BeforeConnect = [this](TMySQLServer &server) {
        const IniFile &ini = m_ctx.settings;
        const auto seconds = [&ini](QLatin1StringView key, unsigned fallback) {
            const int v = ini.ReadInteger(Settings::General, key, int(fallback));
            return v < 0 ? fallback : unsigned(v);
        };
        server.SetConnectTimeout(seconds(Settings::ConnectTimeout, TMySQLServer::DefaultConnectTimeout));
        server.SetReadTimeout(seconds(Settings::ReadTimeout, TMySQLServer::DefaultReadTimeout));
        server.SetWriteTimeout(seconds(Settings::WriteTimeout, TMySQLServer::DefaultWriteTimeout));
    };
    m_waiter = std::make_unique<WorkingWindowWaiter>([this] { return Working(); });
    m_previousWaiter = installWaitingHook(m_waiter.get());

    FormCreate();
    addShellStartupSteps();
}

TFMain::~TFMain()
{
    // The features go before the record sets and the connection: nothing may
    // call back into them while the rest is torn down.
    m_mainServer.AfterConnect = nullptr;
    m_mainServer.AfterDisconnect = nullptr;
    m_mainServer.BeforeConnect = nullptr;
    installWaitingHook(m_previousWaiter);
    for (TMySQLDataset *q : {&m_q1, &m_q2, &m_q3, &m_qIndizes}) {
        q->OnExecSQL = nullptr;
        try {
            q->Close();
        } catch (...) {
        }
    }
}

// The initial values of the four record sets. The SQL template of Q_1 and
// Q_Indizes is the default one; each use replaces it.
void TFMain::setUpRecordSets()
{
    const QString select =
        QStringLiteral("select [$FIELDS] from [$TABLENAME] [JOIN] [WHERE] [GROUPBY] [ORDER] [LIMIT]");
    const QString update =
        QStringLiteral("update [$TABLENAME] set [$MODIFIED$FIELDS&VALUES] where [$PRIMARYFIELDS&VALUES]");
    const QString insert = QStringLiteral("insert into [$TABLENAME] set [$MODIFIED$FIELDS&VALUES]");
    const QString remove = QStringLiteral("delete from [$TABLENAME] where [$PRIMARYFIELDS&VALUES]");
    const std::pair<TMySQLDataset *, QString> sets[] = {
        {&m_q1, select},
        {&m_qIndizes, select},
        {&m_q3, QStringLiteral("SHOW TABLE STATUS")},
        {&m_q2, QStringLiteral("SHOW PROCESSLIST")},
    };
    for (const auto &[q, sql] : sets) {
        q->SetServer(&m_mainServer);
        q->SetMacroDel(QStringLiteral("[,]"));
        q->SetAllFieldValues(true);
        q->SetRawData(false);
        q->SetResultType(rtLocal);
        q->SetSQLUpdate(QStringList{update});
        q->SetSQLInsert(QStringList{insert});
        q->SetSQLDelete(QStringList{remove});
        q->SetSQL(sql);
    }
}

void TFMain::AddConnectionListener(std::function<void(bool)> listener)
{
    m_connectionListeners.push_back(std::move(listener));
}

QString TFMain::CurrentDatabase() const
{
    return ui->L_Datenbank->Caption();
}

QString TFMain::CurrentTable() const
{
    return ui->L_Tabelle->Caption();
}

QString TFMain::CurrentColumn() const
{
    return ui->L_Spalte->Caption();
}

void TFMain::SetCommand(QAction *item, std::function<void()> run)
{
    m_commands->Set(item, std::move(run));
}

void TFMain::run(Service service) const
{
    if (const auto &f = m_services[size_t(service)])
        f();
}

void TFMain::Provide(Service service, std::function<void()> run)
{
    m_services[size_t(service)] = std::move(run);
}

void TFMain::ProvideLog(std::function<void(const QString &, const QString &)> log)
{
    m_log = std::move(log);
}

void TFMain::LogStatement(const QString &sql, const QString &affectedRows)
{
    if (m_log)
        m_log(sql, affectedRows);
}

QAction *TFMain::MenuItem(const QString &name) const
{
    return findChild<QAction *>(name);
}

QObject *TFMain::findControlObject(const char *name) const
{
    const QByteArray key = QByteArray::fromRawData(name, qstrlen(name));
    const auto known = m_controls.constFind(key);
    // A control deleted or renamed since is searched for again.
    if (known != m_controls.cend() && *known && (*known)->objectName() == QLatin1String(key))
        return *known;
    QObject *control = findChild<QObject *>(QLatin1String(key));
    if (control)
        m_controls.insert(QByteArray(name), control);
    return control;
}

std::vector<MainFeature *> TFMain::features() const
{
    std::vector<MainFeature *> out;
    out.reserve(m_features.size());
    for (const auto &f : m_features)
        out.push_back(f.get());
    return out;
}

const ProgramPaths &TFMain::Paths() const
{
    return m_ctx.paths;
}

IniFile &TFMain::SettingsFile() const
{
    return m_ctx.settings;
}

QString TFMain::GetText(int id) const
{
    return m_ctx.GetText(id);
}

TFArbeite *TFMain::Working() const
{
    return m_windows.Find<TFArbeite>();
}

// The program directory and the settings file come with the context; what is
// left of the creation step is routing the hints to the quick help.
void TFMain::FormCreate()
{
    qApp->installEventFilter(new HintRouter(*this));
}

void TFMain::ChangeLan(const QString &language)
{
    const LanguageTexts texts(m_ctx.texts.LoadLanguageFile(), language);
    Guarded::SetInternalErrorText(m_ctx.GetText(9150));
    AccessTexts::SetText(AccessTexts::StatementTooLarge, m_ctx.GetText(9151));
    AccessTexts::SetText(AccessTexts::RowNotFound, m_ctx.GetText(9152));
    CellText::SetLargeBinaryText(m_ctx.GetText(9700));
    for (const auto &listener : m_languageListeners)
        listener(language);
    texts.ApplyWindowCaptions(m_windows);
    for (QWidget *window : m_windows.All())
        texts.ApplyToControls(window);
}

void TFMain::ShowHilfe(const QString &page)
{
    TFHilfe *help = m_windows.Find<TFHilfe>();
    if (!help)
        return;
    help->SetRequestedPage(page);
    // From a modal dialog the viewer must take input and leave the dialog visible.
    QWidget *modal = QApplication::activeModalWidget();
    help->ShowFor(modal != help ? modal : nullptr);
    // Activation loads the page; load it now as well, in case the window
    // system does not hand over the focus.
    help->FormActivate();
}

void TFMain::AppHelp(const QString &hint)
{
    if (TFHelpContent *quickHelp = m_windows.Find<TFHelpContent>())
        quickHelp->AppHelp(hint);
}

void TFMain::OeffneLink(const QString &address)
{
    if (!address.isEmpty())
        OpenUrl(AddressToUrl(address));
}

void TFMain::ShowButtonBar(bool visible)
{
    ui->P_Buttons->setVisible(visible);
}

void TFMain::SetMenuLook(bool flat)
{
    ApplyMenuLook(this, flat, m_ctx.paths);
}

void TFMain::ShowMonitorPanel(bool visible)
{
    // The splitter's handle shows and hides with its lower pane.
    ui->P_Monitor->setVisible(visible);
}

void TFMain::ShowQueryPanel(bool visible)
{
    ui->P_Query->setVisible(visible);
}

void TFMain::AddFeature(std::unique_ptr<MainFeature> feature)
{
    m_features.push_back(std::move(feature));
}

void TFMain::AddStartupStep(StartupStep step, std::function<void()> run)
{
    m_startupSteps.push_back({step, std::move(run)});
}

void TFMain::AddLanguageListener(std::function<void(const QString &)> listener)
{
    m_languageListeners.push_back(std::move(listener));
}

void TFMain::AddShutdownStep(std::function<void()> step)
{
    m_shutdownSteps.push_back(std::move(step));
}

void TFMain::FormShow()
{
    std::stable_sort(m_startupSteps.begin(), m_startupSteps.end(),
                     [](const Step &a, const Step &b) { return a.step < b.step; });
    for (const Step &s : m_startupSteps) {
        if (m_terminated)
            break;
        s.run();
    }
}

void TFMain::FormHide()
{
    // A layout that cannot be saved is not worth a message at the end.
    (void)WindowLayout::Save(*this, m_ctx.settings);
    for (const auto &step : m_shutdownSteps)
        step();
    for (TMySQLDataset *q : {&m_q1, &m_q2, &m_q3})
        if (q->Active())
            q->Close();
    if (m_mainServer.Connected())
        m_mainServer.Close();
}

void TFMain::M_BeendenClick()
{
    if (m_ctx.settings.ReadBool(Settings::General, Settings::SecureEnd, true) &&
        !prompts().askYesNo(GetText(9001)))
        return;
    close();
}

void TFMain::Terminate()
{
    m_terminated = true;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFMain::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

// The title bar's close and the exit command both end up here: the program
// ends, whatever other windows are still shown.
void TFMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    Terminate();
}
