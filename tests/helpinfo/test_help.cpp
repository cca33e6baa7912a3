// The help viewer, the quick-help window, the information dialog and the
// shipped help pages.
#include "core/AppContext.h"
#include "helpinfo/TFHelpContent.h"
#include "helpinfo/TFHilfe.h"
#include "helpinfo/TFInfo.h"
#include "support/PrintQt.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// Creates missing parent folders first so nested help paths can be written; an existing file is
// truncated.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

// A program directory with a language file and a few help pages per language.
struct HelpDir
{
    // Each language gets every test page; every page starts with a paragraph "<language> <page>",
    // which shown reads back, and links to sql.html.
    HelpDir()
    {
        writeFile(dir.filePath(QStringLiteral("lan.ini")),
                  "[Deutsch]\n9044=Beim Start zeigen?\n9085=Nicht mehr zeigen?\n"
                  "[English]\n9044=Show at start?\n9085=Stop showing?\n");
        for (const char *lang : {"Deutsch", "English"})
            for (const char *page : {"inhalt", "einstellungen", "sql"})
                writeFile(
                    dir.filePath(
                        QStringLiteral("help/%1/%2.html").arg(QLatin1String(lang), QLatin1String(page))),
                    QByteArray("<html><body><p>") + lang + " " + page +
                        "</p><a href=\"sql.html\">sql</a></body></html>");
        // The context is built only after the files exist, so it finds the language file and help
        // pages in the directory.
        ctx = std::make_unique<AppContext>(ProgramPaths::InDirectory(dir.path()));
    }
    void SetLanguage(const QString &lan)
    {
        EXPECT_TRUE(ctx->settings.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), lan));
    }

    // dir is declared before ctx, so ctx is destroyed first and the directory is removed only
    // after the context is gone.
    QTemporaryDir dir;
    std::unique_ptr<AppContext> ctx;
};

QString shown(const TFHilfe &help)
{
    // The first line of the plain text is the page's opening paragraph, naming language and page.
    return help.HTML()->toPlainText().section(QLatin1Char('\n'), 0, 0);
}

