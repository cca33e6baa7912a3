// Start-up sequence, language choice at first start, exit command, and the
// main window's first layout.
#include "mainwindow/ShellFixture.h"

#include "helpinfo/TFHelpContent.h"
#include "shell/TFArbeite.h"
#include "shell/TFLan.h"
#include "shell/TPanel.h"
#include "shell/WindowRegistry.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMovie>
#include <QPushButton>
#include <QToolButton>

namespace {

// Answers the language choice by pressing one of its buttons.
std::function<int(QObject *)> press(const char *button)
{
    // The form handed over is the modal being shown; if it is not the language choice, the test
    // fails and 0 is returned, the same outcome as closing the dialog without a button.
    return [button](QObject *form) {
        auto *lan = qobject_cast<TFLan *>(form);
        EXPECT_NE(lan, nullptr);
        if (!lan)
            return 0;
        // Clicking the named button is what sets the dialog's result, so the returned value is the
        // outcome of that button and not a fixed number.
        lan->findChild<QPushButton *>(QLatin1String(button))->click();
        return lan->result();
    };
}

} // namespace

TEST(Startup, FirstStartAsksForTheLanguageBeforeAnythingElse)
{
    ShellTest t;
    // The answer is queued before start-up because the language choice is shown during
    // StartAndShow and is answered from this queue.
    t.prompts.answerModal(press("B_Englisch"));
    TFMain &main = t.StartAndShow();

    // The language comes first; only then the profile window of the start-up
    // connection (no standard profile on a first start).
    ASSERT_EQ(t.prompts.asked().size(), 2);
    EXPECT_EQ(t.prompts.asked()[0].kind, QStringLiteral("modal"));
    EXPECT_EQ(t.prompts.asked()[0].title, QStringLiteral("TFLan"));
    EXPECT_EQ(t.prompts.asked()[1].title, QStringLiteral("TFProfile"));
    // Only an actual choice writes the language; the next test shows that closing the dialog
    // leaves no LAN key at all.
    EXPECT_TRUE(t.SettingsText().contains(QStringLiteral("LAN=English")));

    // The language just chosen is applied to every caption and hint.
    EXPECT_EQ(Child<TPanel>(main, "P_TabStrukt")->Caption(), QStringLiteral("Not connected to a server!"));
    EXPECT_EQ(Child<QAction>(main, "Inhalt1")->text(), QStringLiteral("Contents"));
    EXPECT_EQ(Child<QAction>(main, "Inhalt1")->toolTip(), QStringLiteral("Contents"));
    EXPECT_EQ(Child<QAction>(main, "Inhalt1")->statusTip(),
              QStringLiteral("Shows the table of contents of the help."));
    EXPECT_EQ(Child<QToolButton>(main, "TaskButton10")->toolTip(), QStringLiteral("Help"));
    // The title is the one text the language does not change; the text sweep's allow list also
    // keeps it the same in both languages.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Quarzel 4.1")); // the main window keeps its title
    // The profile window closed without OK ends the program.
    EXPECT_TRUE(main.Terminated());
}

TEST(Startup, ClosingTheLanguageChoiceWritesNothingAndAppliesDeutsch)
{
    ShellTest t;
    // Returning 0 counts as the dialog closed without pressing a language button.
    t.prompts.answerModal([](QObject *) { return 0; }); // closed by the title bar
    TFMain &main = t.StartAndShow();

    ASSERT_EQ(t.prompts.asked().size(), 2); // the language choice, then the profile window
    EXPECT_EQ(t.prompts.asked()[0].title, QStringLiteral("TFLan"));
    // Checks for the substring anywhere in the settings text, so no key or value containing LAN
    // may have been written.
    EXPECT_FALSE(t.SettingsText().contains(QStringLiteral("LAN")));
    EXPECT_EQ(Child<TPanel>(main, "P_TabStrukt")->Caption(),
              QStringLiteral("Keine Verbindung zu einem Server!"));
    EXPECT_EQ(Child<QAction>(main, "M_Beenden")->text(), QStringLiteral("Beenden"));
}

TEST(Startup, AStoredLanguageIsAppliedWithoutAsking)
{
    ShellTest t;
    // Lower-case section and key names are still found here, where the other tests write capitals.
    // stdprof=nobody avoids the profile window, so start-up asks nothing.
    t.WriteSettings("[allgemein]\nlan=English\nstdprof=nobody\n");
    TFMain &main = t.StartAndShow();
    EXPECT_TRUE(t.prompts.asked().isEmpty());
    EXPECT_EQ(Child<QAction>(main, "M_Beenden")->text(), QStringLiteral("Exit"));
}

