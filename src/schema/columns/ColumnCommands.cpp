/*
 * Binds the structure view's column commands: add, change, drop and rename a column, and add or
 * remove auto_increment. Each command reads the selected column from the current row of Q_1, whose
 * fields Field, Type, Null, Key, Extra and Default it uses. It then builds an ALTER TABLE
 * statement, sends it in the current database and refreshes the structure. Add and change use the
 * shared TFSpalte editor. Change first reads the column's full definition with
 * ColumnDefinition::Read and, where it gets one, edits that text so attributes the editor cannot
 * show survive.
 */
#include "schema/columns/ColumnCommands.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "dataset/TField.h"
#include "schema/SchemaPrompts.h"
#include "schema/SchemaStatements.h"
#include "schema/columns/ColumnDefinition.h"
#include "schema/columns/TFSpalte.h"
#include "shell/CommandRegistry.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

using ColumnDefinition::Existing;

namespace {

// Restores the editor after an edit, whatever its outcome.
class EditorRestore
{
public:
    explicit EditorRestore(TFSpalte &e) : m_e(e) {}
    // Undoes what M_SpalteAendernClick locks or hides (the name field and the position picker),
    // which the add command needs back.
    ~EditorRestore()
    {
        m_e.E_Field()->setEnabled(true);
        m_e.CB_Position()->setVisible(true);
        m_e.L_Position()->setVisible(true);
    }
    EditorRestore(const EditorRestore &) = delete;
    EditorRestore &operator=(const EditorRestore &) = delete;

private:
    TFSpalte &m_e;
};

// The words of a type's suffix that its definition keeps in the type's own
// place (unsigned, zerofill): a compression comment stays where the
// definition has it and must not be written a second time.
QString signWords(const QString &suffix)
{
    // Matching is case-insensitive and the words keep their order. For example, "unsigned
    // zerofill" gives " unsigned zerofill".
    QStringList kept;
    for (const QString &w : suffix.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (w.compare(QLatin1String("unsigned"), Qt::CaseInsensitive) == 0 ||
            w.compare(QLatin1String("signed"), Qt::CaseInsensitive) == 0 ||
            w.compare(QLatin1String("zerofill"), Qt::CaseInsensitive) == 0)
            kept << w;
    // With no sign word the result is empty, not a lone space, so nothing is added to the type
    // text.
    return kept.isEmpty() ? QString() : QLatin1Char(' ') + kept.join(QLatin1Char(' '));
}

QString nullText(const TFSpalte &e)
{
    // Index 1 of the NULL box means NOT NULL; any other index, 0 included, means NULL.
    return e.E_NULL()->currentIndex() == 1 ? QStringLiteral("NOT NULL") : QStringLiteral("NULL");
}

} // namespace

ColumnCommands::ColumnCommands(MainFrame &main) : m_main(main)
{
    // Each menu command name is bound to a handler; the lambdas hold this, so the handlers run on
    // this object.
    main.SetCommand(QStringLiteral("M_TabSpalteNeu"), [this] { M_TabSpalteNeuClick(); });
    main.SetCommand(QStringLiteral("M_SpalteLoeschen"), [this] { M_SpalteLoeschenClick(); });
    main.SetCommand(QStringLiteral("M_SpalteAendern"), [this] { M_SpalteAendernClick(); });
    main.SetCommand(QStringLiteral("M_SpalteRename"), [this] { M_SpalteRenameClick(); });
    main.SetCommand(QStringLiteral("M_Auto1"), [this] { M_Auto1Click(); });
    main.SetCommand(QStringLiteral("autoincremententfernen1"), [this] { autoincremententfernen1Click(); });
    // A double click on the structure grid runs M_SpalteAendern through the
    // grid's own connection (StructureGrids), once.
}

TFSpalte &ColumnCommands::editor()
{
    // Throws when TFSpalte was never registered, so callers never receive null.
    TFSpalte *e = m_main.Windows().Find<TFSpalte>();
    if (!e)
        throw std::logic_error("no window TFSpalte");
    return *e;
}

QString ColumnCommands::row(const char *field) const
{
    TMySQLDataset &q1 = m_main.Q_1();
    // A closed or empty listing gives an empty string, so callers see an empty column name and
    // stop.
    if (!q1.Active() || q1.RecordCount() == 0)
        return QString();
    TField *f = q1.FindField(QLatin1String(field));
    // A field the listing does not have also gives an empty string.
    return f ? f->AsString() : QString();
}

bool ColumnCommands::readEditable(const QString &column, Existing &out)
{
    const std::optional<Existing> existing =
        ColumnDefinition::Read(m_main, m_main.CurrentDatabase(), m_main.CurrentTable(), column);
    // A generated column is refused with a message naming it; false tells the caller to stop
    // without opening the editor.
    if (existing && existing->generated) {
        // No field of the editor holds a generation expression: MODIFY
        // would turn the column into a plain one.
        prompts().showInfo(LayerTexts::Format(m_main.GetText(9380), {column}));
        return false;
    }
    // A fallback from the listing has an empty definition, and that empty definition later selects
    // rebuiltModify.
    out = existing ? *existing : fromStructureRow();
    return true;
}

Existing ColumnCommands::fromStructureRow() const
{
    // Only when SHOW CREATE TABLE did not show the column: DESC tells NULL
    // from a value, not a literal from an expression.
    Existing e;
    TField *f = m_main.Q_1().FindField(QStringLiteral("Default"));
    // A NULL Default means DEFAULT NULL only for a nullable column (Null is YES); otherwise it
    // means the column has no default.
    if (!f || f->IsNull()) {
        e.defaultKind =
            row("Null") == QLatin1String("YES") ? Existing::Default::Null : Existing::Default::None;
    } else {
        e.defaultKind = Existing::Default::Literal;
        e.defaultValue = f->AsString();
    }
    return e;
}

void ColumnCommands::send(const QString &sql)
{
    ExecuteInDatabase(m_main, m_main.CurrentDatabase(), sql);
}

QString ColumnCommands::AddStatement(const TFSpalte &e)
{
    TMySQLServer &server = m_main.MainServer();
    const QString keyword = e.E_Type()->currentText();
    const bool autoIncrement = e.CB_auto()->isChecked();
    // The first matching case wins: the NULL box; then a typed value quoted by Literal; then no
    // clause for auto_increment or for types that take no empty default; otherwise an empty string
    // default.
    QString defaultPart;
    if (e.CB_DefaultNULL()->isChecked())
        defaultPart = QStringLiteral(" DEFAULT NULL ");
    else if (!e.E_Default()->text().isEmpty())
        defaultPart =
            QStringLiteral(" default ") + ColumnDefinition::Literal(server, e.E_Default()->text()) + " ";
    else if (autoIncrement || ColumnDefinition::TakesNoEmptyDefault(keyword))
        defaultPart = QStringLiteral(" "); // strict mode refuses '' on these
    else
        defaultPart = QStringLiteral(" default '' ");
    bool first = false;
    QString after;
    // PositionClause sets first or after; when neither is set, position stays empty and no
    // position clause is written.
    e.PositionClause(first, after);
    const QString position = first             ? QStringLiteral("FIRST")
                             : after.isEmpty() ? QString()
                                               : QStringLiteral("AFTER ") + server.QuoteIdentifier(after);
    // Empty pieces leave extra spaces in the statement, which the server ignores. auto_increment
    // is always written together with PRIMARY KEY here.
    return QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(m_main.CurrentTable()) + " ADD " +
           server.QuoteIdentifier(e.E_Field()->text()) + " " +
           ColumnDefinition::TypeText(server, keyword, e.E_Size()->text()) + defaultPart + nullText(e) +
           "  " + (autoIncrement ? QStringLiteral("auto_increment PRIMARY KEY") : QString()) + " " +
           position + ";";
}

void ColumnCommands::M_TabSpalteNeuClick()
{
    // Without a selected table the command returns without any message.
    if (m_main.CurrentTable().isEmpty())
        return;
    TFSpalte &e = editor();
    e.setWindowTitle(m_main.GetText(9029));
    e.E_Field()->setEnabled(true);
    e.E_NULL()->setCurrentIndex(0);
    e.CB_DefaultNULL()->setChecked(false);
    e.E_Size()->clear();
    QStringList columns;
    m_main.MainServer().GetFieldNames(m_main.CurrentDatabase(), m_main.CurrentTable(), columns);
    // The current record number is passed to FillPositions along with the column names, or -2 when
    // the listing is closed.
    const int current = m_main.Q_1().Active() ? int(m_main.Q_1().RecNo()) : -2;
    e.FillPositions(columns, current);
    // Cancel sends nothing and skips the refresh.
    if (prompts().showModal(&e) != QDialog::Accepted)
        return;
    {
        // The working window shows only while the statement runs; the scope closes before the
        // refresh starts.
        WorkingWindowScope working(m_main.Working());
        send(AddStatement(e));
    }
    m_main.RefreshStructure();
}

void ColumnCommands::M_SpalteAendernClick()
{
    // Unlike add, change tells the user when no table is selected.
    if (m_main.CurrentTable().isEmpty()) {
        prompts().showInfo(m_main.GetText(9020));
        return;
    }
    const QString column = row("Field");
    if (column.isEmpty())
        return;
    Existing old;
    if (!readEditable(column, old))
        return;
    TFSpalte &e = editor();
    // From here on, every exit, including an error thrown by send, re-enables the name field and
    // shows the position picker again.
    EditorRestore restore(e);
    e.setWindowTitle(m_main.GetText(9021));
    e.E_Field()->setText(column);
    // The listing's Type is split into keyword, size and suffix. Only keyword and size go into the
    // editor; the suffix is used later when building the statement.
    const ColumnDefinition::TypeParts type = ColumnDefinition::SplitType(row("Type"));
    e.E_Type()->setCurrentText(type.keyword);
    e.E_Size()->setText(type.size);
    const bool defaultNull = old.defaultKind == Existing::Default::Null;
    // A NULL default shows as an empty field with the NULL box ticked, so the field text alone
    // cannot tell NULL from an empty value.
    const QString shownDefault = defaultNull ? QString() : old.defaultValue;
    e.E_Default()->setText(shownDefault);
    e.CB_Position()->setVisible(false);
    e.L_Position()->setVisible(false);
    e.CB_DefaultNULL()->setChecked(defaultNull);
    // The NULL box mirrors the listing: index 0 for Null YES, index 1 otherwise.
    e.E_NULL()->setCurrentIndex(row("Null") == QLatin1String("YES") ? 0 : 1);
    e.CB_auto()->setChecked(row("Extra").contains(QLatin1String("auto_increment"), Qt::CaseInsensitive));
    e.E_Field()->setEnabled(false);
    // The record number is kept so the refreshed listing can return to the same row.
    const qint64 position = m_main.Q_1().RecNo();
    // These are read after the editor is filled, so they hold the values the user saw, and changes
    // are judged against them.
    const int oldNull = e.E_NULL()->currentIndex();
    const bool oldAuto = e.CB_auto()->isChecked();
    if (prompts().showModal(&e) == QDialog::Accepted) {
        const QString keyword = e.E_Type()->currentText();
        const bool sameType = keyword.compare(type.keyword, Qt::CaseInsensitive) == 0;
        // The keyword is compared case-insensitively but the size exactly, so "11" changed to
        // "011" counts as a type change.
        const bool typeChanged = !sameType || e.E_Size()->text() != type.size;
        const bool defaultUntouched =
            e.E_Default()->text() == shownDefault && e.CB_DefaultNULL()->isChecked() == defaultNull;
        const bool nullChanged = e.E_NULL()->currentIndex() != oldNull;
        const bool autoChanged = e.CB_auto()->isChecked() != oldAuto;
        // OK without a change changes nothing: no statement at all (an ALTER
        // would rebuild the table, and a system-versioned one refuses it).
        if (typeChanged || !defaultUntouched || nullChanged || autoChanged) {
            // An empty definition means Read found nothing, so the statement is assembled from the
            // editor and the listing instead of edited.
            const QString sql = old.definition.isEmpty()
                                    ? rebuiltModify(e, column, old, type, defaultNull, shownDefault)
                                    : editedModify(e, column, old, type);
            WorkingWindowScope working(m_main.Working());
            send(sql);
        }
    }
    // Reached on cancel and on an unchanged OK as well; a refused statement throws out of send
    // before this line.
    m_main.RefreshStructure();
    TMySQLDataset &q1 = m_main.Q_1();
    // The old row is selected again only if the refreshed listing still has that many rows.
    if (q1.Active() && position >= 0 && position < q1.RecordCount())
        q1.SetRecNo(position);
}

namespace {

// The DEFAULT clause for an edited default: NULL, the literal typed, or for
// an emptied field none where '' is no value of the type, else ''.
QString defaultClauseOf(TMySQLServer &server, const TFSpalte &e, const QString &keyword)
{
    if (e.CB_DefaultNULL()->isChecked())
        return QStringLiteral("DEFAULT NULL");
    if (!e.E_Default()->text().isEmpty())
        return QStringLiteral("DEFAULT ") + ColumnDefinition::Literal(server, e.E_Default()->text());
    if (e.CB_auto()->isChecked() || ColumnDefinition::TakesNoEmptyDefault(keyword))
        return QString();
    return QStringLiteral("DEFAULT ''");
}

} // namespace

// The column's definition as SHOW CREATE TABLE gives it, with only what the
// user changed in the editor replaced: every attribute the editor has no
// field for (CHECK, INVISIBLE, COMPRESSED, generation, ...) stays.
QString ColumnCommands::editedModify(const TFSpalte &e, const QString &column, const Existing &old,
                                     const ColumnDefinition::TypeParts &type)
{
    TMySQLServer &server = m_main.MainServer();
    const QString keyword = e.E_Type()->currentText();
    const bool sameType = keyword.compare(type.keyword, Qt::CaseInsensitive) == 0;
    ColumnDefinition::Edit edit;
    if (!sameType || e.E_Size()->text() != type.size) {
        // The old sign words are kept only when the keyword stays the same: resizing INT UNSIGNED
        // keeps unsigned, but switching to VARCHAR drops it.
        edit.type = ColumnDefinition::TypeText(server, keyword, e.E_Size()->text(),
                                               sameType ? signWords(type.suffix) : QString());
        // A character set belongs only to character types, so a switch to a non-character type
        // asks EditDefinition to drop it.
        edit.dropCharset = !ColumnDefinition::IsCharacterType(keyword);
    }
    const bool defaultNull = old.defaultKind == Existing::Default::Null;
    const QString shownDefault = defaultNull ? QString() : old.defaultValue;
    // The same comparison as in M_SpalteAendernClick decides whether the default is rewritten at
    // all.
    if (e.E_Default()->text() != shownDefault || e.CB_DefaultNULL()->isChecked() != defaultNull)
        edit.defaultClause = defaultClauseOf(server, e, keyword);
    const bool notNull = e.E_NULL()->currentIndex() == 1;
    // NOT NULL is set only when the editor differs from the listing's Null column; parts of edit
    // left unset keep their text in the definition.
    if (notNull != (row("Null") != QLatin1String("YES")))
        edit.notNull = notNull;
    const bool autoIncrement = e.CB_auto()->isChecked();
    // The auto_increment attribute is likewise set only when it differs from what the listing's
    // Extra column shows.
    if (autoIncrement != row("Extra").contains(QLatin1String("auto_increment"), Qt::CaseInsensitive))
        edit.autoIncrement = autoIncrement;
    return QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(m_main.CurrentTable()) + " MODIFY " +
           server.QuoteIdentifier(column) + " " + ColumnDefinition::EditDefinition(old.definition, edit);
}

// Without SHOW CREATE TABLE (the oldest servers) the definition is built
// from the editor and what DESC tells.
QString ColumnCommands::rebuiltModify(const TFSpalte &e, const QString &column, const Existing &old,
                                      const ColumnDefinition::TypeParts &type, bool defaultNull,
                                      const QString &shownDefault)
{
    TMySQLServer &server = m_main.MainServer();
    const QString keyword = e.E_Type()->currentText();
    const bool sameType = keyword.compare(type.keyword, Qt::CaseInsensitive) == 0;
    QString defaultPart;
    const bool defaultUntouched =
        e.E_Default()->text() == shownDefault && e.CB_DefaultNULL()->isChecked() == defaultNull;
    // An untouched default is restated from what was read: an expression verbatim, none as
    // nothing, and a literal quoted again, so an empty literal becomes ''. Only an edited or
    // emptied field falls through to the same rules as add.
    if (e.CB_DefaultNULL()->isChecked()) {
        defaultPart = QStringLiteral(" DEFAULT NULL ");
    } else if (defaultUntouched && old.defaultKind == Existing::Default::Expression) {
        defaultPart = QStringLiteral(" default ") + old.defaultValue + " ";
    } else if (defaultUntouched && old.defaultKind == Existing::Default::None) {
        defaultPart = QStringLiteral(" ");
    } else if (!e.E_Default()->text().isEmpty() ||
               (defaultUntouched && old.defaultKind == Existing::Default::Literal)) {
        defaultPart =
            QStringLiteral(" default ") + ColumnDefinition::Literal(server, e.E_Default()->text()) + " ";
    } else if (e.CB_auto()->isChecked() || ColumnDefinition::TakesNoEmptyDefault(keyword)) {
        defaultPart = QStringLiteral(" ");
    } else {
        defaultPart = QStringLiteral(" default '' ");
    }
    const QString onUpdate =
        old.onUpdate.isEmpty() ? QString() : QStringLiteral("on update ") + old.onUpdate + " ";
    // The old charset text is kept only while the new type is a character type.
    const QString charset = ColumnDefinition::IsCharacterType(keyword) ? old.charset : QString();
    const QString comment =
        old.comment.isEmpty() ? QString()
                              : QStringLiteral(" COMMENT ") + ColumnDefinition::Literal(server, old.comment);
    // The definition is rebuilt in full: type with suffix, charset, default, on update,
    // auto_increment, nullability and comment, because MODIFY replaces every attribute it does not
    // restate.
    return QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(m_main.CurrentTable()) + " MODIFY " +
           server.QuoteIdentifier(column) + " " +
           ColumnDefinition::TypeText(server, keyword, e.E_Size()->text(),
                                      sameType ? type.suffix : QString()) +
           charset + defaultPart + onUpdate + " " +
           (e.CB_auto()->isChecked() ? QStringLiteral("auto_increment") : QString()) + " " + nullText(e) +
           comment + "  ;";
}

void ColumnCommands::M_SpalteLoeschenClick()
{
    const QString column = row("Field");
    if (m_main.CurrentTable().isEmpty() || column.isEmpty())
        return;
    SchemaPrompts ask(m_main);
    // The plain confirmation is used, not the typed one; it shows the column name.
    if (!ask.ConfirmDelete(SchemaPrompts::Confirmation::Plain, m_main.GetText(9022), m_main.GetText(9023),
                           column))
        return;
    TMySQLServer &server = m_main.MainServer();
    {
        WorkingWindowScope working(m_main.Working());
        // The column name is quoted by the server object, so names with spaces or reserved words
        // still work.
        send(QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(m_main.CurrentTable()) +
             " DROP COLUMN " + server.QuoteIdentifier(column));
    }
    m_main.RefreshStructure();
}

void ColumnCommands::M_SpalteRenameClick()
{
    const QString column = row("Field");
    if (m_main.CurrentTable().isEmpty() || column.isEmpty())
        return;
    SchemaPrompts ask(m_main);
    QString name;
    // The current name is proposed in the prompt; on cancel nothing is sent and no refresh runs.
    if (!ask.AskName(m_main.GetText(9037), m_main.GetText(9038), column, name))
        return;
    TMySQLServer &server = m_main.MainServer();
    // The table name is quoted once here and reused in both statement forms below.
    const QString table = server.QuoteIdentifier(m_main.CurrentTable());
    const quint32 v = server.IntVer();
    // RENAME COLUMN keeps the whole definition (MariaDB 10.5.2, MySQL 8.0);
    // CHANGE with the type alone would drop NOT NULL, the default and the rest.
    const bool hasRenameColumn = v >= 100502 || (v >= 80000 && v < 100000);
    QString sql;
    if (hasRenameColumn) {
        sql = QStringLiteral("ALTER TABLE ") + table + " RENAME COLUMN " + server.QuoteIdentifier(column) +
              " TO " + server.QuoteIdentifier(name);
    } else {
        const std::optional<Existing> existing =
            ColumnDefinition::Read(m_main, m_main.CurrentDatabase(), m_main.CurrentTable(), column);
        // Read's full definition follows the new name when found; otherwise only the listing's
        // Type does.
        sql = QStringLiteral("ALTER TABLE ") + table + " CHANGE " + server.QuoteIdentifier(column) + " " +
              server.QuoteIdentifier(name) + " " + (existing ? existing->definition : row("Type"));
    }
    {
        WorkingWindowScope working(m_main.Working());
        send(sql);
    }
    m_main.RefreshStructure();
}

void ColumnCommands::M_Auto1Click()
{
    if (m_main.CurrentTable().isEmpty())
        return;
    // auto_increment is offered only on a primary key column that does not have it yet; each
    // refusal shows its own message.
    if (row("Key") != QLatin1String("PRI")) {
        prompts().showInfo(m_main.GetText(9047));
        return;
    }
    if (row("Extra").contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)) {
        prompts().showInfo(m_main.GetText(9048));
        return;
    }
    TMySQLServer &server = m_main.MainServer();
    // The column is read from the listing after both checks, since they rely only on Key and
    // Extra.
    const QString column = row("Field");
    const QString type = row("Type");
    const QString n =
        row("Null") == QLatin1String("YES") ? QStringLiteral("NULL") : QStringLiteral("NOT NULL");
    Existing old;
    if (!readEditable(column, old))
        return;
    const QString comment =
        old.comment.isEmpty() ? QString()
                              : QStringLiteral(" COMMENT ") + ColumnDefinition::Literal(server, old.comment);
    // MODIFY restates the type from the listing, the read charset, nullability and comment, then
    // appends auto_increment.
    send(QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(m_main.CurrentTable()) + " MODIFY " +
         server.QuoteIdentifier(column) + " " + type + old.charset + " " + n + comment + " auto_increment;");
    // Unlike add, change and drop, this command shows no working window while the statement runs.
    m_main.RefreshStructure();
}

void ColumnCommands::autoincremententfernen1Click()
{
    if (m_main.CurrentTable().isEmpty())
        return;
    if (!row("Extra").contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)) {
        prompts().showInfo(m_main.GetText(9049));
        return;
    }
    TMySQLServer &server = m_main.MainServer();
    const QString column = row("Field");
    const QString n =
        row("Null") == QLatin1String("YES") ? QStringLiteral("NULL") : QStringLiteral("NOT NULL");
    Existing old;
    if (!readEditable(column, old))
        return;
    const QString comment =
        old.comment.isEmpty() ? QString()
                              : QStringLiteral(" COMMENT ") + ColumnDefinition::Literal(server, old.comment);
    // The same statement as in M_Auto1Click without auto_increment at the end; leaving it out of
    // MODIFY is what removes it.
    send(QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(m_main.CurrentTable()) + " MODIFY " +
         server.QuoteIdentifier(column) + " " + row("Type") + old.charset + " " + n + comment + ";");
    m_main.RefreshStructure();
}
