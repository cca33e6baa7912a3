/*
 * Builds a shell on a temporary directory for the tests. The constructor writes the fixed language
 * text into lan.ini there, then makes an application context over that directory. Start makes the
 * windows from that context, and StartAndShow also shows the main window. WriteSettings and
 * SettingsText write and read the context's settings file directly, so settings written before
 * Start are the ones the new shell reads.
 */
#include "mainwindow/ShellFixture.h"

#include "app/Program.h"

#include <QFile>

// 546cap is missing in both sections, 70cap in English.
const char *const ShellTest::kLanIni = "[Deutsch]\n"
                                       "9001=Wollen Sie Quarzel wirklich beenden?\n"
                                       "0cap=Kurzhilfe (Sprachdatei)\n"
                                       "1cap=OK\n"
                                       "26cap=Bitte warten ...\n"
                                       "27cap=Es wird eine Aktion ausgeführt!\n"
                                       "28cap=Bitte warten!\n"
                                       "68cap=Informationen\n"
                                       "69cap=Hilfe\n"
                                       "70cap=Startseite\n"
                                       "71cap=Schließen\n"
                                       "192cap=Keine Verbindung zu einem Server!\n"
                                       "504cap=Beenden\n"
                                       "545cap=Inhalt\n"
                                       "545hint=Inhalt|Zeigt das Inhaltsverzeichnis der Hilfe.\n"
                                       "172hint=Hilfe|Zeigt die Hilfe an.\n"
                                       "[English]\n"
                                       "9001=Do you really want to quit Quarzel?\n"
                                       "0cap=Quick help (language file)\n"
                                       "1cap=OK\n"
                                       "26cap=Please wait ...\n"
                                       "27cap=An action is being carried out!\n"
                                       "28cap=Please wait!\n"
                                       "68cap=Information\n"
                                       "69cap=Help\n"
                                       "71cap=Close\n"
                                       "192cap=Not connected to a server!\n"
                                       "504cap=Exit\n"
                                       "545cap=Contents\n"
                                       "545hint=Contents|Shows the table of contents of the help.\n"
                                       "172hint=Help|Shows the help contents.\n";

// m_dir is declared before m_ctx, so the directory already exists here. The language file is
// written before the context is made, so the context finds it from the start.
ShellTest::ShellTest()
{
    QFile lan(m_dir.filePath(QStringLiteral("lan.ini")));
    lan.open(QIODevice::WriteOnly);
    lan.write(kLanIni);
    lan.close();
    m_ctx = std::make_unique<AppContext>(ProgramPaths::InDirectory(m_dir.path()));
}

ShellTest::~ShellTest()
{
    m_shell.reset(); // windows go before the context they refer to
}

void ShellTest::WriteSettings(const QByteArray &content)
{
    QFile f(m_ctx->settings.FileName());
    // Truncate makes shorter content replace the old file instead of overwriting only its
    // beginning. The file is closed when f leaves scope.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

TFMain &ShellTest::Start()
{
    // Each call replaces any earlier shell. Assigning the unique_ptr builds the new shell before
    // the old one is destroyed.
    m_shell = std::make_unique<QuarzelShell>(*m_ctx, ProgramSubsystems());
    return m_shell->Main();
}

TFMain &ShellTest::StartAndShow()
{
    TFMain &main = Start();
    main.show();
    return main;
}

QString ShellTest::SettingsText() const
{
    QFile f(m_ctx->settings.FileName());
    // A settings file that was never written gives an empty string instead of a failure.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}
