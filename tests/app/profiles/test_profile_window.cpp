// The profile window, the login prompt and the saved passwords of profiles.
#include "app/profiles/test_profile_support.h"

#include "app/profiles/ProfilePasswords.h"
#include "app/profiles/TFPasswort.h"
#include "app/profiles/TFProfile.h"
#include "app/profiles/TFSelectProf.h"
#include "helpinfo/TFHilfe.h"
#include "support/TypeText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A shell without a connection at start, with two profiles, and its profile window.
struct WindowTest
{
    WindowTest()
    {
        // German is chosen so that later messages can be compared with their German wording. The
        // standard profile "nobody" matches neither row, so no profile is connected at start.
        t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
        // Each row after the schema line holds name, server, user, clear password, port, database
        // and two J/N flags. The first flag drives DB_kompress and the second drives DB_loginpw.
        // For example, "one,h1,u1,,3306,db1,J,N" has no clear password, compression ticked and
        // DB_loginpw clear.
        t.WriteProfiles(kProfileSchema + "\r\none,h1,u1,,3306,db1,J,N\r\ntwo,h2,u2,,3307,,N,J\r\n");
        t.StartAndShow();
        // The profile window is created by the shell at start and looked up by type. Tests assert
        // on it before use, because the lookup may give null.
        window = t.Shell().Windows().Find<TFProfile>();
        // The dataset's row order is the file's row order, so row 0 is "one" and row 1 is "two".
        table = &t.Profiles().T_Profile();
    }
    // The shell owns the window and the dataset, so both pointers below stay valid only while this
    // member lives.
    ProfileShell t;
    TFProfile *window = nullptr;
    TAsciiDataset *table = nullptr;
};

} // namespace

TEST(ProfileWindow, ViewAndEditPanelsShowTheCurrentProfile)
{
    WindowTest w;
    ASSERT_NE(w.window, nullptr);
    // FormShow fills the view labels from the current row, which is row 0 ("one"), and starts on
    // the view panel.
    w.window->FormShow();
    EXPECT_FALSE(w.window->EditPanelShown());
    EXPECT_EQ(Child<QLabel>(*w.window, "L_Name")->text(), QStringLiteral("one"));
    EXPECT_EQ(Child<QLabel>(*w.window, "L_Port")->text(), QStringLiteral("3306"));
    EXPECT_EQ(Child<QLabel>(*w.window, "L_DB")->text(), QStringLiteral("db1"));
    // With the clear-password field empty, the label shows "<>" rather than a password.
    EXPECT_EQ(Child<QLabel>(*w.window, "L_PW")->text(), QStringLiteral("<>"));

    // B_Bearbeiten is a checkable toggle: this first click shows the edit panel and leaves the
    // button checked.
    Click(*w.window, "B_Bearbeiten");
    EXPECT_TRUE(w.window->EditPanelShown());
    EXPECT_TRUE(Child<QPushButton>(*w.window, "B_Bearbeiten")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*w.window, "DB_kompress")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*w.window, "DB_loginpw")->isChecked());
    // Moving the dataset's cursor alone refreshes the edit fields and both boxes, so the widgets
    // follow the table without any click in the window.
    w.table->GotoRow(1);
    EXPECT_EQ(Child<QLineEdit>(*w.window, "E_Profil")->text(), QStringLiteral("two"));
    EXPECT_FALSE(Child<QCheckBox>(*w.window, "DB_kompress")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*w.window, "DB_loginpw")->isChecked());

    // Ticking stores "J", clearing stores "N".
    Child<QCheckBox>(*w.window, "DB_kompress")->click();
    // Row "two" held N,J. After both clicks it holds J,N, which is the line the file must contain
    // once OK has posted.
    Child<QCheckBox>(*w.window, "DB_loginpw")->click();
    // OK posts the row, writes the profile file and accepts the dialog.
    Click(*w.window, "B_OK");
    EXPECT_EQ(w.window->result(), QDialog::Accepted);
    EXPECT_TRUE(w.t.ProfileFile().contains("two,h2,u2,,3307,,J,N\r\n"));

    // A second click on the toggle hides the edit panel. The click after it shows the panel again,
    // so that FormShow's reset to the view panel can be seen.
    Click(*w.window, "B_Bearbeiten");
    EXPECT_FALSE(w.window->EditPanelShown());
    Click(*w.window, "B_Bearbeiten");
    w.window->FormShow(); // showing again starts with the view panel
    EXPECT_FALSE(w.window->EditPanelShown());
    EXPECT_FALSE(Child<QPushButton>(*w.window, "B_Bearbeiten")->isChecked());
}

