/*
 * Keeps one grant level's record set, its grid and its edit controls in step, with the controls
 * looked up by column name. MakeServerControls and SetRoles add check boxes for what the open
 * server offers, and ClearServerControls takes them away again. LoadCurrent or LoadDefaults stores
 * a row in loaded and fills the controls from it. Values lays the controls back over loaded, so
 * Pending is true only when a control changed something or the row is new. KeyOf and FindRow match
 * rows by the level's key columns, so a row can be found again after the record set is read anew.
 */
#include "admin/users/GrantTab.h"

#include "core/Colors.h"
#include "dataset/TField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>

using UserGrants::Level;
using UserGrants::Row;

namespace {

// The members of the SET columns where the server does not list them.
QStringList fallbackMembers(const QString &column)
{
    // Used only when the field reports no value list; any column other than Table_priv gets the
    // four column-level members.
    if (column == QLatin1String("Table_priv"))
        return {"Select", "Insert", "Update",     "Delete", "Create",
                "Drop",   "Grant",  "References", "Index",  "Alter"};
    return {"Select", "Insert", "Update", "References"};
}

// The order matters: KeyOf builds a key in this order and FindRow compares it position by
// position. The Host level has no User column.
QStringList keyColumns(Level level)
{
    switch (level) {
    case Level::Global:
        return {"Host", "User"};
    case Level::Database:
        return {"Host", "Db", "User"};
    case Level::Host:
        return {"Host", "Db"};
    case Level::Table:
        return {"Host", "Db", "User", "Table_name"};
    case Level::Column:
        return {"Host", "Db", "User", "Table_name", "Column_name"};
    }
    return {};
}

// Places boxes three to a row and makes the grid layout on first use; the nth box goes to row n/3,
// column n%3, so the fifth box (n = 4) lands at row 1, column 1.
void addToGrid(QWidget *container, QWidget *box)
{
    auto *grid = qobject_cast<QGridLayout *>(container->layout());
    if (!grid) {
        grid = new QGridLayout(container);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    const int n = grid->count();
    grid->addWidget(box, n / 3, n % 3);
}

} // namespace

GrantTab::GrantTab(Level level_, const QString &table_) : level(level_), table(table_) {}

// A column counts as bound only when its control exists and is enabled and the open record set has
// the field. Disabled controls are therefore left out of defaults and of the values written back.
bool GrantTab::bound(const QString &column, const QWidget *control) const
{
    return control && control->isEnabled() && rows.Active() && rows.FindField(column);
}

QStringList GrantTab::BoundFlags() const
{
    QStringList out;
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        if (bound(it.key(), it.value()))
            out << it.key();
    // Sorted so the list does not depend on QHash iteration order.
    out.sort();
    return out;
}

void GrantTab::MakeServerControls()
{
    // Boxes from an earlier record set are dropped first, so reopening does not duplicate them.
    ClearServerControls();
    if (!rows.Active())
        return;
    // Extra boxes are made only on the three levels that have *_priv flag columns. A column
    // already in flags, one PrivilegeOfColumn gives no name for, or either SET column is skipped.
    if (extraPrivileges && (level == Level::Global || level == Level::Database || level == Level::Host)) {
        for (int i = 0; i < rows.FieldCount(); ++i) {
            const QString name = rows.Fields(i)->FieldName();
            if (flags.contains(name) || UserGrants::PrivilegeOfColumn(name).isEmpty() ||
                name == QLatin1String("Table_priv") || name == QLatin1String("Column_priv"))
                continue;
            auto *box = new QCheckBox(UserGrants::PrivilegeOfColumn(name), extraPrivileges);
            box->setObjectName(QStringLiteral("CB_") + name);
            addToGrid(extraPrivileges, box);
            // Also put into flags so loading, defaults and Values treat it like a box from the
            // form; m_madeFlags remembers it for removal.
            flags.insert(name, box);
            m_madeFlags.insert(name, box);
        }
    }
    for (auto it = setGroups.cbegin(); it != setGroups.cend(); ++it) {
        const TField *field = rows.FindField(it.key());
        if (!field)
            continue;
        // The member order is kept in m_memberOrder because Values writes the checked members in
        // that order.
        QStringList members = field->ValueList();
        if (members.isEmpty())
            members = fallbackMembers(it.key());
        m_memberOrder.insert(it.key(), members);
        for (const QString &member : members) {
            auto *box = new QCheckBox(UserGrants::PrivilegeOfMember(member), it.value());
            // Spaces become underscores in the object name, e.g. member "Create View" in group
            // GB_Table_priv gives GB_Table_priv_Create_View.
            box->setObjectName(it.value()->objectName() + QLatin1Char('_') +
                               QString(member).replace(QLatin1Char(' '), QLatin1Char('_')));
            addToGrid(it.value(), box);
            m_members[it.key()].insert(member, box);
        }
    }
}

void GrantTab::SetRoles(const QStringList &roles, const QHash<QString, QStringList> &held)
{
    // The boxes are kept when an earlier call made them and the new list has the same count; the
    // held map is replaced either way.
    const bool keepBoxes = m_hasRoles && m_roleBoxes.size() == roles.size();
    m_heldRoles = held;
    // Set from roleGroup alone, so a tab without a role group never gets a roles column in its
    // rows.
    m_hasRoles = roleGroup != nullptr;
    if (keepBoxes || !roleGroup)
        return;
    for (const auto &[role, box] : std::as_const(m_roleBoxes))
        delete box;
    m_roleBoxes.clear();
    for (const QString &role : roles) {
        auto *box = new QCheckBox(role, roleGroup);
        box->setObjectName(roleGroup->objectName() + QLatin1Char('_') + role);
        addToGrid(roleGroup, box);
        m_roleBoxes << qMakePair(role, box);
    }
}

void GrantTab::ClearServerControls()
{
    // Role state is cleared here too, so after MakeServerControls a tab has no roles until
    // SetRoles runs again.
    for (const auto &[role, box] : std::as_const(m_roleBoxes))
        delete box;
    m_roleBoxes.clear();
    m_heldRoles.clear();
    m_hasRoles = false;
    // Only flags this class made leave flags; the form's own boxes stay bound.
    for (auto it = m_madeFlags.cbegin(); it != m_madeFlags.cend(); ++it) {
        flags.remove(it.key());
        delete it.value();
    }
    m_madeFlags.clear();
    for (const auto &boxes : std::as_const(m_members))
        qDeleteAll(boxes);
    m_members.clear();
    m_memberOrder.clear();
}

void GrantTab::FillGrid(const MarkupSettings &markup)
{
    // Blocked so clearing and refilling does not fire currentCellChanged, which the window uses to
    // select rows.
    QSignalBlocker block(grid);
    grid->clear();
    grid->setColumnCount(int(gridColumns.size()));
    grid->setHorizontalHeaderLabels(gridColumns);
    // With sortColumn -1 there is no header item, so no title is bold until a sort.
    if (QTableWidgetItem *title = grid->horizontalHeaderItem(sortColumn)) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    if (!rows.Active()) {
        grid->setRowCount(0);
        return;
    }
    // All rows are fetched in batches of 1000, so RowCount covers the whole table before the grid
    // is sized.
    while (rows.HasMoreRows())
        rows.FetchMore(1000);
    const qint64 count = rows.RowCount();
    grid->setRowCount(int(count));
    QList<const TField *> fields;
    for (const QString &c : std::as_const(gridColumns))
        fields << rows.FindField(c);
    for (int r = 0; r < int(count); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            // A grid column the record set lacks shows empty cells.
            auto *item = new QTableWidgetItem(fields[c] ? fields[c]->AsStringAt(r) : QString());
            // Rows alternate: row 0 takes color1, row 1 color2, row 2 color1 again.
            if (markup.use)
                item->setBackground(Colors::ToQColor(r % 2 == 1 ? markup.color2 : markup.color1));
            grid->setItem(r, c, item);
        }
    }
    // A new row has no line in the grid, so nothing is selected for it.
    if (count > 0 && !isNew)
        grid->setCurrentCell(int(rows.CurrentRow()), 0);
}

