// Macro expansion of TMySQLDatasetBase: the SQL templates become statements
// with the table name, the changed columns and their values, and the key
// conditions of the current record.

#include "access/ClientText.h"
#include "access/MySQLStrUtils.h"
#include "access/TMySQLDatasetBase.h"
#include "access/TMySQLServer.h"
#include "dataset/TDataSource.h"

#include <QRegularExpression>

namespace {

const QString NameDelims = QStringLiteral(",;");

bool isClauseWord(const QString &upper)
{
    static const QStringList words{QStringLiteral("WHERE"),  QStringLiteral("GROUP"),
                                   QStringLiteral("HAVING"), QStringLiteral("ORDER"),
                                   QStringLiteral("LIMIT"),  QStringLiteral("PROCEDURE")};
    return words.contains(upper);
}

void chopSuffix(QString &s, int n)
{
    if (s.size() >= n)
        s.chop(n);
}

} // namespace

QString TMySQLDatasetBase::ExpandSQL(const QString &text, bool firstPass)
{
    // With no macro reference and no condition to put in, the statement goes
    // as written: rebuilding it from its tokens would fold its line breaks,
    // and a routine body is stored as it is sent.
    if (firstPass && (m_macroStart.isEmpty() || !text.contains(m_macroStart)) && ConditionText().isEmpty())
        return text;
    TBasicParser parser(text);
    parser.ConfigureForSql(m_macroStart, m_macroEnd);
    const QString delims = MacroDel();
    QString out;
    auto spaced = [&](const QString &piece) {
        out += piece;
        if (parser.CharAfterToken() == ' ')
            out += QLatin1Char(' ');
    };

    int names = 0;
    bool isSelect = false;
    bool inserted = false;
    QString condition;
    for (;;) {
        const int kind = parser.NextToken(false);
        if (kind == tkMacro) {
            spaced(ExpandMacro(ExtractToken(1, parser.TokenText(), delims)));
            continue;
        }
        if (kind == tkName || kind == tkEnd) {
            const QString token = parser.TokenText();
            if (++names == 1) {
                isSelect = token.trimmed().toUpper() == QLatin1String("SELECT");
                condition = ConditionText();
            }
            const QString upper = token.toUpper();
            if (!firstPass && isSelect && !condition.isEmpty() && !inserted &&
                (kind == tkEnd || isClauseWord(upper))) {
                inserted = true;
                if (upper == QLatin1String("WHERE"))
                    out += QStringLiteral(" WHERE ") + condition + QStringLiteral(" AND ");
                else
                    spaced(QStringLiteral(" WHERE ") + condition + QLatin1Char(' ') + token);
            } else if (kind == tkName) {
                spaced(token);
            }
            if (kind == tkEnd)
                break;
            continue;
        }
        spaced(parser.TokenText());
    }
    if (firstPass && !condition.isEmpty())
        return ExpandSQL(out, false);
    return out;
}

QString TMySQLDatasetBase::ConditionText()
{
    const QString filterPart =
        Filtered() && !Filter().isEmpty() ? QLatin1Char('(') + Filter() + QLatin1Char(')') : QString();
    const auto pairs = MasterFieldPairs();
    if (pairs.isEmpty())
        return filterPart;
    TMasterDataLink &link = MasterLink();
    TDataSet *master = link.DataSet();
    QString appended;
    for (const auto &[detail, masterName] : pairs) {
        TField *f = master && link.Active() && master->Active() && !master->IsEmpty()
                        ? master->FindField(masterName)
                        : nullptr;
        if (f && !f->IsNull())
            appended += QLatin1Char('(') + detail + QStringLiteral("='") + escape(f->AsString()) +
                        QStringLiteral("') AND ");
        else
            appended += QLatin1Char('(') + detail + QStringLiteral("=NULL) AND ");
    }
    if (!appended.isEmpty() && filterPart.isEmpty()) {
        chopSuffix(appended, 5);
        return appended;
    }
    return appended + filterPart;
}