TEST(Startup, SettingsSwitchPanelsButtonBarMenuLookAndQuickHelp)
{
    struct Case
    {
        const char *what;
        QByteArray settings;
        bool monitor, query, buttons, flatMenus, quickHelp;
    };
    // With only LAN set, the monitor, query panel, button bar and flat menus are on and quick help
    // is off. Zeros switch each one off, and HELPCONTENT=1 turns quick help on.
    const Case cases[] = {
        {"defaults", "[ALLGEMEIN]\nLAN=Deutsch\n", true, true, true, true, false},
        {"everything off", "[ALLGEMEIN]\nLAN=Deutsch\nSHOWBUTTONS=0\nXPLOOK=0\n[VIEW]\nSUMMARY=0\nQUERY=0\n",
         false, false, false, false, false},
        {"quick help at start", "[ALLGEMEIN]\nLAN=Deutsch\nHELPCONTENT=1\n[VIEW]\nQUERY=0\n", true, false,
         true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh shell for each row, so one row's settings file and windows cannot leak into the
        // next.
        ShellTest t;
        t.WriteSettings(c.settings);
        TFMain &main = t.StartAndShow();
        EXPECT_EQ(Child<QWidget>(main, "P_Monitor")->isVisible(), c.monitor);
        EXPECT_EQ(Child<QWidget>(main, "P_Query")->isVisible(), c.query);
        EXPECT_EQ(Child<QWidget>(main, "P_Buttons")->isVisible(), c.buttons);
        // The flat menu look is detected by this colour in the main window's style sheet; XPLOOK=0
        // leaves it out.
        EXPECT_EQ(main.styleSheet().contains(QStringLiteral("rgb(249,248,247)")), c.flatMenus);
        EXPECT_EQ(t.Shell().Windows().Find<TFHelpContent>()->isVisible(), c.quickHelp);
    }
}

TEST(Startup, MarkupSettingsAreHeldFromTheFile)
{
    ShellTest t;
    // clRed is read as 0x0000FF, with red in the lowest byte, while a $-prefixed hex value is
    // taken as it stands, 0x00563412.
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nUSEMARKUP=0\nMARKCOLOR1=clRed\nMARKCOLOR2=$00563412\n");
    TFMain &main = t.StartAndShow();
    EXPECT_FALSE(main.Markup().use);
    EXPECT_EQ(main.Markup().color1, 0x0000FFu);
    EXPECT_EQ(main.Markup().color2, 0x00563412u);
}

TEST(Startup, FeatureStepsRunInTheirPlaceOfTheSequence)
{
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nSTDPROF=nobody\n"); // no profile window at the end
    TFMain &main = t.Start();
    QStringList ran;
    main.AddStartupStep(StartupStep::StartConnection, [&] { ran << QStringLiteral("connect"); });
    main.AddStartupStep(StartupStep::Profiles, [&] {
        ran << QStringLiteral("profiles");
        // the language has not been chosen yet
        EXPECT_TRUE(t.prompts.asked().isEmpty());
    });
    t.prompts.answerModal(press("B_Deutsch"));
    main.show();
    // The profiles step runs before the connection step and before the language is asked for.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("profiles"), QStringLiteral("connect")}));
}

TEST(Startup, WindowsAreCreatedOnceInTheFixedOrder)
{
    ShellTest t;
    TFMain &main = t.Start();
    // All() lists the registered windows in creation order, with the main window first.
    const std::vector<QWidget *> all = t.Shell().Windows().All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), &main);
    // The windows built so far, in their places of the fixed creation order.
    const std::vector<QString> expected = {
        "TFMain",         "TFAuswahl",     "TFFilter",       "TFSearch",
        "TFLog",          "TFNeuesObjekt", "TFProfile",      "TFObjektLoeschen",
        "TFOptionen",     "TFSpalte",      "TFObjektLeeren", "TFDaten",
        "TFSQL",          "TFInfo",        "TFHilfe",        "TFNeueTabelle",
        "TFArbeite",      "TFHelpContent", "TFFeldSuche",    "TFDruckStrukt",
        "TFSecureDelete", "TFProzesse",    "TFBenutzer",     "TFLan",
        "TFPasswort",     "TFSelectProf",
        "TFQueryBuilder", // after the windows of the fixed order
    };
    // 27 windows; adding or dropping one breaks this count before any class name is compared.
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(QString::fromLatin1(all[i]->metaObject()->className()), expected[i]);
        EXPECT_TRUE(all[i]->isWindow());
        // Nothing is shown yet, because only Start was called and not show.
        EXPECT_FALSE(all[i]->isVisible());
    }
    EXPECT_EQ(main.size(), QSize(776, 582));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Quarzel 4.1"));
}