TEST(ProfileWindow, NewProfileTakesTheDefaultsAndAPortThatIsNoNumberCannotBePosted)
{
    WindowTest w;
    // B_Neu puts the dataset into insert state and fills the defaults: port 3306, compression
    // ticked, DB_loginpw clear.
    Click(*w.window, "B_Neu");
    EXPECT_TRUE(w.window->EditPanelShown());
    EXPECT_EQ(w.table->State(), dsInsert);
    EXPECT_EQ(Child<QLineEdit>(*w.window, "E_Port")->text(), QStringLiteral("3306"));
    EXPECT_TRUE(Child<QCheckBox>(*w.window, "DB_kompress")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*w.window, "DB_loginpw")->isChecked());
    typeText(Child<QLineEdit>(*w.window, "E_Profil"), QStringLiteral("three"));
    // The refusal comes in the user's language; the input stays for correcting.
    typeText(Child<QLineEdit>(*w.window, "E_Port"), QStringLiteral("80x"));
    EXPECT_EQ(w.t.prompts.messages(), QStringList{QStringLiteral("'80x' ist keine gültige ganze Zahl.")});
    EXPECT_EQ(Child<QLineEdit>(*w.window, "E_Port")->text(), QStringLiteral("80x"));
    // Focus goes back to the refused field.
    EXPECT_EQ(w.window->focusWidget(), Child<QLineEdit>(*w.window, "E_Port"));
    Click(*w.window, "B_OK"); // refused again: the window stays
    EXPECT_NE(w.window->result(), QDialog::Accepted);
    // Each refusal adds one message: one from typing and one from OK.
    EXPECT_EQ(w.t.prompts.messages().size(), 2);
    // A refused post writes nothing, so the new name is absent from the file.
    EXPECT_FALSE(w.t.ProfileFile().contains("three"));
    typeText(Child<QLineEdit>(*w.window, "E_Port"), QStringLiteral("3307"));
    Click(*w.window, "B_OK");
    EXPECT_EQ(w.window->result(), QDialog::Accepted);
    // The new row is appended at the end, with server, user, password and database empty and the
    // two default flags J,N.
    EXPECT_TRUE(w.t.ProfileFile().endsWith("three,,,,3307,,J,N\r\n"));
    // Profiles appear in the connect menu as P_1, P_2, ... by row, so the third row "three"
    // becomes P_3.
    EXPECT_EQ(w.t.Shell().Main().findChild<QAction *>(QStringLiteral("P_3"))->text(),
              QStringLiteral("three"));
}

TEST(ProfileWindow, DeleteAsks9110AndOnlyYesDeletes)
{
    WindowTest w;
    // The prompt stub answers the next message box with No. The confirmation shown is text 9110
    // and the row count stays 2.
    w.t.prompts.answerMessage(Prompts::Button::No);
    Click(*w.window, "B_Loeschen");
    EXPECT_EQ(w.t.prompts.messages(), QStringList{w.t.Text(9110)});
    EXPECT_EQ(w.table->RowCount(), 2);

    // With Yes, the current row (row 0, "one") is deleted and the file is rewritten holding only
    // the schema line and "two".
    w.t.prompts.answerMessage(Prompts::Button::Yes);
    Click(*w.window, "B_Loeschen");
    EXPECT_EQ(w.table->RowCount(), 1);
    EXPECT_EQ(w.t.ProfileFile(), kProfileSchema + "\r\ntwo,h2,u2,,3307,,N,J\r\n");
}

