/*
 * Runs the users window: five GrantTab objects, one per grant level, each bound to its own record
 * set, grid and form widgets in the constructor. BeginSession points every record set at the
 * session's server and grant database, opens the tabs and reads roles; EndSession closes them and
 * clears m_main, after which the handlers that check it do nothing. Pending edits are written
 * before a row change, add, sort, password change or close. PostTab either posts the record set
 * directly (grant tables) or sends statements from UserGrants::AccountStatements, and
 * refreshAfterWrite then reads the affected tabs again and reselects rows by key. Helper queries
 * and statements all run on m_q1, and errors go through reporting.
 */
#include "admin/users/TFBenutzer.h"

#include "access/TMySQLServer.h"
#include "admin/AdminFailure.h"
#include "admin/users/PasswordDialog.h"
#include "core/AppContext.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "dataset/DatabaseError.h"
#include "dataset/TField.h"
#include "schema/SchemaPrompts.h"
#include "shell/CommandContext.h"
#include "shell/Guarded.h"
#include "ui_TFBenutzer.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <stdexcept>

using UserGrants::Level;
using UserGrants::Path;
using UserGrants::Row;

namespace {

// SortBy fills the [ORDER] macro of this template; the other macros are left as they are.
const char *const kSelect = "select [$FIELDS] from [$TABLENAME] [JOIN] [WHERE] [GROUPBY] [ORDER] [LIMIT]";
const char *const kUpdate = "update [$TABLENAME] set [$MODIFIED$FIELDS&VALUES] where [$PRIMARYFIELDS&VALUES]";
const char *const kInsert = "insert into [$TABLENAME] set [$MODIFIED$FIELDS&VALUES]";
const char *const kDelete = "delete from [$TABLENAME] where [$PRIMARYFIELDS&VALUES]";

// Binds check boxes to *_priv columns.
void bindFlags(GrantTab &tab, const QList<QPair<QCheckBox *, const char *>> &boxes)
{
    for (const auto &[box, column] : boxes)
        tab.flags.insert(QLatin1String(column), box);
}

} // namespace

