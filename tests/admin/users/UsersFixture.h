#pragma once

// The users window on the connected main window: runs the privilege command
// with a scripted answer that works the window, and logs in as the accounts
// it makes. Accounts whose names start with "qzu" are dropped before and
// after each test.
#include "admin/AdminFixture.h"

#include "admin/users/TFBenutzer.h"
#include "admin/users/UserCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <functional>

class UsersTest : public AdminTest
{
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        DropTestAccounts();
    }
    void TearDown() override
    {
        if (other.Connected())
            DropTestAccounts();
        AdminTest::TearDown();
    }

    void DropTestAccounts()
    {
        QStringList drops;
        forEachRow(other, "SELECT User, Host, is_role FROM mysql.user WHERE User LIKE 'qzu%'",
                   [&](MYSQL_ROW row, unsigned, const unsigned long *) {
                       const QString user = "'" + other.EscapeString(QString::fromUtf8(row[0])) + "'";
                       drops << (QByteArray(row[2]) == "Y"
                                     ? "DROP ROLE " + user
                                     : "DROP USER " + user + "@'" +
                                           other.EscapeString(QString::fromUtf8(row[1])) + "'");
                   });
        execOrFail(other, drops);
    }

    // Runs the privilege command; body works the window, which then closes
    // with result (0: the close box, 1: "Schließen").
    void InWindow(const std::function<void(TFBenutzer &)> &body, int result = 0)
    {
        shell.prompts.answerModal([body, result](QObject *form) {
            auto *window = qobject_cast<TFBenutzer *>(form);
            EXPECT_NE(window, nullptr);
            if (window)
                body(*window);
            return result;
        });
        Run("M_Rechte");
    }

    UserCommands &Commands() { return *main->Feature<UserCommands>(); }

    // Answers the next password question with the two entries.
    void AnswerPassword(const QString &first, const QString &second)
    {
        shell.prompts.answerModal([first, second](QObject *form) {
            form->findChild<QLineEdit *>("E_Passwort")->setText(first);
            form->findChild<QLineEdit *>("E_Wiederholung")->setText(second);
            return 1;
        });
    }

    static void Check(QWidget &window, const char *name, bool on = true)
    {
        auto *box = Child<QCheckBox>(window, name);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled()) << name;
        box->setChecked(on);
    }
    static void Type(QWidget &window, const char *name, const QString &text)
    {
        QWidget *w = Child<QWidget>(window, name);
        ASSERT_NE(w, nullptr);
        if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setEditText(text);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(text);
    }
    // Selects the grid row whose cells are these texts (in the grid's order).
    static bool SelectRow(TFBenutzer &w, TFBenutzer::Tab tab, const QStringList &cells)
    {
        QTableWidget *grid = w.TabOf(tab).grid;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << grid->item(r, c)->text();
            if (row == cells) {
                grid->setCurrentCell(r, 0);
                return true;
            }
        }
        ADD_FAILURE() << "no row " << cells.join('|').toStdString();
        return false;
    }

    // A connection as another account; false when the login fails.
    static bool LogIn(TMySQLServer &s, const QString &user, const QString &password)
    {
        configureForTestServer(s);
        s.SetUserName(user);
        s.SetPassword(password);
        try {
            s.Open();
        } catch (const EDatabaseError &) {
            return false;
        }
        return s.Connected();
    }
    // Whether the server lets the connection run the statement.
    static bool Allowed(TMySQLServer &s, const QString &sql)
    {
        const QByteArray q = sql.toUtf8();
        if (s.Api().realQuery(s.Handle(), q.constData(), q.size()) != 0)
            return false;
        if (MYSQL_RES *r = s.Api().useResult(s.Handle())) {
            while (s.Api().fetchRow(r)) {
            }
            s.Api().freeResult(r);
        }
        return true;
    }
    QStringList Grants(const QString &account) { return allRows(other, "SHOW GRANTS FOR " + account); }
    // The statements the monitor logged, oldest first, without the "> ".
    QStringList Sent()
    {
        QStringList out;
        for (const QString &line : MonitorLines())
            if (line.startsWith("> "))
                out.prepend(line.mid(2));
        return out;
    }
};