TEST(ProfileWindow, ClosingWithoutOkDropsThePendingEditAndTheTypedPassword)
{
    WindowTest w;
    // The callback runs while the window is shown modally from the M_Profile menu. It edits server
    // and password and returns 0, which equals QDialog::Rejected, so the window closes without OK.
    w.t.prompts.answerModal([&](QObject *) {
        Click(*w.window, "B_Bearbeiten");
        typeText(Child<QLineEdit>(*w.window, "E_Server"), QStringLiteral("elsewhere"));
        typeText(Child<QLineEdit>(*w.window, "E_PW"), QStringLiteral("typed-secret"));
        return 0;
    });
    Child<QAction>(w.t.Shell().Main(), "M_Profile")->trigger();
    // Closing cancels the pending edit: the dataset is back in browse state and the server is
    // still h1. The typed password is neither stored nor left in the field for the next showing.
    EXPECT_EQ(w.table->State(), dsBrowse);
    EXPECT_EQ(w.table->FieldByName(ProfileTable::Server)->AsString(), QStringLiteral("h1"));
    EXPECT_TRUE(w.t.keyring.Entries().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(*w.window, "E_PW")->text().isEmpty());
    EXPECT_FALSE(w.t.ProfileFile().contains("elsewhere"));
}

TEST(ProfilePasswords, RenamingAndDeletingAProfileMoveAndForgetItsPassword)
{
    WindowTest w;
    Click(*w.window, "B_Bearbeiten");
    // A password typed in E_PW goes to the keyring at OK, never to the file. Its key joins name,
    // server, port and user with "|", e.g. "one|h1|3306|u1".
    typeText(Child<QLineEdit>(*w.window, "E_PW"), QStringLiteral("pw-one"));
    Click(*w.window, "B_OK");
    EXPECT_EQ(w.t.keyring.Entries(),
              (QHash<QString, QString>{{QStringLiteral("one|h1|3306|u1"), QStringLiteral("pw-one")}}));
    EXPECT_FALSE(w.t.ProfileFile().contains("pw-one"));

    // The edit panel stays up after OK, so the fields can be changed again directly. Renaming
    // moves the entry: the old key is removed and "uno|h1|3306|u1" keeps "pw-one".
    typeText(Child<QLineEdit>(*w.window, "E_Profil"), QStringLiteral("uno"));
    Click(*w.window, "B_OK");
    EXPECT_EQ(w.t.keyring.Entries(),
              (QHash<QString, QString>{{QStringLiteral("uno|h1|3306|u1"), QStringLiteral("pw-one")}}));

    // Another account under the same name: the password follows.
    typeText(Child<QLineEdit>(*w.window, "E_User"), QStringLiteral("u|x"));
    Click(*w.window, "B_OK");
    // A "|" inside a field is escaped as "\|" in the key, so "u|x" becomes "u\|x" and the four
    // fields stay separable.
    EXPECT_EQ(w.t.keyring.Entries(),
              (QHash<QString, QString>{{QStringLiteral("uno|h1|3306|u\\|x"), QStringLiteral("pw-one")}}));
    // Restoring the user moves the entry back to "uno|h1|3306|u1".
    typeText(Child<QLineEdit>(*w.window, "E_User"), QStringLiteral("u1"));
    Click(*w.window, "B_OK");

    // Renamed and given a new password in one edit.
    typeText(Child<QLineEdit>(*w.window, "E_Profil"), QStringLiteral("eins"));
    typeText(Child<QLineEdit>(*w.window, "E_PW"), QStringLiteral("pw-eins"));
    Click(*w.window, "B_OK");
    // A rename with a new password leaves exactly one entry: the new key with the new value.
    EXPECT_EQ(w.t.keyring.Entries(),
              (QHash<QString, QString>{{QStringLiteral("eins|h1|3306|u1"), QStringLiteral("pw-eins")}}));

    w.t.prompts.answerMessage(Prompts::Button::Yes);
    Click(*w.window, "B_Loeschen");
    // Deleting the profile also removes its keyring entry.
    EXPECT_TRUE(w.t.keyring.Entries().isEmpty());
}