TFBenutzer::TFBenutzer(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), ui(std::make_unique<Ui::TFBenutzer>())
{
    ui->setupUi(this);
    // Tab values double as page indexes of PageControl1 (setTabEnabled, setCurrentIndex,
    // currentChanged), so this order must match the pages.
    m_tabs[Users] = std::make_unique<GrantTab>(Level::Global, QStringLiteral("user"));
    m_tabs[Databases] = std::make_unique<GrantTab>(Level::Database, QStringLiteral("db"));
    m_tabs[Hosts] = std::make_unique<GrantTab>(Level::Host, QStringLiteral("host"));
    m_tabs[Tables] = std::make_unique<GrantTab>(Level::Table, QStringLiteral("tables_priv"));
    m_tabs[Columns] = std::make_unique<GrantTab>(Level::Column, QStringLiteral("columns_priv"));

    GrantTab &u = TabOf(Users);
    u.grid = ui->UserGrid;
    // Grid column order is the order SelectRow compares cells in and the names SortBy sorts by.
    u.gridColumns = {"Host", "User"};
    u.combos = {{"Host", ui->DB_User_host}, {"User", ui->DB_User_user}};
    u.password = ui->DBEdit3;
    bindFlags(u, {{ui->DBCheckBox1, "Select_priv"},
                  {ui->DBCheckBox2, "Insert_priv"},
                  {ui->DBCheckBox3, "Update_priv"},
                  {ui->DBCheckBox4, "Delete_priv"},
                  {ui->DBCheckBox5, "Create_priv"},
                  {ui->DBCheckBox6, "Drop_priv"},
                  {ui->DBCheckBox7, "Reload_priv"},
                  {ui->DBCheckBox8, "Shutdown_priv"},
                  {ui->DBCheckBox9, "Process_priv"},
                  {ui->DBCheckBox10, "File_priv"},
                  {ui->DBCheckBox11, "Grant_priv"},
                  {ui->DBCheckBox12, "Index_priv"},
                  {ui->DBCheckBox13, "References_priv"},
                  {ui->DBCheckBox14, "Alter_priv"},
                  {ui->CB1, "Show_db_priv"},
                  {ui->CB2, "Super_priv"},
                  {ui->CB3, "Create_tmp_table_priv"},
                  {ui->CB4, "Lock_tables_priv"},
                  {ui->CB5, "Execute_priv"},
                  {ui->CB6, "Repl_slave_priv"},
                  {ui->CB7, "Repl_client_priv"}});
    u.sslType = ui->DB1;
    // These three edits are the max_ columns that LoadDefaults starts at "0".
    u.edits = {{"max_questions", ui->DB2}, {"max_updates", ui->DB3}, {"max_connections", ui->DB4}};
    u.extraPrivileges = ui->W_Weitere1;
    u.roleGroup = ui->GB_Rollen;
    u.add = ui->SpeedButton1;
    u.remove = ui->SpeedButton2;
    u.post = ui->Post1;
    u.cancel = ui->Cancel1;

    GrantTab &d = TabOf(Databases);
    d.grid = ui->DataBaseGrid;
    d.gridColumns = {"Host", "Db", "User"};
    d.combos = {{"Host", ui->DB_DB_Host}, {"Db", ui->DB_DB_DB}, {"User", ui->DB_DB_User}};
    bindFlags(d, {{ui->DBCheckBox15, "Select_priv"},
                  {ui->DBCheckBox16, "Insert_priv"},
                  {ui->DBCheckBox17, "Update_priv"},
                  {ui->DBCheckBox18, "Delete_priv"},
                  {ui->DBCheckBox19, "Index_priv"},
                  {ui->DBCheckBox20, "Alter_priv"},
                  {ui->DBCheckBox21, "Create_priv"},
                  {ui->DBCheckBox22, "Drop_priv"},
                  {ui->DBCheckBox23, "Grant_priv"},
                  {ui->CB8, "References_priv"},
                  {ui->CB9, "Create_tmp_table_priv"},
                  {ui->CB10, "Lock_tables_priv"}});
    d.extraPrivileges = ui->W_Weitere2;
    d.add = ui->SpeedButton3;
    d.remove = ui->SpeedButton4;
    d.post = ui->Post2;
    d.cancel = ui->Cancel2;

    GrantTab &h = TabOf(Hosts);
    h.grid = ui->HostGrid;
    h.gridColumns = {"Host", "Db"};
    h.combos = {{"Host", ui->DB_Host_Host}, {"Db", ui->DB_Host_DB}};
    bindFlags(h, {{ui->DBCheckBox24, "Select_priv"},
                  {ui->DBCheckBox25, "Insert_priv"},
                  {ui->DBCheckBox26, "Update_priv"},
                  {ui->DBCheckBox27, "Delete_priv"},
                  {ui->DBCheckBox28, "Index_priv"},
                  {ui->DBCheckBox29, "Alter_priv"},
                  {ui->DBCheckBox30, "Create_priv"},
                  {ui->DBCheckBox31, "Drop_priv"},
                  {ui->DBCheckBox32, "Grant_priv"},
                  {ui->CB11, "Create_tmp_table_priv"},
                  {ui->CB12, "Lock_tables_priv"}});
    h.extraPrivileges = ui->W_Weitere3;
    h.add = ui->SpeedButton6;
    h.remove = ui->SpeedButton5;
    h.post = ui->Post3;
    h.cancel = ui->Cancel3;

    GrantTab &t = TabOf(Tables);
    t.grid = ui->TableGrid;
    t.gridColumns = {"Host", "Db", "User", "Table_name"};
    t.combos = {{"Host", ui->DB_Table_Host}, {"Db", ui->DB_Table_DB}, {"User", ui->DB_Table_User}};
    t.edits = {{"Table_name", ui->DBEdit1}};
    // Shown only; Values never reads these fields back.
    t.readOnlyShown = {{"Timestamp", ui->E_Table_Timestamp}, {"Grantor", ui->E_Table_Grantor}};
    t.setGroups = {{"Table_priv", ui->GB_Table_priv}, {"Column_priv", ui->GB_Table_Column_priv}};
    t.add = ui->SpeedButton9;
    t.remove = ui->SpeedButton8;
    t.post = ui->Post4;
    t.cancel = ui->Cancel4;

    GrantTab &c = TabOf(Columns);
    c.grid = ui->ColumnGrid;
    // Db comes before Host here, unlike the key order; grid cells and record-set keys are matched
    // separately, so the two orders need not agree.
    c.gridColumns = {"Db", "Host", "User", "Table_name", "Column_name"};
    c.combos = {{"Host", ui->DB_Column_Host}, {"Db", ui->DB_Column_DB}, {"User", ui->DB_Column_User}};
    c.edits = {{"Table_name", ui->DBEdit2}, {"Column_name", ui->DBEdit4}};
    c.readOnlyShown = {{"Timestamp", ui->E_Column_Timestamp}};
    c.setGroups = {{"Column_priv", ui->GB_Column_priv}};
    c.add = ui->SpeedButton10;
    c.remove = ui->SpeedButton11;
    c.post = ui->Post5;
    c.cancel = ui->Cancel5;

    for (int i = 0; i < int(m_tabs.size()); ++i)
        setUpTab(Tab(i));
    connect(ui->SpeedButton7, &QAbstractButton::clicked, this, guarded([this] { SetPassword(); }));
    // Switching pages reloads that tab's combo lists from the server.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this,
            guarded([this](int index) { FillCombos(Tab(index)); }));
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, guarded([this] { accept(); }));
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, guarded([this] {
                if (m_main)
                    m_main->ShowHilfe(QStringLiteral("benutzerverwaltung"));
            }));
}

