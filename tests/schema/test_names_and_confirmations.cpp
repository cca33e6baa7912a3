// The name check and the shared dialogs of the schema commands.
#include "mainwindow/ShellFixture.h"

#include "core/IniFile.h"
#include "schema/NameCheck.h"
#include "schema/SchemaPrompts.h"
#include "schema/dialogs/SchemaDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

// With default settings the table decides each case: "naïve" is accepted because its letter is not
// forbidden, while "Ärger" and "Straße" are refused.
TEST(NameCheck, ForbiddenCharactersFollowTheSettings)
{
    ShellTest t;
    IniFile &s = t.Context().settings;
    struct Case
    {
        const char *name;
        bool valid;
    };
    const Case everyKeyOn[] = {
        {"", false},       {"Kunden_2024", true}, {"123", true},    {"my table", false},
        {"Straße", false}, {"a.b", false},        {"x{", false},    {"x}", false},
        {"a,b", false},    {"a`b", false},        {"Ärger", false}, {"naïve", true}, // not in the table
    };
    for (const Case &c : everyKeyOn)
        EXPECT_EQ(IsAValidName(s, QString::fromUtf8(c.name)), c.valid) << c.name;

    // With keys 1 and 35 off, the test expects blanks and "{" to be allowed while "}" and "." are
    // still refused.
    ASSERT_TRUE(s.WriteBool("CHECKNAMES", "1", false));
    ASSERT_TRUE(s.WriteBool("CHECKNAMES", "35", false));
    EXPECT_TRUE(IsAValidName(s, "my table"));
    EXPECT_TRUE(IsAValidName(s, "x{"));
    EXPECT_FALSE(IsAValidName(s, "x}"));
    EXPECT_FALSE(IsAValidName(s, "my.table"));
    for (int key = 1; key <= 38; ++key)
        ASSERT_TRUE(s.WriteBool("CHECKNAMES", QString::number(key), false));
    // The empty name stays invalid even with all 38 keys off.
    EXPECT_FALSE(IsAValidName(s, "")); // empty, whatever the settings
    EXPECT_TRUE(IsAValidName(s, "a.b {c}"));
}

TEST(SchemaPrompts, TheTypedConfirmationTakesOnlyTheExactWordInCapitals)
{
    ShellTest t;
    TFMain &main = t.Start();
    SchemaPrompts ask(main);
    const QString word = main.GetText(9091);
    // Each handler checks that the field starts empty, types the text key by key, presses OK, and
    // with thenCancel presses Abort when OK did not accept.
    auto typing = [&](const QString &text, bool thenCancel) {
        return [&t, text, thenCancel](QObject *form) {
            auto *d = static_cast<TFSecureDelete *>(form);
            EXPECT_TRUE(d->E_Secure()->text().isEmpty());
            QTest::keyClicks(d->E_Secure(), text);
            ::Click(*d, "B_OK");
            if (thenCancel && d->result() != QDialog::Accepted)
                ::Click(*d, "B_Abort");
            return d->result();
        };
    };
    // Typed in small letters: shown in capitals and accepted.
    t.prompts.answerModal(typing(word.toLower(), false));
    EXPECT_TRUE(ask.ConfirmDelete(SchemaPrompts::Confirmation::Typed, "Drop", "Really?", "t1"));
    // The dialog found after it closed shows the word in capitals, even though it was typed in
    // small letters.
    EXPECT_EQ(main.Windows().Find<TFSecureDelete>()->E_Secure()->text(), word);
    // A wrong word: text 9092, the dialog stays; cancelled then.
    t.prompts.answerModal(typing("NEIN", true));
    EXPECT_FALSE(ask.ConfirmDelete(SchemaPrompts::Confirmation::Typed, "Drop", "Really?", "t1"));
    EXPECT_EQ(t.prompts.messages(), QStringList{main.GetText(9092)});
    // Escape or closing is no.
    t.prompts.answerModal([](QObject *) { return int(QDialog::Rejected); });
    EXPECT_FALSE(ask.ConfirmDelete(SchemaPrompts::Confirmation::Plain, "Drop", "Really?", "t1"));
    // The plain dialog shows the object's name and uses the given title.
    auto *plain = main.Windows().Find<TFObjektLoeschen>();
    EXPECT_EQ(plain->L_Objektname()->text(), "t1");
    EXPECT_EQ(plain->windowTitle(), "Drop");
}

TEST(SchemaPrompts, ARenameProposesTheNameAndTheNextPromptStartsEmpty)
{
    ShellTest t;
    TFMain &main = t.Start();
    SchemaPrompts ask(main);
    QString name;
    t.prompts.answerModal([](QObject *form) {
        auto *d = static_cast<TFNeuesObjekt *>(form);
        EXPECT_EQ(d->E_Name()->text(), "old");
        d->E_Name()->setText("new");
        return int(QDialog::Accepted);
    });
    // The prompt starts with the proposed name, and the accepted text is written to name.
    EXPECT_TRUE(ask.AskName(QString("Rename"), QString("New name:"), QString("old"), name));
    EXPECT_EQ(name, "new");
    t.prompts.answerModal([](QObject *form) {
        auto *d = static_cast<TFNeuesObjekt *>(form);
        EXPECT_TRUE(d->E_Name()->text().isEmpty());
        EXPECT_EQ(d->windowTitle(), "New database");
        return int(QDialog::Rejected);
    });
    // A cancelled prompt leaves name unchanged; this prompt starts empty despite the earlier
    // "new".
    EXPECT_FALSE(ask.AskName(QString("New database"), std::nullopt, std::nullopt, name));
    EXPECT_EQ(name, "new");

    t.prompts.answerModal([](QObject *form) {
        static_cast<TFAuswahl *>(form)->Auswahl()->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    QString chosen;
    // Selecting row 1 and accepting returns "b".
    EXPECT_TRUE(ask.Choose("Target", {"a", "b"}, chosen));
    EXPECT_EQ(chosen, "b");
}