void GrantTab::LoadCurrent()
{
    isNew = false;
    if (!rows.Active() || rows.IsEmpty()) {
        LoadDefaults();
        // LoadDefaults sets isNew; it is cleared again because a closed or empty record set only
        // shows defaults and does not start a new row.
        isNew = false;
        return;
    }
    Row row;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        const TField *f = rows.Fields(i);
        // NULL is read as an empty string, the same as an empty value.
        row.insert(f->FieldName(), f->IsNull() ? QString() : f->AsString());
    }
    // Roles are looked up by "user@host", the form readRoles builds, and stored one per line.
    if (m_hasRoles)
        row.insert(UserGrants::kRolesColumn, m_heldRoles
                                                 .value(row.value(QStringLiteral("User")) + QLatin1Char('@') +
                                                        row.value(QStringLiteral("Host")))
                                                 .join(QLatin1Char('\n')));
    // loaded is what Values starts from and what Pending compares against.
    loaded = row;
    fillControls(row);
}

void GrantTab::LoadDefaults()
{
    Row row;
    // A new row starts with every bound flag at "N"; unbound flags get no entry.
    for (const QString &c : BoundFlags())
        row.insert(c, QStringLiteral("N"));
    for (auto it = combos.cbegin(); it != combos.cend(); ++it)
        row.insert(it.key(), QString());
    // Limit columns (max_...) start at "0", other edits empty.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        if (bound(it.key(), it.value()))
            row.insert(it.key(),
                       it.key().startsWith(QLatin1String("max_")) ? QStringLiteral("0") : QString());
    if (bound(QStringLiteral("ssl_type"), sslType))
        row.insert(QStringLiteral("ssl_type"), QString());
    for (auto it = m_memberOrder.cbegin(); it != m_memberOrder.cend(); ++it)
        row.insert(it.key(), QString());
    if (m_hasRoles)
        row.insert(UserGrants::kRolesColumn, QString());
    loaded = row;
    isNew = true;
    fillControls(row);
}