TFBenutzer::~TFBenutzer()
{
    // The log handlers refer to the session's CommandContext; they are cleared so no record set
    // keeps one past the window.
    for (auto &tab : m_tabs)
        tab->rows.OnExecSQL = nullptr;
    m_q1.OnExecSQL = nullptr;
}

void TFBenutzer::setUpTab(Tab which)
{
    GrantTab &tab = TabOf(which);
    tab.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(tab.add, &QAbstractButton::clicked, this, guarded([this, which] { AddRow(which); }));
    connect(tab.remove, &QAbstractButton::clicked, this, guarded([this, which] { DeleteRow(which); }));
    connect(tab.post, &QAbstractButton::clicked, this, guarded([this, which] { PostTab(which); }));
    connect(tab.cancel, &QAbstractButton::clicked, this, guarded([this, which] { CancelTab(which); }));
    connect(tab.grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded([this, which](int column) { SortBy(which, column); }));
    // Only a move to a different row selects it; FillGrid blocks the grid's signals, so its own
    // setCurrentCell does not arrive here.
    connect(tab.grid, &QTableWidget::currentCellChanged, this,
            guarded([this, which](int row, int, int previous, int) {
                if (row >= 0 && row != previous)
                    SelectRow(which, row);
            }));
}

QString TFBenutzer::quoteName(const QString &name) const
{
    // Needs a session: m_main is dereferenced without a check.
    return m_main->MainServer().QuoteIdentifier(name);
}

UserGrants::AccountStatements TFBenutzer::statements() const
{
    // Captures the pointer rather than this; the statements must be built while m_main is set.
    CommandContext *main = m_main;
    return UserGrants::AccountStatements(
        [main](const QString &s) { return main->MainServer().EscapeString(s); },
        [main](const QString &s) { return main->MainServer().QuoteIdentifier(s); });
}

// Returns true only for Outcome::Done. A Failed outcome shows the error; any other outcome returns
// false without a message.
bool TFBenutzer::reporting(const std::function<void()> &work)
{
    QString message;
    const AdminFailure::Outcome outcome = AdminFailure::Run(
        [&] {
            try {
                work();
            } catch (const std::invalid_argument &e) {
                // A limit that is not a whole number: said in the user's words.
                const QString column = QString::fromUtf8(e.what());
                const GrantTab &u = TabOf(Users);
                const QLineEdit *edit = u.edits.value(column);
                throw EDatabaseError(LayerTexts::Format(m_ctx.GetText(9303), {edit ? edit->text() : column}));
            }
        },
        message);
    if (outcome == AdminFailure::Outcome::Failed)
        prompts().showError(AdminFailure::Text(*m_main, message));
    return outcome == AdminFailure::Outcome::Done;
}

QStringList TFBenutzer::listOf(const QString &sql, const QString &column)
{
    QStringList out;
    // m_q1 is closed before and after, so each call can reuse it; with an empty column name the
    // first field is read, and a result without the field gives an empty list.
    m_q1.Close();
    m_q1.SetSQL(sql);
    m_q1.Open();
    const TField *field =
        column.isEmpty() ? (m_q1.FieldCount() ? m_q1.Fields(0) : nullptr) : m_q1.FindField(column);
    while (m_q1.HasMoreRows())
        m_q1.FetchMore(1000);
    for (qint64 r = 0; field && r < m_q1.RowCount(); ++r)
        out << field->AsStringAt(r);
    m_q1.Close();
    return out;
}

