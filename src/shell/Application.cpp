/*
 * Builds the program's windows and runs its event loop. QuarzelShell first lets every subsystem
 * register its windows, then creates them all and finds the main window. Only after that does it
 * let each subsystem install its features on that window. runQuarzel sets up the application, the
 * context and the prompts. It then either runs the self-test or starts the language handling for
 * Qt's own dialogs. A splash screen is shown while the windows are created, and the main window is
 * shown from inside the loop.
 */
#include "shell/Application.h"

#include "core/AppContext.h"
#include "shell/TFMain.h"
#include "shell/TFSplash.h"
#include "shell/WidgetPrompts.h"

#include "helpinfo/TFHelpContent.h"
#include "helpinfo/TFHilfe.h"
#include "helpinfo/TFInfo.h"
#include "shell/Guarded.h"
#include "shell/HelpCommands.h"
#include "shell/MenuCommands.h"
#include "shell/TFArbeite.h"
#include "shell/TFLan.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>
#include <stdexcept>

namespace {

// Adapts a window whose constructor takes only the context to the registry's factory form; the
// registry argument is not used.
template <class T> QWidget *make(AppContext &ctx, WindowRegistry &)
{
    return new T(ctx);
}

} // namespace

QuarzelShell::QuarzelShell(AppContext &ctx, const Subsystems &subsystems,
                           const std::function<void(int, int)> &progress)
{
    // All registrations come before CreateAll, and features are installed only once the main
    // window exists.
    for (const Subsystem &s : subsystems)
        if (s.registerWindows)
            s.registerWindows(m_windows);
    m_windows.CreateAll(ctx, progress);
    m_main = m_windows.Find<TFMain>();
    if (!m_main)
        throw std::logic_error("no main window registered");
    for (const Subsystem &s : subsystems)
        if (s.install)
            s.install(*m_main);
}

Subsystem ShellSubsystem()
{
    Subsystem s;
    s.registerWindows = [](WindowRegistry &w) {
        // The main window is the one window built with the registry itself.
        w.Register({1, "TFMain", [](AppContext &ctx, WindowRegistry &windows) -> QWidget * {
                        return new TFMain(ctx, windows);
                    }});
        w.Register({14, "TFInfo", make<TFInfo>, 68});
        w.Register({15, "TFHilfe", make<TFHilfe>, 69});
        w.Register({17, "TFArbeite", make<TFArbeite>, 26});
        w.Register({18, "TFHelpContent", make<TFHelpContent>, 0});
        w.Register({24, "TFLan", make<TFLan>});
    };
    s.install = [](MainFrame &frame) {
        auto &main = static_cast<TFMain &>(frame);
        main.AddFeature(std::make_unique<HelpCommands>(main));
        main.AddFeature(std::make_unique<MenuCommands>(main));
    };
    return s;
}

QuarzelShell::~QuarzelShell() = default;