QString TMySQLDatasetBase::FieldListText() const
{
    if (DefaultFields() || FieldCount() == 0)
        return QStringLiteral("*");
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *f = Fields(i);
        if (f->FieldKind() == fkData)
            names << f->FieldName();
    }
    return names.isEmpty() ? QStringLiteral("*") : names.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- values of the current record

bool TMySQLDatasetBase::hasCurrentBuffer() const
{
    return ActiveRecord() != ActiveSource::None;
}

StoredValue TMySQLDatasetBase::currentValue(int column)
{
    qint64 row = -1;
    switch (ActiveRecord(&row)) {
    case ActiveSource::Buffer:
        return size_t(column) < Buffer().size() ? Buffer()[size_t(column)] : StoredValue::null();
    case ActiveSource::Row:
        return StoredValue::of(GetFieldData(row, column));
    case ActiveSource::None:
        break;
    }
    return StoredValue::null();
}

StoredValue TMySQLDatasetBase::oldOrCurrentValue(int column)
{
    if (HasOldValues() && size_t(column) < OldValues().size())
        return OldValues()[size_t(column)];
    return currentValue(column);
}

int TMySQLDatasetBase::columnOfField(const TField &field) const
{
    return field.FieldNo() - 1;
}

// Bytes of binary columns (BLOB, BINARY, BIT, ...) go as a hexadecimal
// literal, so that no byte depends on a character set or on escaping; an
// empty value is '', never NULL. Text, also that of a memo field in latin1 or
// cp1251, is the escaped text in quotes: it arrived in the connection's
// character set and goes back in it, and the server converts it to the
// column's (a hex literal would be stored as the column's bytes unconverted).
QString TMySQLDatasetBase::valueLiteral(const TField &field, const StoredValue &value)
{
    if (value.isNull)
        return QStringLiteral("NULL");
    if (field.IsBlob() || field.DataType() == ftBytes) {
        const TFieldInfo *d = infoOf(field);
        if (!d || d->holdsBytes())
            return value.bytes.isEmpty() ? QStringLiteral("''") : HexLiteral(value.bytes);
    }
    return QuoteString(escape(LosslessText(value.bytes)));
}

// One item of a key condition on a column of the result: "(name=literal)",
// or "(name IS NULL)" for a null value, which "=" would never match. An
// empty (not null) text of a blob or memo field is matched as ''. The name is
// the column's own, also where a join made the field's name table.column.
// A FLOAT or DOUBLE column is compared by its text, as the server sent it:
// the stored binary value of 1.1 in a FLOAT is not the number 1.1, and the
// text of a DOUBLE may be rounded, so "=" with the text would miss the row.
QString TMySQLDatasetBase::conditionItem(int column, const TField &field, const StoredValue &value)
{
    const TFieldInfo &d = m_infos[size_t(column)];
    const QString name = m_server->QuoteIdentifier(d.name);
    if (value.isNull)
        return QLatin1Char('(') + name + QStringLiteral(" IS NULL)");
    if (field.IsBlob() && value.bytes.isEmpty())
        return QLatin1Char('(') + name + QStringLiteral("='')");
    const bool approximate = d.fieldType == 4 || d.fieldType == 5;
    // CAST(... AS CHAR) exists from 4.0.2 on.
    if (approximate && m_server->IntVer() >= 40002)
        return QStringLiteral("(CAST(") + name + QStringLiteral(" AS CHAR)=") + valueLiteral(field, value) +
               QLatin1Char(')');
    return QLatin1Char('(') + name + QLatin1Char('=') + valueLiteral(field, value) + QLatin1Char(')');
}

// The field of a result column: the one named by the column's key.
TField *TMySQLDatasetBase::fieldOfColumn(int column) const
{
    if (column < 0 || size_t(column) >= m_infos.size())
        return nullptr;
    TField *f = FindField(m_infos[size_t(column)].key);
    return f && f->FieldNo() == column + 1 ? f : nullptr;
}