void TFBenutzer::BeginSession(CommandContext &main, const Session &session)
{
    m_main = &main;
    m_versionClass = UserGrants::VersionClass(session.server);
    m_path = UserGrants::PathFor(session.server);
    // Every statement a record set runs is logged with its affected rows; the bool argument is not
    // used.
    const auto log = [&main](TMySQLDatasetBase *dataSet, QString &sql, bool &) {
        main.LogStatement(sql, dataSet ? dataSet->AffectedRows() : QStringLiteral("0"));
    };
    QList<TMySQLDataset *> sets = {&m_q1};
    for (auto &tab : m_tabs)
        sets << &tab->rows;
    for (TMySQLDataset *q : sets) {
        q->Close();
        q->SetServer(&main.MainServer());
        q->SetMacroDel(QStringLiteral("[,]"));
        q->SetAllFieldValues(true);
        q->SetRawData(false);
        q->SetResultType(rtLocal);
        q->SetSQLUpdate(QStringList{QLatin1String(kUpdate)});
        q->SetSQLInsert(QStringList{QLatin1String(kInsert)});
        q->SetSQLDelete(QStringList{QLatin1String(kDelete)});
        q->SetSQL(QLatin1String(kSelect));
        q->SetDatabaseName(session.grantDatabase);
        q->OnExecSQL = log;
    }
    for (auto &tab : m_tabs) {
        tab->rows.SetTableName(tab->table);
        // On the statements path the record sets only read; changes go out as statements.
        tab->rows.SetReadOnly(m_path == Path::AccountStatements);
        tab->sortColumn = -1;
    }

    // The outer && keeps the inner result only when reporting returned true, so a failed query
    // gives false instead of the previous session's value.
    m_hostTable = reporting([&] {
                      m_hostTable =
                          !listOf(QStringLiteral("SHOW TABLES FROM ") + quoteName(session.grantDatabase) +
                                      QStringLiteral(" LIKE 'host'"),
                                  {})
                               .isEmpty();
                  }) &&
                  m_hostTable;
    // The Hosts page needs both the host table and the grant-tables path.
    const bool hostsUsable = m_hostTable && m_path == Path::GrantTables;
    ui->PageControl1->setTabEnabled(Hosts, hostsUsable);
    ui->L_KeineHosttabelle->setText(m_ctx.GetText(9277));
    ui->L_KeineHosttabelle->setVisible(!hostsUsable);
    TabOf(Users).SetPasswordTexts(m_ctx.GetText(9275), m_ctx.GetText(9276));

    // The order of opening is the one the grant tables are read in.
    for (Tab tab : {Hosts, Users, Databases, Columns, Tables})
        if (tab != Hosts || hostsUsable)
            reporting([&] { openTab(tab); });
    // Must follow the opening: it enables controls by the fields of the open record sets.
    bindVersionControls();
    // Must follow openTab, because MakeServerControls clears the roles that SetRoles sets.
    reporting([&] { readRoles(); });
    for (auto &tab : m_tabs) {
        tab->FillGrid(main.Markup());
        tab->LoadCurrent();
    }
    {
        // Blocked so the page switch does not run FillCombos through currentChanged; it runs once
        // below under reporting.
        QSignalBlocker block(ui->PageControl1);
        ui->PageControl1->setCurrentIndex(Users);
    }
    reporting([&] { FillCombos(Users); });
}

void TFBenutzer::readRoles()
{
    GrantTab &u = TabOf(Users);
    // Roles as MariaDB keeps them: accounts marked is_role, granted through
    // roles_mapping; they are granted by statements only.
    const bool hasRoles = m_path == Path::AccountStatements && u.rows.Active() &&
                          u.rows.FindField(QStringLiteral("is_role")) &&
                          !listOf(QStringLiteral("SHOW TABLES FROM ") + quoteName(u.rows.DatabaseName()) +
                                      QStringLiteral(" LIKE 'roles_mapping'"),
                                  {})
                               .isEmpty();
    // The role group shows only on the statements path, with an is_role column and a roles_mapping
    // table present.
    ui->GB_Rollen->setVisible(hasRoles);
    if (!hasRoles)
        return;
    const QStringList roles = listOf(
        QStringLiteral("SELECT User FROM user WHERE is_role = 'Y' ORDER BY User"), QStringLiteral("User"));
    // Both lists come from the same ordering of roles_mapping, so entry i of each belongs to one
    // mapping row.
    const QStringList grantees = listOf(QStringLiteral("SELECT CONCAT(User, '@', Host) AS Grantee FROM "
                                                       "roles_mapping ORDER BY Role, User, Host"),
                                        QStringLiteral("Grantee"));
    const QStringList granted = listOf(
        QStringLiteral("SELECT Role FROM roles_mapping ORDER BY Role, User, Host"), QStringLiteral("Role"));
    QHash<QString, QStringList> held;
    // Pairs by position up to the shorter list, e.g. grantees ["bob@%"] and granted ["admin"] give
    // held["bob@%"] = ["admin"].
    for (int i = 0; i < grantees.size() && i < granted.size(); ++i)
        held[grantees[i]] << granted[i];
    u.SetRoles(roles, held);
}