namespace {

// Qt's own dialogs (file and colour choosers) follow the interface language.
class QtDialogLanguage
{
public:
    void Apply(const QString &language)
    {
        // Any language other than "English", compared without case, loads the German Qt texts:
        // "english" does not, "Deutsch" does.
        const bool german = language.compare(QLatin1String("English"), Qt::CaseInsensitive) != 0;
        // Nothing happens when the wanted state is already the installed one.
        if (german == m_installed)
            return;
        // When loading fails, m_installed stays false, Qt's dialogs stay in English and the next
        // Apply tries again.
        if (german &&
            m_translator.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            m_installed = QCoreApplication::installTranslator(&m_translator);
        else if (!german && m_installed)
            m_installed = !QCoreApplication::removeTranslator(&m_translator);
    }

private:
    QTranslator m_translator;
    bool m_installed = false;
};

// --self-test: builds every window with the texts of the language file, as a
// start does, and tells whether the shipped data was found. For package and
// install checks; shows nothing and asks nothing.
int selfTest(AppContext &ctx, const Subsystems &subsystems)
{
    QStringList missing;
    const QString language = ctx.texts.Language();
    // An empty text 9001 is reported as the language file's texts missing.
    if (ctx.texts.GetText(9001).isEmpty())
        missing << QStringLiteral("the texts of %1 in %2").arg(language, ctx.texts.LanguageFile());
    for (const char *file : {"ani.gif", "pictures/quarzel.png"})
        if (!QFileInfo::exists(ctx.paths.ProgramFile(QString::fromLatin1(file))))
            missing << ctx.paths.ProgramFile(QString::fromLatin1(file));
    if (!QFileInfo(ctx.paths.ProgramFile(QStringLiteral("help/") + language)).isDir())
        missing << ctx.paths.ProgramFile(QStringLiteral("help/") + language);
    // Builds the full shell as a normal start does, but without a splash screen to report progress
    // to.
    QuarzelShell shell(ctx, subsystems, [](int, int) {});
    shell.Main().ChangeLan(language);
    if (shell.Main().windowTitle().isEmpty())
        missing << QStringLiteral("the caption of the main window");
    // Success goes to standard output with exit code 0; a list of what is missing goes to standard
    // error with 1.
    QTextStream out(missing.isEmpty() ? stdout : stderr);
    if (!missing.isEmpty()) {
        out << "quarzel: shipped data not found: " << missing.join(QStringLiteral(", ")) << Qt::endl;
        return 1;
    }
    out << "quarzel: shipped data in " << ctx.paths.ProgramFile(QString()) << ", settings in "
        << ctx.settings.FileName() << Qt::endl;
    return 0;
}

} // namespace

int runQuarzel(int argc, char **argv, const Subsystems &subsystems)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarzel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quarzel.Quarzel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quarzel.Quarzel")));
    // The main window ends the program, also while tool windows are shown.
    QApplication::setQuitOnLastWindowClosed(false);

    AppContext ctx(ProgramPaths::ForExecutable(QApplication::applicationDirPath()));
    WidgetPrompts widgetPrompts([&ctx] { return ctx.texts.Language(); });
    installPrompts(&widgetPrompts);
    if (QCoreApplication::arguments().contains(QStringLiteral("--self-test"))) {
        // Stays 1 unless selfTest returns, so a failed test never exits with 0.
        int result = 1;
        Guarded::Run([&] { result = selfTest(ctx, subsystems); });
        // Prompts are removed before widgetPrompts, a local, goes out of scope.
        installPrompts(nullptr);
        return result;
    }
    QtDialogLanguage qtLanguage;
    qtLanguage.Apply(ctx.texts.Language());

    auto splash = std::make_unique<TFSplash>(ctx.paths);
    splash->show();
    splash->repaint();
    // Lets the splash draw itself before the slow creation of all windows.
    QApplication::processEvents();

    int result = 0;
    {
        QuarzelShell shell(ctx, subsystems,
                           [&splash](int done, int total) { splash->Progress(done, total); });
        // The splash goes away once every window exists and before the main window shows.
        splash.reset();

        TFMain &main = shell.Main();
        // Keeps the language of Qt's dialogs in step when the user switches the interface language
        // later.
        main.AddLanguageListener([&qtLanguage](const QString &language) { qtLanguage.Apply(language); });
        // Shown from inside the event loop, so that a start-up sequence that
        // ends the program (Terminate) ends the loop.
        QMetaObject::invokeMethod(
            &main, [&main] { main.show(); }, Qt::QueuedConnection);
        result = app.exec();
        // The main window may still be visible after the loop ends; hiding it runs its closing
        // steps before the shell is destroyed.
        if (main.isVisible())
            Guarded::Run([&main] { main.hide(); }); // closes the record sets and the connection
    }
    // Runs after the shell's windows are destroyed at the end of the block, and before
    // widgetPrompts goes out of scope.
    installPrompts(nullptr);
    return result;
}