TEST(Startup, ControlsAreFoundByTheirNameAsTheyAreNow)
{
    ShellTest t;
    TFMain &main = t.Start();
    const MainFrame &frame = main;
    QAction *summary = frame.Control<QAction>("M_Summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(frame.Control<QAction>("M_Summary"), summary);
    // Renamed: the old name finds nothing, the new one the control.
    summary->setObjectName(QStringLiteral("M_Renamed"));
    // The lookup goes by the control's current object name, so the old name throws
    // std::logic_error instead of returning the renamed action.
    EXPECT_THROW(frame.Control<QAction>("M_Summary"), std::logic_error);
    EXPECT_EQ(frame.Control<QAction>("M_Renamed"), summary);
    // Replaced by another control of the name.
    delete summary;
    auto *replacement = new QAction(&main);
    replacement->setObjectName(QStringLiteral("M_Renamed"));
    // After the old action is deleted, a new action with the same name under the main window is
    // found, so no stale pointer is handed back.
    EXPECT_EQ(frame.Control<QAction>("M_Renamed"), replacement);
}

TEST(Startup, WorkingWindowRunsItsAnimationOnlyWhileShown)
{
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\n");
    TFMain &main = t.Start();
    TFArbeite *working = main.Working();
    ASSERT_NE(working, nullptr);
    // The clip is copied into the program directory from QUARZEL_SOURCE_DIR so that start-up step
    // 1 can load it.
    ASSERT_TRUE(
        QFile::copy(QString::fromLocal8Bit(qgetenv("QUARZEL_SOURCE_DIR")) + QStringLiteral("/share/ani.gif"),
                    t.Context().paths.ProgramFile(QStringLiteral("ani.gif"))));
    main.show(); // start-up step 1 sets the clip
    ASSERT_NE(working->Movie(), nullptr);
    {
        // While the scope lives, the working window is visible and its clip runs; leaving the
        // scope hides it and stops the clip.
        WorkingWindowScope scope(working);
        EXPECT_TRUE(working->isVisible());
        EXPECT_EQ(working->Movie()->state(), QMovie::Running);
    }
    EXPECT_FALSE(working->isVisible());
    // Only Running is ruled out, so either a paused or a stopped clip passes.
    EXPECT_NE(working->Movie()->state(), QMovie::Running);
}

TEST(Exit, TheExitCommandAsksWhenSecureEndSaysSo)
{
    struct Case
    {
        const char *what;
        QByteArray settings;
        Prompts::Button answer;
        bool asks, ends;
    };
    // A missing SECUREEND asks just as SECUREEND=1 does. STDPROF=- avoids the profile window, so
    // the exit question is the only prompt.
    const Case cases[] = {
        {"SECUREEND missing, No", "[ALLGEMEIN]\nLAN=English\nSTDPROF=-\n", Prompts::Button::No, true, false},
        {"SECUREEND missing, Yes", "[ALLGEMEIN]\nLAN=English\nSTDPROF=-\n", Prompts::Button::Yes, true, true},
        {"SECUREEND=1, No", "[ALLGEMEIN]\nLAN=English\nSTDPROF=-\nSECUREEND=1\n", Prompts::Button::No, true,
         false},
        {"SECUREEND=0", "[ALLGEMEIN]\nLAN=English\nSTDPROF=-\nSECUREEND=0\n", Prompts::Button::No, false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShellTest t;
        t.WriteSettings(c.settings);
        TFMain &main = t.StartAndShow();
        // Prompts from start-up are dropped so that only the exit command's question is counted.
        t.prompts.clear();
        // An answer is queued only when a question is expected; with SECUREEND=0, any question
        // would show up in asked() and fail the check.
        if (c.asks)
            t.prompts.answerMessage(c.answer);
        Child<QAction>(main, "M_Beenden")->trigger();
        if (c.asks) {
            ASSERT_EQ(t.prompts.asked().size(), 1);
            EXPECT_EQ(t.prompts.asked().first().text, QStringLiteral("Do you really want to quit Quarzel?"));
            EXPECT_EQ(t.prompts.asked().first().title, QString());
        } else {
            EXPECT_TRUE(t.prompts.asked().isEmpty());
        }
        EXPECT_EQ(main.Terminated(), c.ends);
        // Ending hides the main window, while answering No keeps it visible and running.
        EXPECT_EQ(main.isVisible(), !c.ends);
    }
}

TEST(Exit, ClosingTheMainWindowEndsWithoutAsking)
{
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=-\nSECUREEND=1\n");
    TFMain &main = t.StartAndShow();
    // Closing the window never asks, even with SECUREEND=1 set.
    main.close();
    EXPECT_TRUE(t.prompts.asked().isEmpty());
    EXPECT_TRUE(main.Terminated());
}

TEST(Exit, HidingTheMainWindowAtTheEndClosesTheConnection)
{
    // Without a reachable test server, this test is skipped.
    REQUIRE_TEST_SERVER();
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\n");
    TFMain &main = t.StartAndShow();
    TMySQLServer &server = main.MainServer();
    server.SetHost(testServer().host);
    server.SetPort(testServer().port);
    server.SetUserName(testServer().user);
    server.SetPassword(testServer().password);
    bool shutdownRan = false;
    // Shutdown steps run while the connection is still open; the step checks this itself.
    main.AddShutdownStep([&] {
        shutdownRan = true;
        EXPECT_TRUE(server.Connected()); // record sets close before the connection
    });
    server.Open();
    ASSERT_TRUE(server.Connected());
    // Hiding the main window runs the shutdown steps and then closes the server connection.
    main.hide();
    EXPECT_TRUE(shutdownRan);
    EXPECT_FALSE(server.Connected());
}