void TFBenutzer::openTab(Tab which)
{
    GrantTab &tab = TabOf(which);
    tab.rows.Close();
    // Close then Open reads the table again, and MakeServerControls rebuilds the boxes from the
    // fresh fields.
    tab.rows.Open();
    tab.MakeServerControls();
}

void TFBenutzer::bindVersionControls()
{
    // Version class 3 servers have none of these columns.
    const QList<QWidget *> class4 = {ui->CB1, ui->CB2, ui->CB3, ui->CB4,  ui->CB5,  ui->CB6,
                                     ui->CB7, ui->CB8, ui->CB9, ui->CB10, ui->CB11, ui->CB12,
                                     ui->DB1, ui->DB2, ui->DB3, ui->DB4};
    for (QWidget *w : class4)
        w->setEnabled(m_versionClass >= 4);
    for (auto &tab : m_tabs) {
        // A control whose column the server's table lacks is detached.
        for (auto it = tab->flags.cbegin(); it != tab->flags.cend(); ++it)
            it.value()->setEnabled((m_versionClass >= 4 || !class4.contains(it.value())) &&
                                   tab->rows.Active() && tab->rows.FindField(it.key()));
        for (auto it = tab->edits.cbegin(); it != tab->edits.cend(); ++it)
            it.value()->setEnabled((m_versionClass >= 4 || !class4.contains(it.value())) &&
                                   tab->rows.Active() && tab->rows.FindField(it.key()));
        // Host-level rows are writable only on the grant-tables path; the buttons also need an
        // open record set.
        const bool writable = tab->level != Level::Host || m_path == Path::GrantTables;
        for (QAbstractButton *b : {tab->add, tab->remove, tab->post, tab->cancel})
            b->setEnabled(writable && tab->rows.Active());
    }
    // The server keeps Column_priv of tables_priv in step with the column
    // grants; only a writable grant table lets the user set it.
    for (QCheckBox *box : TabOf(Tables).MemberBoxes(QStringLiteral("Column_priv")))
        box->setEnabled(m_path == Path::GrantTables);
}

void TFBenutzer::EndSession()
{
    for (auto &tab : m_tabs) {
        // Each close is caught on its own, so every tab is cleared even when one close throws.
        try {
            tab->rows.Close();
        } catch (...) {
            // closing only drops the rows
        }
        tab->isNew = false;
        tab->ClearServerControls();
        // With the record set closed this empties the grid.
        tab->FillGrid(MarkupSettings());
    }
    try {
        m_q1.Close();
    } catch (...) {
    }
    // Until the next BeginSession, handlers that check m_main do nothing.
    m_main = nullptr;
}

void TFBenutzer::FillCombos(Tab which)
{
    if (!m_main)
        return;
    GrantTab &tab = TabOf(which);
    const bool wantsHosts = tab.combos.contains(QStringLiteral("Host"));
    const bool wantsUsers = tab.combos.contains(QStringLiteral("User"));
    const bool wantsDbs = tab.combos.contains(QStringLiteral("Db"));
    // Each list is read only when the tab has that combo.
    const QStringList hosts =
        wantsHosts
            ? listOf(QStringLiteral("SELECT DISTINCT(Host) FROM user ORDER BY Host;"), QStringLiteral("Host"))
            : QStringList();
    const QStringList users =
        wantsUsers
            ? listOf(QStringLiteral("SELECT DISTINCT(User) FROM user ORDER BY User;"), QStringLiteral("User"))
            : QStringList();
    QStringList dbs;
    if (wantsDbs)
        m_main->MainServer().GetDatabaseNames(dbs);
    const std::pair<const char *, const QStringList *> lists[] = {
        {"Host", &hosts}, {"User", &users}, {"Db", &dbs}};
    for (const auto &[column, items] : lists) {
        QComboBox *combo = tab.combos.value(QLatin1String(column));
        if (!combo)
            continue;
        const QString text = combo->currentText(); // the row's value stays
        combo->clear();
        combo->addItems(*items);
        // Restores the row's value after the list changes, even when the value is not in the new
        // list.
        combo->setEditText(text);
    }
}

