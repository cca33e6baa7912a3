#include "app/Application.h"

#include "app/TFMain.h"
#include "app/TFSplash.h"
#include "app/WidgetPrompts.h"
#include "core/AppContext.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

QuarzelShell::QuarzelShell(AppContext &ctx, const std::function<void(int, int)> &progress)
{
    m_windows.CreateAll(ctx, progress);
    m_main = m_windows.Find<TFMain>();
}

QuarzelShell::~QuarzelShell() = default;

namespace {

// Qt's own dialogs (file and colour choosers) follow the interface language.
class QtDialogLanguage
{
public:
    void Apply(const QString &language)
    {
        const bool german = language.compare(QLatin1String("English"), Qt::CaseInsensitive) != 0;
        if (german == m_installed)
            return;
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

} // namespace

int runQuarzel(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarzel"));
    // The main window ends the program, also while tool windows are shown.
    QApplication::setQuitOnLastWindowClosed(false);

    AppContext ctx(ProgramPaths::ForExecutable(QApplication::applicationDirPath()));
    WidgetPrompts widgetPrompts([&ctx] { return ctx.texts.Language(); });
    installPrompts(&widgetPrompts);
    QtDialogLanguage qtLanguage;
    qtLanguage.Apply(ctx.texts.Language());

    auto splash = std::make_unique<TFSplash>(ctx.paths);
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    int result = 0;
    {
        QuarzelShell shell(ctx, [&splash](int done, int total) { splash->Progress(done, total); });
        splash.reset();

        TFMain &main = shell.Main();
        main.AddLanguageListener([&qtLanguage](const QString &language) { qtLanguage.Apply(language); });
        // Shown from inside the event loop, so that a start-up sequence that
        // ends the program (Terminate) ends the loop.
        QMetaObject::invokeMethod(
            &main, [&main] { main.show(); }, Qt::QueuedConnection);
        result = app.exec();
        if (main.isVisible())
            main.hide(); // closes the record sets and the connection
    }
    installPrompts(nullptr);
    return result;
}