std::vector<int> TMySQLDatasetBase::allColumns() const
{
    std::vector<int> columns(m_infos.size());
    for (size_t c = 0; c < columns.size(); ++c)
        columns[c] = int(c);
    return columns;
}

std::vector<int> TMySQLDatasetBase::ofTargetTable(const std::vector<int> &columns) const
{
    if (m_tableName.isEmpty() || m_tables.size() < 2)
        return columns;
    std::vector<int> own;
    for (int c : columns)
        if (m_infos[size_t(c)].tableName.compare(m_tableName, Qt::CaseInsensitive) == 0)
            own.push_back(c);
    return own.empty() ? columns : own;
}

// $MODIFIED$FIELDS&VALUES and its relatives: the columns (not) marked
// modified whose fields are writable, as name=value, names or values.
QString TMySQLDatasetBase::fieldValuesText(FieldChoice choice, FieldText form)
{
    const bool modified = choice == FieldChoice::Modified;
    const bool names = form != FieldText::Values, values = form != FieldText::Names;
    if (!hasCurrentBuffer())
        return {};
    QString out;
    if (modified && m_insertDefaults && names && values) {
        for (int c = 0; c < int(m_infos.size()); ++c)
            if (const TField *f = fieldOfColumn(c); f && !f->ReadOnly())
                return m_server->QuoteIdentifier(m_infos[size_t(c)].name) + QStringLiteral("=DEFAULT");
    }
    for (int c = 0; c < int(m_infos.size()); ++c) {
        const TField *f = fieldOfColumn(c);
        if (!f || f->ReadOnly() || ColumnModified(c) != modified)
            continue;
        if (names && values)
            out += m_server->QuoteIdentifier(m_infos[size_t(c)].name) + QLatin1Char('=') +
                   valueLiteral(*f, currentValue(columnOfField(*f)));
        else if (names)
            out += m_server->QuoteIdentifier(m_infos[size_t(c)].name);
        else
            out += valueLiteral(*f, currentValue(columnOfField(*f)));
        out += QLatin1Char(',');
    }
    chopSuffix(out, 1);
    return out;
}

// The condition over the given result columns with their old values (or
// the current ones when there are none).
QString TMySQLDatasetBase::conditionOverColumns(const std::vector<int> &columns)
{
    if (!hasCurrentBuffer())
        return {};
    QString out;
    for (int c : columns) {
        const TField *f = fieldOfColumn(c);
        if (!f)
            continue;
        out += conditionItem(c, *f, oldOrCurrentValue(c)) + QStringLiteral(" AND ");
    }
    chopSuffix(out, 5);
    return out;
}

QString TMySQLDatasetBase::conditionOverNames(const QString &names)
{
    if (!hasCurrentBuffer())
        return {};
    QString out;
    for (const QString &name : names.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const TField *f = FindField(name);
        if (!f || f->FieldNo() <= 0)
            continue;
        const int c = columnOfField(*f);
        out += conditionItem(c, *f, oldOrCurrentValue(c)) + QStringLiteral(" AND ");
    }
    chopSuffix(out, 5);
    return out;
}

