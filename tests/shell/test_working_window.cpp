// The working window while a statement runs: it shows after a moment, is
// modal, offers Cancel, and a cancelled statement ends without an error box.

#include "access/ServerFixture.h"
#include "access/TMySQLDataset.h"
#include "core/AppContext.h"
#include "dataset/Guarded.h"
#include "shell/TFArbeite.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Needs the test server. It builds a context in a temporary directory, the working window, and a
// waiter that finds that window and is installed as the waiting hook, keeping the previous hook
// for TearDown. The ScriptedPrompts member installs itself on construction, so any error box is
// recorded rather than shown.
class WorkingWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        ASSERT_TRUE(dir.isValid());
        ctx = std::make_unique<AppContext>(ProgramPaths::InDirectory(dir.path()));
        window = std::make_unique<TFArbeite>(*ctx);
        waiter = std::make_unique<WorkingWindowWaiter>([this] { return window.get(); });
        previous = installWaitingHook(waiter.get());
        // One connection is opened per test and the dataset runs its statements on it.
        configureForTestServer(server);
        server.Open();
        ds.SetServer(&server);
    }
    void TearDown() override { installWaitingHook(previous); }

    QTemporaryDir dir;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TFArbeite> window;
    std::unique_ptr<WorkingWindowWaiter> waiter;
    WaitingHook *previous = nullptr;
    TMySQLServer server;
    TMySQLDataset ds;
    ScriptedPrompts prompts;
};

} // namespace

TEST_F(WorkingWindowTest, CancelStopsTheStatementWithoutAnErrorBoxAndTheConnectionStillWorks)
{
    auto *cancel = window->findChild<QPushButton *>(QStringLiteral("B_Abbrechen"));
    ASSERT_NE(cancel, nullptr);
    // Before any statement runs, the Cancel button is hidden.
    EXPECT_FALSE(cancel->isVisibleTo(window.get()));

    // The user: waits for the window with its Cancel button, then presses it.
    bool sawModal = false, pressed = false;
    // The simulated user checks every 20 ms. It clicks Cancel only once the window and its button
    // are visible, and it notes whether the window was the active modal widget at that moment. The
    // pressed flag prevents a second click.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (pressed || !window->isVisible() || !cancel->isVisible())
            return;
        sawModal = QApplication::activeModalWidget() == window.get();
        pressed = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    user.start(20);

    ds.SetSQL(QStringLiteral("SELECT SLEEP(10)"));
    // SLEEP(10) keeps the statement running long enough for the window to appear. Run is expected
    // to fail because the cancelled Open never finishes, and the empty message log shows that the
    // cancel raised no error box.
    EXPECT_FALSE(Guarded::Run([&] { ds.Open(); }));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(sawModal);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
    EXPECT_FALSE(ds.Active());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(cancel->isVisibleTo(window.get()));

    // The timer stops before the next statement so no click can land on it; the same connection
    // then runs a query, which shows the cancel left it usable.
    user.stop();
    ds.SetSQL(QStringLiteral("SELECT 'usable'"));
    ASSERT_TRUE(Guarded::Run([&] { ds.Open(); }));
    EXPECT_EQ(ds.Fields(0)->AsString(), "usable");
}

TEST_F(WorkingWindowTest, AWindowShownByTheCallerStaysAndAQuickStatementShowsNone)
{
    // Every 5 ms the watcher counts the ticks on which the window is visible; a quick SELECT 1
    // must never reach a visible tick.
    int shownDuring = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { shownDuring += window->isVisible() ? 1 : 0; });
    watch.start(5);
    ds.SetSQL(QStringLiteral("SELECT 1"));
    ds.Open();
    ds.Close();
    EXPECT_EQ(shownDuring, 0);
    EXPECT_FALSE(window->isVisible());

    {
        // While this scope lives, the window is visible after a 0.4 s statement finishes, and it
        // hides once the scope ends.
        WorkingWindowScope scope(window.get());
        ds.SetSQL(QStringLiteral("SELECT SLEEP(0.4)"));
        ds.Open();
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_FALSE(window->isVisible());
    // SLEEP returns 0 when it runs to the end uninterrupted, so "0" shows this statement was not
    // cancelled.
    EXPECT_EQ(ds.Fields(0)->AsString(), "0");
}