void TFBenutzer::SelectRow(Tab which, int row)
{
    // m_selecting stops the setCurrentCell below from coming back here.
    if (m_selecting || !m_main)
        return;
    GrantTab &tab = TabOf(which);
    // The clicked row is remembered by its cell texts, since posting may read the grid again and
    // move rows.
    QStringList key;
    for (int c = 0; c < tab.grid->columnCount(); ++c)
        key << (tab.grid->item(row, c) ? tab.grid->item(row, c)->text() : QString());
    // When posting fails, the clicked row is not loaded and the selection goes back to the record
    // set's current row.
    const bool posted = !tab.Pending() || PostTab(which);
    m_selecting = true;
    if (posted) {
        // The grid may have been read again: find the clicked row by its cells.
        qint64 target = -1;
        for (int r = 0; r < tab.grid->rowCount() && target < 0; ++r) {
            bool same = true;
            for (int c = 0; c < tab.grid->columnCount() && same; ++c)
                same = tab.grid->item(r, c) && tab.grid->item(r, c)->text() == key.value(c);
            if (same)
                target = r;
        }
        if (target >= 0 && tab.rows.Active()) {
            tab.rows.GotoRow(target);
            tab.LoadCurrent();
        }
    }
    // With a new row pending, no line is selected.
    if (tab.rows.Active() && !tab.isNew)
        tab.grid->setCurrentCell(int(tab.rows.CurrentRow()), 0);
    m_selecting = false;
}

bool TFBenutzer::PostTab(Tab which)
{
    GrantTab &tab = TabOf(which);
    // True when nothing is pending or the write succeeded; callers treat false as a reason to stay
    // where they are.
    if (!m_main || !tab.Pending())
        return true;
    const Row after = tab.Values();
    // Typing into the controls of an empty tab makes a new row.
    if (!tab.rows.Active() || tab.rows.IsEmpty())
        tab.isNew = true;
    // Write and refresh run in one reporting call, so a failed write skips the refresh.
    return reporting([&] {
        writeRow(tab, after);
        refreshAfterWrite(which, after);
    });
}

void TFBenutzer::writeRow(GrantTab &tab, const Row &after)
{
    // A new account is created with its password in the same statement (or
    // row): it never exists, not even for a moment, without the one the user
    // confirmed. Cancelling creates nothing and keeps what was typed.
    std::optional<QString> password;
    if (tab.isNew && tab.level == Level::Global) {
        password = askNewAccountPassword(after);
        // Nothing is reloaded on abort, so the typed values stay in the controls.
        if (!password)
            throw EAbort();
    }
    if (m_path == Path::AccountStatements) {
        // Changes gets the loaded row (null for a new one), the edited row, the bound flags and
        // the password; sendStatements runs the result in list order.
        sendStatements(statements().Changes(tab.level, tab.isNew ? nullptr : &tab.loaded, &after,
                                            tab.BoundFlags(), password.value_or(QString())));
        return;
    }
    // The grant tables take the hash the server makes of the password.
    QString passwordHash;
    // An empty password leaves the hash empty, so no Password column is set from it.
    if (password && !password->isEmpty())
        passwordHash = listOf(QStringLiteral("SELECT PASSWORD(") + statements().Literal(*password) +
                                  QStringLiteral(") AS h"),
                              QStringLiteral("h"))
                           .value(0);
    TMySQLDataset &ds = tab.rows;
    if (tab.isNew)
        ds.Append();
    else
        ds.Edit();
    try {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            TField *field = ds.FindField(it.key());
            if (!field || field->ReadOnly())
                continue;
            // On an existing row only columns that differ from loaded are set; a new row sets
            // every column it has.
            if (tab.isNew || it.value() != tab.loaded.value(it.key()))
                field->SetAsString(it.value());
        }
        // New accounts on class-4 servers get a single space in these columns where the table has
        // them.
        if (tab.isNew && tab.level == Level::Global && m_versionClass >= 4)
            for (const char *column : {"ssl_cipher", "x509_issuer", "x509_subject"})
                if (TField *field = ds.FindField(QLatin1String(column)))
                    field->SetAsString(QStringLiteral(" "));
        if (!passwordHash.isEmpty())
            if (TField *field = ds.FindField(QStringLiteral("Password")))
                field->SetAsString(passwordHash);
        ds.Post();
    } catch (...) {
        // Cancels the pending Append or Edit before rethrowing to reporting.
        ds.Cancel();
        throw;
    }
}