QString TMySQLDatasetBase::ExpandMacro(const QString &macroName)
{
    QString name = macroName;
    if (name == QLatin1String("$RELOAD")) {
        if (m_server)
            m_server->ReloadGrants();
        return {};
    }
    if (!m_server && name.startsWith(QLatin1Char('$')) && name != QLatin1String("$FIELDS") &&
        name != QLatin1String("$WHERE"))
        return {};
    if (name == QLatin1String("$DATABASENAME"))
        return m_server->QuoteIdentifier(m_databaseName);
    if (name == QLatin1String("$TABLENAME")) {
        // A row statement names the table's database: a USE the connection
        // tracking cannot see (inside EXECUTE IMMEDIATE, a prepared
        // statement, a routine) must not send it to a table of another one.
        const QString database = m_inRowTemplate ? templateDatabase() : QString();
        if (database.isEmpty() || m_tableName.isEmpty())
            return m_server->QuoteIdentifier(m_tableName);
        return m_server->QuoteIdentifier(database) + QLatin1Char('.') +
               m_server->QuoteIdentifier(m_tableName);
    }
    if (name == QLatin1String("$FIELDNAME"))
        return m_server->QuoteIdentifier(ExtractToken(1, m_fieldName, NameDelims));
    if (name == QLatin1String("$FIELDS"))
        return FieldListText();
    if (name == QLatin1String("$WHERE")) {
        const QString c = ConditionText();
        return c.isEmpty() ? QString() : QStringLiteral("WHERE ") + c;
    }
    if (name == QLatin1String("$MODIFIED$FIELDS&VALUES"))
        return fieldValuesText(FieldChoice::Modified, FieldText::NamesAndValues);
    if (name == QLatin1String("$UNMODIFIED$FIELDS&VALUES"))
        return fieldValuesText(FieldChoice::Unmodified, FieldText::NamesAndValues);
    if (name == QLatin1String("$MODIFIED$FIELD$NAMES"))
        return fieldValuesText(FieldChoice::Modified, FieldText::Names);
    if (name == QLatin1String("$UNMODIFIED$FIELD$NAMES"))
        return fieldValuesText(FieldChoice::Unmodified, FieldText::Names);
    if (name == QLatin1String("$MODIFIED$FIELD$VALUES"))
        return fieldValuesText(FieldChoice::Modified, FieldText::Values);
    if (name == QLatin1String("$UNMODIFIED$FIELD$VALUES"))
        return fieldValuesText(FieldChoice::Unmodified, FieldText::Values);
    if (name == QLatin1String("$OLD$FIELDS&VALUES") ||
        (name == QLatin1String("$PRIMARYFIELDS&VALUES") && m_primaryKeys.empty())) {
        // A condition made of every column may match several equal rows;
        // the statement is then limited to one (see send).
        m_allColumnCondition = hasCurrentBuffer();
        return conditionOverColumns(ofTargetTable(allColumns()));
    }
    if (name == QLatin1String("$FIELDNAMES&VALUES"))
        return conditionOverNames(m_fieldName);
    // The key columns are kept by column, so a name with "," or ";" in it
    // stays one name.
    if (name == QLatin1String("$PRIMARYFIELDS&VALUES"))
        return conditionOverColumns(ofTargetTable(m_primaryKeys));
    if (name == QLatin1String("$UNIQUEFIELDS&VALUES"))
        return conditionOverColumns(ofTargetTable(m_uniqueKeys));
    if (name == QLatin1String("$MULTIFIELDS&VALUES"))
        return conditionOverColumns(ofTargetTable(m_multipleKeys));
    if (name == QLatin1String("$FIELDNAMES&VALUES$COMMA")) {
        if (!hasCurrentBuffer())
            return {};
        QString out;
        for (const QString &n :
             m_fieldName.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
            const TField *f = FindField(n);
            if (!f)
                continue;
            out += m_server->QuoteIdentifier(f->FieldName()) + QLatin1Char('=') +
                   valueLiteral(*f, currentValue(columnOfField(*f))) + QLatin1Char(',');
        }
        chopSuffix(out, 1);
        return out;
    }
    if (name == QLatin1String("$FIELDNAME$VALUE"))
        name = ExtractToken(1, m_fieldName, NameDelims).toUpper();

    // Any other name: a field's value (OLD$name: its old value), else the
    // macro item's value.
    bool old = false;
    if (ExtractToken(1, name, QStringLiteral("$")) == QLatin1String("OLD")) {
        name = ExtractToken(2, name, QStringLiteral("$"));
        old = HasOldValues();
    }
    if (const TField *f = FindField(name)) {
        if (!hasCurrentBuffer() || !m_server || f->FieldNo() <= 0)
            return {};
        const int column = columnOfField(*f);
        return valueLiteral(*f, old ? oldOrCurrentValue(column) : currentValue(column));
    }
    if (const TMySQLMacro *m = m_macros.FindMacro(name))
        return m->Value();
    return {};
}
