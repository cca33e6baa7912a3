#pragma once

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "helpinfo/ProductInfo.h"
#include "shell/MainFrame.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

struct AppContext;
class IniFile;
class ProgramPaths;
class CommandRegistry;
class TFArbeite;
class WindowRegistry;
struct MainPopups;
class QAction;
namespace Ui {
class TFMain;
}

// The main window as a frame: owns the widgets, the connection and the shared
// record sets for the whole run, runs the start-up sequence on its first
// showing, applies languages to every window, and ends the program. The
// commands live in features (see MainFeature.h) and subsystems, which see it
// only as a MainFrame or a CommandContext.
class TFMain : public QMainWindow, public MainFrame
{
    Q_OBJECT

public:
    TFMain(AppContext &ctx, WindowRegistry &windows, QWidget *parent = nullptr);
    ~TFMain() override;

    // The generated form, for tests only: features use Control().
    Ui::TFMain &Form() const { return *ui; }

    // --- CommandContext
    AppContext &Context() const override { return m_ctx; }
    QString GetText(int id) const override;
    WindowRegistry &Windows() const override { return m_windows; }
    QWidget *DialogParent() override { return this; }
    TFArbeite *Working() const override;
    const MarkupSettings &Markup() const override { return m_markup; }
    void ShowHilfe(const QString &page) override;
    TMySQLServer &MainServer() override { return m_mainServer; }
    TMySQLDataset &Q_1() override { return m_q1; }
    TMySQLDataset &Q_2() override { return m_q2; }
    TMySQLDataset &Q_3() override { return m_q3; }
    TMySQLDataset &Q_Indizes() override { return m_qIndizes; }
    QString CurrentDatabase() const override; // L_Datenbank
    QString CurrentTable() const override;    // L_Tabelle
    QString CurrentColumn() const override;   // L_Spalte
    void BaueListe() override { run(Service::BaueListe); }
    void ErmittleDB() override { run(Service::ErmittleDB); }
    void MakeTitle() override { run(Service::MakeTitle); }
    void MakeTableEdit() override { run(Service::MakeTableEdit); }
    void RefreshStructure() override { run(Service::RefreshStructure); }
    void LoadStructure() { run(Service::LoadStructure); }
    void EnableMenu() override { run(Service::EnableMenu); }
    void DisableMenu() override { run(Service::DisableMenu); }
    void EnableButtons() override { run(Service::EnableButtons); }
    void DisableButtons() override { run(Service::DisableButtons); }
    void LogStatement(const QString &sql, const QString &affectedRows) override;
    CommandRegistry &Commands() const override { return *m_commands; }
    QAction *MenuItem(const QString &name) const override;
    using CommandContext::SetCommand;
    void SetCommand(QAction *item, std::function<void()> run) override;

    // --- MainFrame
    QMainWindow &Window() override { return *this; }
    const ProgramPaths &Paths() const override;
    IniFile &SettingsFile() const override;
    const QString &ProfileDatabase() const override { return m_profileDatabase; }
    void SetProfileDatabase(const QString &name) override { m_profileDatabase = name; }
    void SetMarkup(const MarkupSettings &markup) override { m_markup = markup; }
    MainPopups &Popups() const override { return *m_popups; }
    void ChangeLan(const QString &language) override;
    void AppHelp(const QString &hint) override;
    void OeffneLink(const QString &address) override;
    UrlOpener OpenUrl = DesktopOpenUrl; // tests replace it
    void ShowButtonBar(bool visible) override;
    void SetMenuLook(bool flat) override;
    void ShowMonitorPanel(bool visible) override; // P_Monitor with its splitter P_Resize
    void ShowQueryPanel(bool visible) override;   // P_Query
    void Terminate() override;
    bool Terminated() const override { return m_terminated; }
    void Provide(Service service, std::function<void()> run) override;
    void ProvideLog(std::function<void(const QString &, const QString &)> log) override;
    void AddConnectionListener(std::function<void(bool connected)> listener) override;
    void AddStartupStep(StartupStep step, std::function<void()> run) override;
    void AddLanguageListener(std::function<void(const QString &language)> listener) override;
    void AddShutdownStep(std::function<void()> step) override;
    using MainFrame::AddFeature;
    void AddFeature(std::unique_ptr<MainFeature> feature) override;

    // --- handlers of the design
    void FormCreate();
    void FormShow();
    void FormHide();
    void M_BeendenClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    QObject *findControlObject(const char *name) const override;
    std::vector<MainFeature *> features() const override;

private:
    void addShellStartupSteps();
    void setUpRecordSets();
    void run(Service service) const;

    std::unique_ptr<Ui::TFMain> ui;
    AppContext &m_ctx;
    WindowRegistry &m_windows;
    TMySQLServer m_mainServer;
    TMySQLDataset m_q1, m_q2, m_q3, m_qIndizes;
    QString m_profileDatabase;
    std::vector<std::function<void(bool)>> m_connectionListeners;
    std::unique_ptr<MainPopups> m_popups;
    // Shows the working window with Cancel while a statement runs.
    std::unique_ptr<WaitingHook> m_waiter;
    WaitingHook *m_previousWaiter = nullptr;
    CommandRegistry *m_commands = nullptr; // a child of the window
    MarkupSettings m_markup;
    struct Step
    {
        StartupStep step;
        std::function<void()> run;
    };
    std::vector<Step> m_startupSteps;
    std::vector<std::function<void(const QString &)>> m_languageListeners;
    std::vector<std::function<void()>> m_shutdownSteps;
    std::array<std::function<void()>, size_t(Service::DisableButtons) + 1> m_services;
    std::function<void(const QString &, const QString &)> m_log;
    std::vector<std::unique_ptr<MainFeature>> m_features;
    // Controls found by name: the features look theirs up on every use (the
    // monitor several times per statement), and a search walks the window's
    // whole object tree.
    mutable QHash<QByteArray, QPointer<QObject>> m_controls;
    bool m_shown = false;
    bool m_terminated = false;
};
