/*
 * Saves and loads a QueryModel as line-based text: two header lines, then the sections [Options],
 * [Database], [Tables], [Links] and [Columns], ended by [End]. Each record is one line of
 * tab-separated fields; escaped and fields make sure tabs, line breaks and backslashes inside
 * values keep the record on one line. Enums are stored by the names in the tables below, whose
 * order matches the enum values. FromText builds a fresh model and replaces the caller's model
 * only after a complete parse, so a failed load leaves it untouched.
 */
#include "data/querybuilder/QueryModelFile.h"

#include "core/AtomicFile.h"

#include <QFile>

namespace {

QString escaped(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        switch (c.unicode()) {
        // The backslash is escaped first of all so that a literal backslash followed by "t" cannot
        // be read back as a tab.
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QStringList fields(const QString &line)
{
    // The list starts with one empty field, so an empty line gives one empty field and each
    // unescaped tab opens a new field.
    QStringList out{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\t')) {
            out << QString();
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar n = line[++i];
            out.back() += n == QLatin1Char('t')   ? QChar('\t')
                          : n == QLatin1Char('r') ? QChar('\r')
                          : n == QLatin1Char('n') ? QChar('\n')
                                                  : n;
        } else {
            out.back() += c;
        }
    }
    return out;
}

QString line(const QStringList &values)
{
    QStringList parts;
    for (const QString &v : values)
        parts << escaped(v);
    return parts.join(QLatin1Char('\t'));
}

const char *const joinNames[] = {"INNER", "LEFT", "RIGHT"};
const char *const sortNames[] = {"", "ASC", "DESC"};
const char *const groupNames[] = {"", "GROUP BY", "COUNT", "SUM", "AVG", "MIN", "MAX"};

template <class E, size_t N> E enumOf(const QString &text, const char *const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return E(i);
    // Unknown or missing text falls back to the first value (Inner, None, None), so a damaged
    // field still loads.
    return E(0);
}

} // namespace

namespace QueryModelFile {

QString ToText(const QueryModel &m)
{
    QStringList out;
    out << QLatin1String(HeaderLine1) << QLatin1String(HeaderLine2);
    out << QStringLiteral("[Options]") << QStringLiteral("Distinct=") + (m.distinct ? '1' : '0');
    out << QStringLiteral("[Database]") << QStringLiteral("Name=") + escaped(m.database);
    out << QStringLiteral("[Tables]");
    for (const QueryTable &t : m.tables)
        out << line({t.name, QString::number(t.position.x()), QString::number(t.position.y())});
    out << QStringLiteral("[Links]");
    for (const QueryLink &l : m.links)
        out << line(
            {l.leftTable, l.leftColumn, l.rightTable, l.rightColumn, QLatin1String(joinNames[int(l.kind)])});
    out << QStringLiteral("[Columns]");
    for (const QueryColumn &c : m.columns) {
        QStringList values{c.table,
                           c.column,
                           c.shown ? QStringLiteral("1") : QStringLiteral("0"),
                           c.alias,
                           QLatin1String(sortNames[int(c.sort)]),
                           QString::number(c.sortOrder),
                           QLatin1String(groupNames[int(c.group)])};
        // The criteria follow the seven fixed fields, one per criteria line, as FromText reads
        // them from position 7 onwards.
        values << c.criteria;
        out << line(values);
    }
    out << QStringLiteral("[End]");
    // The final newline ends the [End] line like every other line.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool FromText(const QString &text, QueryModel &model)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (lines.size() < 2 || lines[0] != QLatin1String(HeaderLine1) || lines[1] != QLatin1String(HeaderLine2))
        return false;
    QueryModel m;
    QString section;
    bool ended = false;
    // Lines before the first section header fall under no section and are ignored. Reading stops
    // at [End], and anything after it is ignored.
    for (qsizetype i = 2; i < lines.size() && !ended; ++i) {
        const QString &l = lines[i];
        if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'))) {
            section = l;
            ended = section == QLatin1String("[End]");
            continue;
        }
        if (l.isEmpty())
            continue;
        const QStringList f = fields(l);
        if (section == QLatin1String("[Options]")) {
            if (l.startsWith(QLatin1String("Distinct=")))
                m.distinct = l.mid(9) == QLatin1String("1");
        } else if (section == QLatin1String("[Database]")) {
            if (l.startsWith(QLatin1String("Name=")))
                m.database = fields(l.mid(5)).front();
        } else if (section == QLatin1String("[Tables]")) {
            // Empty names and repeated tables are skipped, which keeps each table in the model
            // only once. Coordinates that are not numbers load as 0.
            if (!f.front().isEmpty() && !m.HasTable(f.front()))
                m.tables.push_back({f.front(), QPointF(f.value(1).toDouble(), f.value(2).toDouble())});
        } else if (section == QLatin1String("[Links]")) {
            // A link needs its four names; a missing kind loads as an inner join.
            if (f.size() >= 4)
                m.links.push_back({f[0], f[1], f[2], f[3], enumOf<JoinKind>(f.value(4), joinNames)});
        } else if (section == QLatin1String("[Columns]")) {
            if (f.size() < 2)
                continue;
            QueryColumn c;
            c.table = f[0];
            c.column = f[1];
            // A missing shown field means shown, matching the default of a new row.
            c.shown = f.value(2, QStringLiteral("1")) == QLatin1String("1");
            c.alias = f.value(3);
            c.sort = enumOf<SortKind>(f.value(4), sortNames);
            c.sortOrder = f.value(5).toInt();
            c.group = enumOf<GroupKind>(f.value(6), groupNames);
            for (int k = 0; k < QueryColumn::CriteriaLines; ++k)
                c.criteria[k] = f.value(7 + k);
            m.columns.push_back(c);
        }
    }
    // Without [End] the text counts as incomplete, and the caller's model is not replaced.
    if (!ended)
        return false;
    // Links and rows of tables the file does not place would name tables
    // that are not in the FROM clause.
    std::erase_if(m.links,
                  [&](const QueryLink &l) { return !m.HasTable(l.leftTable) || !m.HasTable(l.rightTable); });
    std::erase_if(m.columns, [&](const QueryColumn &c) { return !m.HasTable(c.table); });
    model = std::move(m);
    return true;
}

bool Save(const QString &fileName, const QueryModel &model, QString &reason)
{
    // The whole text is written in one call to AtomicFile::Write as UTF-8, and reason is passed to
    // it for a failure message.
    return AtomicFile::Write(fileName, ToText(model).toUtf8(), AtomicFile::NewFileMode::Default, &reason);
}

bool Load(const QString &fileName, QueryModel &model, QString &reason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is removed so the first header line compares equal.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // reason is cleared before parsing, so a false result from FromText comes with an empty
    // reason.
    reason.clear();
    return FromText(QString::fromUtf8(bytes), model);
}

} // namespace QueryModelFile