TEST(ProfilePasswords, LookupOrder)
{
    MemoryKeyring store;
    // installKeyring swaps the process-wide keyring and returns the previous one, which is put
    // back at the end. Only EXPECTs are used in between, so the restore always runs.
    Keyring *previous = installKeyring(&store);
    ProfileRecord p;
    p.name = QString::fromLatin1(ProfilePasswords::SandboxProfile);
    p.server = QStringLiteral("127.0.0.1");
    // The variable is unset before construction, because a ProfilePasswords object reads it when
    // it is built.
    qunsetenv(ProfilePasswords::SandboxPasswordVariable);
    {
        ProfilePasswords withoutSandbox;
        // An empty string means "known to have no saved password". std::nullopt means "unknown",
        // and the caller then has to ask.
        EXPECT_EQ(withoutSandbox.Lookup(p), QString()); // keyring answers, nothing saved
        store.SetAvailable(false);
        EXPECT_EQ(withoutSandbox.Lookup(p), std::nullopt); // nobody knows: ask
    }

    qputenv(ProfilePasswords::SandboxPasswordVariable, "from-run-script");
    ProfilePasswords passwords;
    // Construction reads the variable and removes it from the environment.
    EXPECT_FALSE(qEnvironmentVariableIsSet(ProfilePasswords::SandboxPasswordVariable)); // not passed on
    // The sandbox password answers only for a record whose name is exactly SandboxProfile and
    // whose server is 127.0.0.1.
    EXPECT_EQ(passwords.Lookup(p), QStringLiteral("from-run-script"));
    ProfileRecord other = p;
    other.name = QStringLiteral("sandbox"); // only the profile of exactly that name
    EXPECT_EQ(passwords.Lookup(other), std::nullopt);
    other = p;
    other.server = QStringLiteral("db.example.org"); // and only towards this machine
    EXPECT_EQ(passwords.Lookup(other), std::nullopt);

    // A clear password in the record wins over the sandbox variable.
    p.clearPassword = QStringLiteral("clear");
    EXPECT_EQ(passwords.Lookup(p), QStringLiteral("clear"));
    store.SetAvailable(true);
    // An entry in an available keyring under the record's key wins over the clear password.
    store.Write(ProfileKey::Of(p).Text(), QStringLiteral("kept"));
    EXPECT_EQ(passwords.Lookup(p), QStringLiteral("kept"));
    // With the keyring unavailable again, Save fails and returns false but keeps the password for
    // this run. Lookup then returns that password instead of the clear one.
    store.SetAvailable(false);
    EXPECT_FALSE(passwords.Save(ProfileKey::Of(p), QStringLiteral("typed"))); // memory only
    EXPECT_EQ(passwords.Lookup(p), QStringLiteral("typed"));
    installKeyring(previous);
}

TEST(LoginPrompt, AbbrechenEscapeAndTheTitleBarAllAbort)
{
    ProfileShell t;
    TFPasswort prompt(t.Context());
    // Prepare with a user name fills E_User. With no argument it empties both fields.
    prompt.Prepare(QStringLiteral("root"));
    EXPECT_EQ(prompt.E_User()->text(), QStringLiteral("root"));
    EXPECT_EQ(prompt.E_Passwort()->echoMode(), QLineEdit::Password);

    prompt.show();
    Child<QPushButton>(prompt, "B_Abort")->click();
    EXPECT_EQ(prompt.result(), QDialog::Rejected);

    // Closed by the title bar's button (a close event, as the window
    // manager sends) or by Escape: a cancel, whatever the fields hold.
    const std::function<void()> closers[] = {
        [&] { prompt.close(); },
        [&] { QTest::keyClick(&prompt, Qt::Key_Escape); },
    };
    for (const auto &closeIt : closers) {
        // The result is reset to -1 before each round, so a Rejected left over from the previous
        // close cannot satisfy the check. The typed password shows that field content does not
        // turn a close into an accept.
        prompt.E_Passwort()->setText(QStringLiteral("typed"));
        prompt.setResult(-1);
        prompt.show();
        closeIt();
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_EQ(prompt.result(), QDialog::Rejected);
    }
    // This reset makes sure the Accepted comes from this click.
    prompt.setResult(-1);
    prompt.show();
    Child<QPushButton>(prompt, "B_OK")->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);

    prompt.Prepare();
    EXPECT_TRUE(prompt.E_User()->text().isEmpty());
    EXPECT_TRUE(prompt.E_Passwort()->text().isEmpty());
}

