/*
 * Checks that CommandRegistry keeps a menu item and the button aliased to it disabled, with Run
 * refusing them, until a command is set for the item; then both run it, SetEnabled still applies,
 * and a thrown EDatabaseError becomes a message on the scripted prompts.
 */
#include "dataset/DatabaseError.h"
#include "shell/CommandRegistry.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(CommandRegistry, EntriesOfACommandNotBuiltStayDisabledUntilItComes)
{
    ScriptedPrompts prompts;
    CommandRegistry commands;
    QMenu menu;
    QAction *item = menu.addAction(QStringLiteral("Status"));
    QPushButton button;
    commands.Alias(&button, item);
    commands.SetEnabled(item, true);
    commands.SetEnabled(&button, true);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(button.isEnabled());
    // Has on the menu's own action follows its items: false while none has a command, true once
    // one does.
    EXPECT_FALSE(commands.Has(menu.menuAction()));
    EXPECT_FALSE(commands.Run(&button));

    int runs = 0;
    commands.Set(item, [&runs] { ++runs; });
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(commands.Has(menu.menuAction()));
    QTest::mouseClick(&button, Qt::LeftButton);
    item->trigger();
    // The click and the trigger each ran the command once.
    EXPECT_EQ(runs, 2);

    // The enabling rule still rules a built command.
    commands.SetEnabled(&button, false);
    EXPECT_FALSE(button.isEnabled());

    // A failing command reports and returns.
    commands.Set(item, [] { throw EDatabaseError(QStringLiteral("1045 - denied")); });
    commands.SetEnabled(&button, true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("1045 - denied")});
}