void TFBenutzer::sendStatements(const QStringList &list)
{
    for (const QString &statement : list) {
        m_q1.Close();
        m_q1.SetSQL(QStringList());
        // An exception stops the remaining statements.
        m_q1.ExecuteSQL(statement);
    }
}

void TFBenutzer::refreshAfterWrite(Tab which, const Row &row)
{
    GrantTab &written = TabOf(which);
    written.isNew = false;
    if (m_path == Path::AccountStatements)
        readRoles();
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        GrantTab &tab = *m_tabs[size_t(i)];
        if (!tab.rows.Active())
            continue;
        const bool self = &tab == &written;
        // Account statements change every grant table; a row written
        // directly changes only its own, which the record set already shows.
        if (!self && (m_path == Path::GrantTables || tab.Pending()))
            continue;
        // The written tab is found by the written row's key, which may carry new key values; the
        // others by their loaded row.
        const QStringList key = self ? tab.KeyOf(row) : tab.KeyOf(tab.loaded);
        if (m_path == Path::AccountStatements) {
            tab.rows.Close();
            tab.rows.Open();
        }
        // Filled before FindRow because filling fetches every row, and again after GotoRow so the
        // found row is selected.
        tab.FillGrid(m_main->Markup());
        const qint64 found = tab.FindRow(key);
        if (found >= 0)
            tab.rows.GotoRow(found);
        tab.LoadCurrent();
        tab.FillGrid(m_main->Markup());
    }
    FillCombos(which);
}

void TFBenutzer::CancelTab(Tab which)
{
    GrantTab &tab = TabOf(which);
    tab.isNew = false;
    // Reloads the current row, or defaults with isNew false when there is none.
    tab.LoadCurrent();
    if (tab.rows.Active() && !tab.rows.IsEmpty())
        tab.grid->setCurrentCell(int(tab.rows.CurrentRow()), 0);
}

void TFBenutzer::AddRow(Tab which)
{
    // Pending edits are posted first; a failure keeps them and adds nothing.
    if (!PostTab(which))
        return;
    GrantTab &tab = TabOf(which);
    tab.LoadDefaults();
    // Blocked so clearing the selection does not reach SelectRow; no line is current while the new
    // row is edited.
    QSignalBlocker block(tab.grid);
    tab.grid->clearSelection();
    tab.grid->setCurrentCell(-1, -1);
}

bool TFBenutzer::confirmAccountDelete(const Row &row)
{
    const QString user = row.value(QStringLiteral("User"));
    const QString host = row.value(QStringLiteral("Host"));
    // CURRENT_USER() names the account the server matched the login to.
    const QString own = listOf(QStringLiteral("SELECT CURRENT_USER()"), {}).value(0);
    // Exact text comparison, e.g. user "root" on host "localhost" matches "root@localhost"; a
    // match asks for the typed confirmation.
    const bool isOwn = own == user + QLatin1Char('@') + host;
    SchemaPrompts ask(*m_main);
    return ask.ConfirmDelete(isOwn ? SchemaPrompts::Confirmation::Typed : SchemaPrompts::Confirmation::Plain,
                             m_ctx.GetText(9270), m_ctx.GetText(isOwn ? 9272 : 9271),
                             QLatin1Char('\'') + user + QStringLiteral("'@'") + host + QLatin1Char('\''));
}

void TFBenutzer::DeleteRow(Tab which)
{
    GrantTab &tab = TabOf(which);
    // A new row is not in the table yet, so delete only drops it.
    if (tab.isNew) {
        CancelTab(which);
        return;
    }
    if (!m_main || !tab.rows.Active() || tab.rows.IsEmpty())
        return;
    const Row row = tab.loaded;
    reporting([&] {
        if (which == Users && !confirmAccountDelete(row))
            return;
        if (m_path == Path::AccountStatements) {
            sendStatements(statements().Changes(tab.level, &row, nullptr, tab.BoundFlags()));
            refreshAfterWrite(which, row);
            return;
        }
        // Deleted through the record set; the grid is refilled and its new current row loaded.
        tab.rows.Delete();
        tab.FillGrid(m_main->Markup());
        tab.LoadCurrent();
    });
}