TEST(ProfileWindows, CaptionsFollowTheLanguage)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\n");
    t.StartAndShow();
    WindowRegistry &windows = t.Shell().Windows();
    auto *profile = windows.Find<TFProfile>();
    auto *select = windows.Find<TFSelectProf>();
    auto *prompt = windows.Find<TFPasswort>();
    // All three windows exist from start, so the captions can be checked without opening them.
    ASSERT_TRUE(profile && select && prompt);
    EXPECT_EQ(profile->windowTitle(), QStringLiteral("Profiles"));
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Enter user name and password ..."));
    EXPECT_EQ(select->windowTitle(), QStringLiteral("Choose profile ..."));
    EXPECT_EQ(Child<QPushButton>(*profile, "B_OK")->text(), QStringLiteral("Connect"));
    EXPECT_EQ(Child<QCheckBox>(*profile, "DB_kompress")->text(), QStringLiteral("Use compression"));
    EXPECT_EQ(Child<QLabel>(*select, "Label1")->text(), QStringLiteral("Profile &name:"));
    EXPECT_NE(Child<QLabel>(*select, "Label1")->buddy(), nullptr); // so "&" marks the mnemonic
    // The server field's tooltip comes from its hint in the language file.
    EXPECT_FALSE(Child<QLineEdit>(*profile, "E_Server")->toolTip().isEmpty());
}

TEST(ProfilePasswords, ProfilesOfTheSameNameKeepTheirOwnPasswords)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    // Two profiles "db" for different servers, each with a clear password of an old file.
    t.WriteProfiles(kProfileSchema + "\r\ndb,h1,u,pw-one,3306,,J,N\r\ndb,h2,u,pw-two,3306,,J,N\r\n");
    // At start, clear passwords from the file are moved into the keyring. Each key includes the
    // server, so the two "db" profiles get separate entries, and the clear texts are removed from
    // the file.
    t.StartAndShow();
    EXPECT_EQ(t.keyring.Entries(),
              (QHash<QString, QString>{{QStringLiteral("db|h1|3306|u"), QStringLiteral("pw-one")},
                                       {QStringLiteral("db|h2|3306|u"), QStringLiteral("pw-two")}}));
    EXPECT_FALSE(t.ProfileFile().contains("pw-"));
    ProfilePasswords &passwords = t.Profiles().Passwords();
    TAsciiDataset &table = t.Profiles().T_Profile();
    // AtRow builds a record from a dataset row. Each record's lookup is resolved through its own
    // full key, not through the name alone.
    EXPECT_EQ(passwords.Lookup(ProfileRecord::AtRow(table, 0)), QStringLiteral("pw-one"));
    EXPECT_EQ(passwords.Lookup(ProfileRecord::AtRow(table, 1)), QStringLiteral("pw-two"));
}

TEST(ProfilePasswords, AClearPasswordIsNeverBlankedWhenTheEntryHoldsAnother)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    // The keyring already holds a different password under the key the file's row would get.
    t.keyring.Write(QStringLiteral("db|h1|3306|u"), QStringLiteral("other"));
    t.WriteProfiles(kProfileSchema + "\r\ndb,h1,u,pw-one,3306,,J,N\r\n");
    t.StartAndShow();
    // Neither value is lost: the entry keeps "other" and the clear text stays in the file.
    EXPECT_EQ(t.keyring.Entries().value(QStringLiteral("db|h1|3306|u")), QStringLiteral("other"));
    EXPECT_TRUE(t.ProfileFile().contains("db,h1,u,pw-one,3306"));
}

