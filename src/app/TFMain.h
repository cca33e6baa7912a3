#pragma once

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "app/MainFeature.h"
#include "core/Colors.h"
#include "helpinfo/ProductInfo.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

struct AppContext;
class IniFile;
class ProgramPaths;
class TCommandRegistry;
class TFArbeite;
class TWindows;
struct TMainPopups;
class QAction;
namespace Ui {
class TFMain;
}

// The main window: owns the connection and the shared state for the whole run,
// runs the start-up sequence on its first showing, applies languages to every
// window, and ends the program. The commands live in feature classes (see
// MainFeature.h) that TFMain owns; it keeps only what they share.
class TFMain : public QMainWindow
{
    Q_OBJECT

public:
    // The row colours every grid uses, read at start-up and set by the options.
    struct MarkupSettings
    {
        bool use = true;
        TColor color1 = Colors::clWindow;  // even record numbers
        TColor color2 = Colors::clBtnFace; // odd record numbers
    };

    TFMain(AppContext &ctx, TWindows &windows, QWidget *parent = nullptr);
    ~TFMain() override;

    // --- what the features share
    AppContext &Context() const { return m_ctx; }
    const ProgramPaths &Paths() const;
    IniFile &SettingsFile() const;
    QString GetText(int id) const;
    Ui::TFMain &Form() const { return *ui; }
    TWindows &Windows() const { return m_windows; }
    TFArbeite *Working() const;
    TMySQLServer &MainServer() { return m_mainServer; }
    // The record sets of the main window, bound to MainServer for the whole
    // run: Q_1 the structure of the current table (RowGrid), Q_Indizes its
    // indexes (IndexGrid), Q_3 the table status of the current database
    // (DB_Tables), Q_2 the general record set of the commands and the data
    // window. Each statement they send is logged in the SQL monitor.
    TMySQLDataset &Q_1() { return m_q1; }
    TMySQLDataset &Q_2() { return m_q2; }
    TMySQLDataset &Q_3() { return m_q3; }
    TMySQLDataset &Q_Indizes() { return m_qIndizes; }
    // The database of the profile of the last connection attempt; when not
    // empty, the tree shows only that database.
    const QString &ProfileDatabase() const { return m_profileDatabase; }
    void SetProfileDatabase(const QString &name) { m_profileDatabase = name; }
    // Told after MainServer connected (true) or disconnected (false), after
    // the main window's own handling (title, tree, pages, menus).
    void AddConnectionListener(std::function<void(bool connected)> listener);
    const MarkupSettings &Markup() const { return m_markup; }
    void SetMarkup(const MarkupSettings &markup) { m_markup = markup; }

    // --- languages
    // Applies a language to every window: the listeners, the window captions
    // of the caption list, then the captions and hints of every tagged control.
    void ChangeLan(const QString &language);

    // --- help
    void ShowHilfe(const QString &page);
    void AppHelp(const QString &hint);
    void OeffneLink(const QString &address); // failures are not reported
    UrlOpener OpenUrl = DesktopOpenUrl;      // tests replace it

    // --- current objects: the texts of the status panels
    QString CurrentDatabase() const; // L_Datenbank
    QString CurrentTable() const;    // L_Tabelle
    QString CurrentColumn() const;   // L_Spalte: name, three blanks, type

    // --- commands of the menus, buttons, popup items and links
    TCommandRegistry &Commands() const { return *m_commands; }
    // Gives a menu item its command; the buttons, popup items and links of
    // the same command run it too (see CommandRegistry.h).
    void SetCommand(QAction *item, std::function<void()> run);
    TMainPopups &Popups() const { return *m_popups; }

    // --- tree, pages, menus and monitor (carried out by the features)
    void BaueListe();     // rebuild the tree, keeping expansion and selection
    void ErmittleDB();    // selected node -> status panels and title
    void MakeTitle();     // window title from host and status panels
    void MakeTableEdit(); // table overview of the current database
    void EnableMenu();
    void DisableMenu();
    void EnableButtons();
    void DisableButtons();
    // Writes a statement into the SQL monitor and the summary line, as the
    // main window's record sets do (for the record sets of other windows).
    void LogStatement(const QString &sql, const QString &affectedRows);

    template <class F> F *Feature() const
    {
        for (const auto &f : m_features)
            if (auto *p = dynamic_cast<F *>(f.get()))
                return p;
        return nullptr;
    }

    // --- look
    void ShowButtonBar(bool visible);
    void SetMenuLook(bool flat);
    void ShowMonitorPanel(bool visible); // P_Monitor with its splitter P_Resize
    void ShowQueryPanel(bool visible);   // P_Query

    // --- hooks for features
    void AddFeature(std::unique_ptr<TMainFeature> feature);
    template <class F> F &AddFeature()
    {
        auto feature = std::make_unique<F>(*this);
        F &ref = *feature;
        AddFeature(std::move(feature));
        return ref;
    }
    void AddStartupStep(StartupStep step, std::function<void()> run);
    void AddLanguageListener(std::function<void(const QString &language)> listener);
    // Runs when the main window is hidden at the end, before the connection closes.
    void AddShutdownStep(std::function<void()> step);

    // --- handlers of the design
    void FormCreate();
    void FormShow();
    void FormHide();
    void M_BeendenClick();

    // Ends the program: the event loop stops once control returns to it.
    void Terminate();
    bool Terminated() const { return m_terminated; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addShellStartupSteps();
    void setUpRecordSets();

    std::unique_ptr<Ui::TFMain> ui;
    AppContext &m_ctx;
    TWindows &m_windows;
    TMySQLServer m_mainServer;
    TMySQLDataset m_q1, m_q2, m_q3, m_qIndizes;
    QString m_profileDatabase;
    std::vector<std::function<void(bool)>> m_connectionListeners;
    std::unique_ptr<TMainPopups> m_popups;
    TCommandRegistry *m_commands = nullptr; // a child of the window
    MarkupSettings m_markup;
    struct Step
    {
        StartupStep step;
        std::function<void()> run;
    };
    std::vector<Step> m_startupSteps;
    std::vector<std::function<void(const QString &)>> m_languageListeners;
    std::vector<std::function<void()>> m_shutdownSteps;
    std::vector<std::unique_ptr<TMainFeature>> m_features;
    bool m_shown = false;
    bool m_terminated = false;
};

// Adds the main window's features; each feature joins with one line here.
void InstallMainFeatures(TFMain &main);
