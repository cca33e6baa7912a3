#pragma once

#include <optional>

#include "admin/users/GrantTab.h"
#include "admin/users/UserGrants.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

struct AppContext;
class CommandContext;
namespace Ui {
class TFBenutzer;
}

// The users window: one tab per grant table (user, db, host, tables_priv,
// columns_priv), each a grid of the table's rows and controls for the
// current row. Between BeginSession and EndSession it holds record sets of
// its own on the main connection; a change is written either as a row of the
// grant table (servers whose grant tables are plain tables) or as account
// statements, as UserGrants::PathFor decides. Every statement goes to the
// SQL monitor with passwords masked. Failures are reported and leave the
// user's input in the controls.
class TFBenutzer : public QDialog
{
    Q_OBJECT

public:
    enum Tab { Users, Databases, Hosts, Tables, Columns };

    explicit TFBenutzer(AppContext &ctx, QWidget *parent = nullptr);
    ~TFBenutzer() override;

    Ui::TFBenutzer &Form() const { return *ui; }
    GrantTab &TabOf(Tab tab) { return *m_tabs[size_t(tab)]; }

    struct Session
    {
        UserGrants::ServerKind server;
        QString grantDatabase = QStringLiteral("mysql"); // where the grant tables are
    };
    // Opens the record sets and shows the first row of each tab.
    void BeginSession(CommandContext &main, const Session &session);
    // Closes the record sets (pending edits are dropped).
    void EndSession();

    int VersionClass() const { return m_versionClass; }
    UserGrants::Path WritePath() const { return m_path; }
    bool HasHostTable() const { return m_hostTable; }

    // What the buttons do (also reachable by clicking them).
    bool PostTab(Tab tab);
    void CancelTab(Tab tab);
    void AddRow(Tab tab);
    void DeleteRow(Tab tab);
    void SetPassword();
    void SortBy(Tab tab, int column);
    void FillCombos(Tab tab);
    // Selects a grid row as a click does (posting pending edits first).
    void SelectRow(Tab tab, int row);

protected:
    void done(int result) override;

private:
    void setUpTab(Tab tab);
    void openTab(Tab tab);
    void bindVersionControls();
    void readRoles();
    void refreshAfterWrite(Tab tab, const UserGrants::Row &row);
    void writeRow(GrantTab &tab, const UserGrants::Row &after);
    void sendStatements(const QStringList &statements);
    bool reporting(const std::function<void()> &work);
    bool confirmAccountDelete(const UserGrants::Row &row);
    // The password a new account is created with, typed twice; none when the
    // user cancels, the entries differ, or an empty one is not confirmed.
    std::optional<QString> askNewAccountPassword(const UserGrants::Row &after);
    QString quoteName(const QString &name) const;
    UserGrants::AccountStatements statements() const;
    QStringList listOf(const QString &sql, const QString &column);

    AppContext &m_ctx;
    std::unique_ptr<Ui::TFBenutzer> ui;
    std::array<std::unique_ptr<GrantTab>, 5> m_tabs;
    TMySQLDataset m_q1; // the combo lists and the password and account statements
    CommandContext *m_main = nullptr;
    int m_versionClass = 4;
    UserGrants::Path m_path = UserGrants::Path::AccountStatements;
    bool m_hostTable = false;
    bool m_selecting = false;
};