TEST(ProfileWindow, ALineUnderThePasswordSaysWhereItIsKept)
{
    ProfileShell t;
    // With no keyring from start, "old" keeps its clear password in the file.
    t.keyring.SetAvailable(false);
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\nold,h1,u,in-clear,3306,,J,N\r\nnew,h2,u,,3306,,J,N\r\n");
    TFMain &main = t.StartAndShow();
    auto *window = t.Shell().Windows().Find<TFProfile>();
    ASSERT_NE(window, nullptr);
    auto *remove = Child<QPushButton>(*window, "B_PWRemove");

    // The checks run inside the modal showing of the window, where the current row is row 0.
    t.prompts.answerModal([&](QObject *) {
        // The first profile: in clear text in the file, with the button to remove it.
        EXPECT_EQ(window->PasswordPlace(), t.Text(9313));
        EXPECT_FALSE(remove->isHidden());
        EXPECT_EQ(remove->text(), t.Text(9315));
        // B_PWRemove removes the clear text from the file. Without a keyring, the password is kept
        // only in memory.
        remove->click();
        EXPECT_FALSE(t.ProfileFile().contains("in-clear"));
        EXPECT_EQ(window->PasswordPlace(), t.Text(9312)); // this run only
        EXPECT_TRUE(remove->isHidden());
        // The second: nothing saved, and nothing could be beyond this run.
        t.Profiles().T_Profile().GotoRow(1);
        EXPECT_EQ(window->PasswordPlace(), t.Text(9317));
        // The place line is not refreshed when the keyring changes. Moving away and back to row 1
        // makes the window show it again.
        t.keyring.SetAvailable(true);
        t.Profiles().T_Profile().GotoRow(0);
        t.Profiles().T_Profile().GotoRow(1);
        EXPECT_EQ(window->PasswordPlace(), t.Text(9314));
        return 0;
    });
    Child<QAction>(main, "M_Profile")->trigger();
    // Each compared text id must have a text, so that none of the equality checks above can pass
    // on two empty strings.
    for (int id : {9312, 9313, 9314, 9315, 9317})
        EXPECT_FALSE(t.Text(id).isEmpty()) << id;
}

TEST(ProfileWindow, HelpFromTheModalWindowTakesInputBesideIt)
{
    WindowTest w;
    TFHilfe *help = w.t.Shell().Windows().Find<TFHilfe>();
    ASSERT_NE(help, nullptr);
    // The window is made application-modal, as it is when opened from the menu.
    w.window->setWindowModality(Qt::ApplicationModal);
    w.window->show();
    // Room beside the dialog on the small offscreen screen.
    w.window->move(0, 0);
    help->resize(200, 300);
    ASSERT_EQ(QApplication::activeModalWidget(), w.window);
    // BitBtn1 opens help from the modal dialog. Help becomes the active modal widget, so it takes
    // input, and it is placed beside the dialog without overlap.
    Child<QPushButton>(*w.window, "BitBtn1")->click();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), help); // on top of the dialog, not blocked by it
    EXPECT_FALSE(help->frameGeometry().intersects(w.window->frameGeometry()));
    // Closing help hands modality back to the dialog.
    Child<QPushButton>(*help, "B_Schliessen")->click();
    EXPECT_EQ(QApplication::activeModalWidget(), w.window);
    // The dialog is hidden and made non-modal again, so that the next showing of help comes from
    // the main window alone.
    w.window->hide();
    w.window->setWindowModality(Qt::NonModal);

    // From the main window it is the usual tool window again.
    Child<QAction>(w.t.Shell().Main(), "Inhalt1")->trigger();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowModality(), Qt::NonModal);
    help->hide();
}