// Returns nullopt when the dialog is cancelled, the entries differ (after an error) or an empty
// password is declined; an empty string comes back only after the user agreed.
std::optional<QString> TFBenutzer::askNewAccountPassword(const Row &after)
{
    const QString account = QLatin1Char('\'') + after.value(QStringLiteral("User")) + QStringLiteral("'@'") +
                            after.value(QStringLiteral("Host")) + QLatin1Char('\'');
    PasswordDialog ask(LayerTexts::Format(m_ctx.GetText(9485), {account}), m_ctx.GetText(9486),
                       m_ctx.GetText(9274), m_ctx.GetText(9278), this);
    if (prompts().showModal(&ask) != QDialog::Accepted)
        return std::nullopt;
    if (!ask.Matches()) {
        prompts().showError(m_ctx.GetText(9487));
        return std::nullopt;
    }
    if (ask.Password().isEmpty() && !prompts().askYesNo(LayerTexts::Format(m_ctx.GetText(9488), {account})))
        return std::nullopt;
    return ask.Password();
}

void TFBenutzer::SetPassword()
{
    GrantTab &tab = TabOf(Users);
    // Pending edits are posted first, and a saved account row must be current.
    if (!m_main || !PostTab(Users) || tab.isNew || !tab.rows.Active() || tab.rows.IsEmpty())
        return;
    PasswordDialog ask(m_ctx.GetText(9093), m_ctx.GetText(9094), m_ctx.GetText(9274), m_ctx.GetText(9278),
                       this);
    if (prompts().showModal(&ask) != QDialog::Accepted)
        return;
    if (!ask.Matches()) {
        prompts().showError(m_ctx.GetText(9273));
        return;
    }
    const QString user = tab.loaded.value(QStringLiteral("User"));
    const QString host = tab.loaded.value(QStringLiteral("Host"));
    const UserGrants::AccountStatements s = statements();
    QString statement;
    if (m_path == Path::AccountStatements) {
        statement = s.SetPassword(user, host, ask.Password());
    } else {
        // The SSL columns stay as they are: the password has nothing to do
        // with them.
        statement = QStringLiteral("UPDATE ") + quoteName(tab.rows.DatabaseName()) +
                    QStringLiteral(".user SET Password=PASSWORD(") + s.Literal(ask.Password()) +
                    QStringLiteral(") WHERE Host = ") + s.Literal(host) + QStringLiteral(" AND User = ") +
                    s.Literal(user);
    }
    reporting([&] {
        sendStatements({statement});
        // The statement bypasses the record set, so on the grant-tables path only this Refresh
        // brings the row up to date.
        tab.rows.Refresh();
        refreshAfterWrite(Users, tab.loaded);
    });
}

void TFBenutzer::SortBy(Tab which, int column)
{
    GrantTab &tab = TabOf(which);
    if (!m_main || !tab.rows.Active() || column < 0 || column >= tab.gridColumns.size() || !PostTab(which))
        return;
    reporting([&] {
        const QStringList key = tab.KeyOf(tab.loaded);
        // The server sorts: the ORDER macro gets the grid column's quoted name and the record set
        // is read again.
        tab.sortColumn = column;
        tab.rows.MacroByName(QStringLiteral("ORDER"))
            .SetValue(QStringLiteral("ORDER BY ") + quoteName(tab.gridColumns[column]));
        tab.rows.Refresh();
        tab.FillGrid(m_main->Markup());
        // The row that was loaded before the sort is selected again by its key.
        const qint64 found = tab.FindRow(key);
        if (found >= 0)
            tab.rows.GotoRow(found);
        tab.LoadCurrent();
        tab.FillGrid(m_main->Markup());
    });
}

void TFBenutzer::done(int result)
{
    // Nothing typed is lost: pending edits are written before the window
    // closes, and a failed write keeps it open.
    if (m_main)
        for (int i = 0; i < int(m_tabs.size()); ++i)
            if (!PostTab(Tab(i)))
                return;
    QDialog::done(result);
}
