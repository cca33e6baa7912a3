#pragma once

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
class TFArbeite;
class TWindows;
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

    std::unique_ptr<Ui::TFMain> ui;
    AppContext &m_ctx;
    TWindows &m_windows;
    TMySQLServer m_mainServer;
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