void activate(QWidget *w)
{
    // The event is sent directly to the widget, so the load that the viewer does on activation
    // runs without showing the window.
    QEvent e(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(HelpViewer, LoadsTheRequestedPageOfTheCurrentLanguage)
{
    HelpDir d;
    TFHilfe help(*d.ctx);
    // With no language setting written, the viewer and its page follow the German section.
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Hilfe ..."));

    activate(&help); // nothing requested yet: the contents
    EXPECT_EQ(help.RequestedPage(), QStringLiteral("inhalt"));
    EXPECT_EQ(shown(help), QStringLiteral("Deutsch inhalt"));

    // The language change takes effect at the next activation, which loads the English file of the
    // requested page.
    d.SetLanguage(QStringLiteral("English"));
    help.SetRequestedPage(QStringLiteral("einstellungen"));
    activate(&help);
    EXPECT_EQ(help.HTML()->source().toLocalFile(),
              d.dir.filePath(QStringLiteral("help/English/einstellungen.html")));
    EXPECT_EQ(shown(help), QStringLiteral("English einstellungen"));
}

TEST(HelpViewer, EveryActivationShowsTheRequestedPageAgain)
{
    HelpDir d;
    TFHilfe help(*d.ctx);
    help.SetRequestedPage(QStringLiteral("einstellungen"));
    activate(&help);
    // Following a link changes only what is shown, not the requested page.
    help.HTML()->setSource(
        QUrl::fromLocalFile(d.dir.filePath(QStringLiteral("help/Deutsch/sql.html")))); // a link
    EXPECT_EQ(shown(help), QStringLiteral("Deutsch sql"));
    activate(&help);
    EXPECT_EQ(shown(help), QStringLiteral("Deutsch einstellungen"));

    // Home shows the contents but leaves the requested page as it was, so the next activation
    // returns to it.
    QTest::mouseClick(help.findChild<QPushButton *>(QStringLiteral("B_Home")), Qt::LeftButton);
    EXPECT_EQ(shown(help), QStringLiteral("Deutsch inhalt"));
    EXPECT_EQ(help.RequestedPage(), QStringLiteral("einstellungen"));

    help.show();
    QTest::mouseClick(help.findChild<QPushButton *>(QStringLiteral("B_Schliessen")), Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(help.RequestedPage(), QStringLiteral("einstellungen"));
}

TEST(HelpViewer, AMissingPageShowsNothingAndReportsNothing)
{
    HelpDir d;
    ScriptedPrompts prompts;
    TFHilfe help(*d.ctx);
    // The test directory has no page of this name.
    help.SetRequestedPage(QStringLiteral("benutzerverwaltung"));
    activate(&help);
    EXPECT_TRUE(help.HTML()->toPlainText().isEmpty());
    // A missing page must not raise any message box.
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST(QuickHelp, ClosingOffersToStopShowingItAtStart)
{
    const struct
    {
        const char *what;
        Prompts::Button answer;
        const char *before, *after;
    } cases[] = {
        {"No keeps the setting", Prompts::Button::No, "1", "1"},
        {"Yes writes 0", Prompts::Button::Yes, "1", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HelpDir d;
        d.SetLanguage(QStringLiteral("English"));
        // The start setting is "1" before closing, so the test can see whether the answer
        // overwrote it.
        ASSERT_TRUE(d.ctx->settings.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("HELPCONTENT"),
                                                QLatin1String(c.before)));
        ScriptedPrompts prompts;
        prompts.answerMessage(c.answer);
        TFHelpContent quickHelp(*d.ctx);
        quickHelp.show();
        quickHelp.B_SchliessenClick();
        // The question comes from key 9085 of the English section, since the language is set to
        // English.
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Stop showing?")});
        EXPECT_FALSE(quickHelp.isVisible());
        EXPECT_EQ(
            d.ctx->settings.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("HELPCONTENT"), QString()),
            QLatin1String(c.after));
    }
}

TEST(QuickHelp, TheMenuCommandShowsTheWindowAndAsksOnce)
{
    HelpDir d;
    ScriptedPrompts prompts;
    // Answering No to the start question must leave the setting unwritten, as checked below.
    prompts.answerMessage(Prompts::Button::No);
    TFHelpContent quickHelp(*d.ctx);
    quickHelp.AppHelp(QStringLiteral("old"));
    quickHelp.ShowFromMenu();
    EXPECT_TRUE(quickHelp.isVisible());
    EXPECT_EQ(quickHelp.L_Hilfe()->text(), QString()); // showing empties it
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Beim Start zeigen?")});
    EXPECT_FALSE(d.ctx->settings.ValueExists(QStringLiteral("ALLGEMEIN"), QStringLiteral("HELPCONTENT")));

    // With a pipe, only the text after it is shown; without one, the whole text.
    quickHelp.AppHelp(QStringLiteral("Kurz|Die lange Erklärung."));
    EXPECT_EQ(quickHelp.L_Hilfe()->text(), QStringLiteral("Die lange Erklärung."));
    quickHelp.hide();
    quickHelp.AppHelp(QStringLiteral("Nur eins"));
    EXPECT_EQ(quickHelp.L_Hilfe()->text(), QStringLiteral("Nur eins")); // also while hidden
}

TEST(InfoDialog, LinksOpenWithTheDesktopAndFailuresAreTold)
{
    HelpDir d;
    const struct
    {
        const char *what;
        bool opens;
        bool web;
    } cases[] = {
        {"web address opens", true, true},
        {"web address has no handler", false, true},
        {"mail address has no handler", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompts prompts;
        TFInfo info(*d.ctx);
        info.SetAddresses(QStringLiteral("https://www.quarzel.test/"), QStringLiteral("team@quarzel.test"));
        QList<QUrl> opened;
        // OpenUrl replaces the desktop call; its return value decides whether the failure message
        // appears.
        info.OpenUrl = [&](const QUrl &url) {
            opened << url;
            return c.opens;
        };
        c.web ? info.Label3Click() : info.Label6Click();
        ASSERT_EQ(opened.size(), 1);
        if (c.web)
            EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://www.quarzel.test/")));
        else
            EXPECT_EQ(opened.first(), QUrl(QStringLiteral("mailto:team@quarzel.test")));
        if (c.opens)
            EXPECT_TRUE(prompts.asked().isEmpty());
        else
            EXPECT_EQ(prompts.messages(),
                      QStringList{QStringLiteral(
                          "Es wurde keine Anwendung gefunden, um diesen Aufruf durchzuführen!")});
    }

    ScriptedPrompts prompts;
    TFInfo info(*d.ctx);
    bool called = false;
    info.OpenUrl = [&](const QUrl &) { return called = true; };
    // An empty address returns before OpenUrl is called.
    info.OeffneLink(QString());
    EXPECT_FALSE(called); // an empty address is not opened
    EXPECT_EQ(info.findChild<QLabel *>(QStringLiteral("L_Version"))->text(), QStringLiteral("Version 4.1"));
}

TEST(InfoDialog, WithoutAddressesTheLinkRowsAreHiddenAndClicksOpenNothing)
{
    HelpDir d;
    ScriptedPrompts prompts;
    TFInfo info(*d.ctx);
    info.SetAddresses(QString(), QString());
    int opened = 0;
    // Counts each call; the count must stay at zero.
    info.OpenUrl = [&](const QUrl &) { return ++opened > 0; };
    info.Label3Click();
    info.Label6Click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(prompts.asked().isEmpty());
    // With both addresses empty, the captions and the link labels of both rows are hidden.
    for (const char *label : {"Label2", "Label3", "Label5", "Label6"})
        EXPECT_TRUE(info.findChild<QLabel *>(QLatin1String(label))->isHidden()) << label;
}

// The shipped pages: all six in both languages, reachable from the contents,
// with no link that leads nowhere.
TEST(ShippedHelp, EveryPageExistsInBothLanguagesAndItsLinksResolve)
{
    // The shipped pages are read from the source tree, whose path comes from the environment.
    const QString source = qEnvironmentVariable("QUARZEL_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty()) << "QUARZEL_SOURCE_DIR is not set";
    const QStringList pages = {QStringLiteral("inhalt"),   QStringLiteral("einstellungen"),
                               QStringLiteral("profiles"), QStringLiteral("daten"),
                               QStringLiteral("sql"),      QStringLiteral("benutzerverwaltung")};
    // The capture stops at a quote or '#', so anchors are cut off and a link made only of an
    // anchor does not match at all.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)"));
    for (const char *lang : {"Deutsch", "English"}) {
        const QDir dir(source + QStringLiteral("/share/help/") + QLatin1String(lang));
        for (const QString &page : pages) {
            SCOPED_TRACE((QLatin1String(lang) + QLatin1Char('/') + page).toStdString());
            QFile f(dir.filePath(page + QStringLiteral(".html")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QTextDocument doc;
            doc.setHtml(html);
            // More than 600 characters of plain text are required, so a stub page fails.
            EXPECT_GT(doc.toPlainText().size(), 600) << "a real page explains something";
            QStringList targets;
            for (auto it = href.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // Targets with a colon are web or mail addresses and are not checked as files.
                if (target.contains(QLatin1Char(':')))
                    continue; // web and mail addresses
                EXPECT_TRUE(dir.exists(target)) << target.toStdString();
                targets << target;
            }
            if (page == QLatin1String("inhalt")) {
                // The contents page must link every other page, so each is reachable from it.
                for (const QString &other : pages.mid(1))
                    EXPECT_TRUE(targets.contains(other + QStringLiteral(".html"))) << other.toStdString();
            }
        }
    }
}