void GrantTab::fillControls(const Row &row)
{
    for (auto it = combos.cbegin(); it != combos.cend(); ++it)
        it.value()->setEditText(row.value(it.key()));
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        it.value()->setText(row.value(it.key()));
    // Checked only for "Y" in any case; NULL, empty or "N" leave the box unchecked.
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        it.value()->setChecked(row.value(it.key()).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0);
    for (auto it = readOnlyShown.cbegin(); it != readOnlyShown.cend(); ++it)
        it.value()->setText(row.value(it.key()));
    if (sslType) {
        // An ssl_type not in the list selects the first entry.
        const int i = sslType->findText(row.value(QStringLiteral("ssl_type")));
        sslType->setCurrentIndex(i < 0 ? 0 : i);
    }
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        // Members match without regard to case, while roles below match exactly.
        const QStringList held = UserGrants::Members(row.value(it.key()));
        for (auto b = it.value().cbegin(); b != it.value().cend(); ++b)
            b.value()->setChecked(held.contains(b.key(), Qt::CaseInsensitive));
    }
    const QStringList roles = UserGrants::Roles(row.value(UserGrants::kRolesColumn));
    for (const auto &[role, box] : std::as_const(m_roleBoxes))
        box->setChecked(roles.contains(role));
    if (password) {
        // Whether a password is set, never its hash.
        const bool set = !row.value(QStringLiteral("Password")).isEmpty() ||
                         !row.value(QStringLiteral("authentication_string")).isEmpty();
        // A new row shows an empty field; otherwise one of the two texts from SetPasswordTexts.
        password->setText(isNew ? QString() : (set ? m_passwordSet : m_passwordNone));
    }
}

Row GrantTab::Values() const
{
    // Columns no control edits keep their loaded values.
    Row row = loaded;
    // Combos are read back whether bound or not.
    for (auto it = combos.cbegin(); it != combos.cend(); ++it)
        row.insert(it.key(), it.value()->currentText());
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        if (bound(it.key(), it.value()))
            row.insert(it.key(), it.value()->text());
    for (const QString &c : BoundFlags())
        row.insert(c, flags.value(c)->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    if (bound(QStringLiteral("ssl_type"), sslType))
        row.insert(QStringLiteral("ssl_type"), sslType->currentText());
    for (auto it = m_memberOrder.cbegin(); it != m_memberOrder.cend(); ++it) {
        QStringList held;
        for (const QString &member : it.value()) {
            const QCheckBox *box = m_members.value(it.key()).value(member);
            if (box && box->isChecked())
                held << member;
        }
        // A member the server holds but this window does not know stays.
        for (const QString &member : UserGrants::Members(loaded.value(it.key())))
            if (!it.value().contains(member, Qt::CaseInsensitive))
                held << member;
        const QString text = held.join(QLatin1Char(','));
        // Compared through Members rather than as raw text, and replaced only when the two results
        // differ.
        if (UserGrants::Members(text) != UserGrants::Members(loaded.value(it.key())))
            row.insert(it.key(), text);
    }
    if (m_hasRoles) {
        QStringList held;
        for (const auto &[role, box] : m_roleBoxes)
            if (box->isChecked())
                held << role;
        // Sorted as read, so an unchanged set compares equal.
        QStringList before = UserGrants::Roles(loaded.value(UserGrants::kRolesColumn));
        // Both lists are sorted only for the comparison; the written text keeps the server's role
        // order.
        QStringList after = held;
        before.sort();
        after.sort();
        if (before != after)
            row.insert(UserGrants::kRolesColumn, held.join(QLatin1Char('\n')));
    }
    return row;
}

QStringList GrantTab::KeyOf(const Row &row) const
{
    QStringList key;
    for (const QString &c : keyColumns(level))
        key << row.value(c);
    return key;
}

// Scans only the rows fetched so far; FillGrid fetches them all, so callers fill the grid before
// searching. A key column the record set lacks makes no row match.
qint64 GrantTab::FindRow(const QStringList &key)
{
    if (!rows.Active())
        return -1;
    const QStringList columns = keyColumns(level);
    QList<const TField *> fields;
    for (const QString &c : columns)
        fields << rows.FindField(c);
    for (qint64 r = 0; r < rows.RowCount(); ++r) {
        bool same = true;
        for (int i = 0; i < fields.size() && same; ++i)
            same = fields[i] && fields[i]->AsStringAt(r) == key.value(i);
        if (same)
            return r;
    }
    return -1;
}
