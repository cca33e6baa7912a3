#pragma once

#include "access/TMySQLDataset.h"
#include "admin/users/UserGrants.h"
#include "shell/Markup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableWidget;
class QWidget;

// One tab of the users window: its grant table's record set, the grid that
// lists the rows and the controls that edit the current one. The controls
// are plain widgets: loading a row fills them, Values() reads them back, and
// the window turns the difference into a post of the record set or into
// account statements. Lives as long as the window; GUI thread only.
class GrantTab
{
public:
    GrantTab(UserGrants::Level level, const QString &table);

    UserGrants::Level level;
    QString table;
    TMySQLDataset rows;

    QTableWidget *grid = nullptr;
    QStringList gridColumns;
    QHash<QString, QComboBox *> combos;        // key columns edited in combo boxes
    QHash<QString, QLineEdit *> edits;         // further text columns (names, limits)
    QHash<QString, QCheckBox *> flags;         // *_priv columns, "Y"/"N"
    QHash<QString, QGroupBox *> setGroups;     // Table_priv / Column_priv
    QHash<QString, QLineEdit *> readOnlyShown; // Timestamp, Grantor
    QComboBox *sslType = nullptr;
    QLineEdit *password = nullptr;
    QWidget *extraPrivileges = nullptr; // holds the check boxes made per server
    QWidget *roleGroup = nullptr;       // one check box per role, where the server has roles
    QAbstractButton *add = nullptr;
    QAbstractButton *remove = nullptr;
    QAbstractButton *post = nullptr;
    QAbstractButton *cancel = nullptr;

    // The row the controls were loaded from (defaults for a new one).
    UserGrants::Row loaded;
    bool isNew = false;
    int sortColumn = -1; // the grid column whose title is bold

    // The flag columns that are bound this session (the others are detached).
    QStringList BoundFlags() const;
    // Makes check boxes for the *_priv columns of the open record set that no
    // control edits yet (privileges of newer servers), and for the members of
    // the SET columns (Table_priv, Column_priv) as the server defines them.
    void MakeServerControls();
    QList<QCheckBox *> MemberBoxes(const QString &column) const { return m_members.value(column).values(); }
    // The roles the server has and which account holds which ("user@host"
    // -> roles); without roles (none given) the row holds no role column.
    void SetRoles(const QStringList &roles, const QHash<QString, QStringList> &held);
    bool HasRoles() const { return m_hasRoles; }
    // Drops the check boxes MakeServerControls and SetRoles made.
    void ClearServerControls();

    // The grid shows the record set's rows again (current row selected).
    void FillGrid(const MarkupSettings &markup);
    // Controls <- the record set's current row (or defaults without one).
    void LoadCurrent();
    void LoadDefaults();
    // The row as the controls say: loaded, with every edited column replaced.
    UserGrants::Row Values() const;
    bool Pending() const { return isNew || Values() != loaded; }
    // The key values of a row, for finding it again after a refresh.
    QStringList KeyOf(const UserGrants::Row &row) const;
    // The record set's row with that key, or -1.
    qint64 FindRow(const QStringList &key);

private:
    void fillControls(const UserGrants::Row &row);
    bool bound(const QString &column, const QWidget *control) const;

    QHash<QString, QHash<QString, QCheckBox *>> m_members; // column -> member -> box
    QHash<QString, QStringList> m_memberOrder;             // column -> members as defined
    QHash<QString, QCheckBox *> m_madeFlags;               // flags made for this server
    QList<QPair<QString, QCheckBox *>> m_roleBoxes;        // role -> box, in the server's order
    QHash<QString, QStringList> m_heldRoles;
    bool m_hasRoles = false;
    QString m_passwordSet, m_passwordNone;

public:
    // Texts shown in the password field.
    void SetPasswordTexts(const QString &set, const QString &none)
    {
        m_passwordSet = set;
        m_passwordNone = none;
    }
};
