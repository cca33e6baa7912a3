/*
 * Translates between the table type captions the menus show and the engine names servers report.
 * It also builds the list of types a server can create, and the clause that names a type in a
 * statement.
 */
#include "schema/TableTypes.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"

namespace {

struct Caption
{
    const char *caption;
    const char *engine; // the name servers with SHOW ENGINES use
};
// Only these three captions differ from the server's engine names; every other engine keeps one
// name both ways.
constexpr Caption kCaptions[] = {{"HEAP", "MEMORY"}, {"MERGE", "MRG_MyISAM"}, {"BDB", "BerkeleyDB"}};

QString captionOf(const QString &engine)
{
    for (const Caption &c : kCaptions)
        if (engine.compare(QLatin1String(c.engine), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.caption);
    // An engine with no caption, for example InnoDB, comes back unchanged.
    return engine;
}

} // namespace

namespace TableTypes {

const QStringList &Fixed()
{
    static const QStringList list = {
        QStringLiteral("ISAM"),   QStringLiteral("MyISAM"), QStringLiteral("HEAP"),  QStringLiteral("MERGE"),
        QStringLiteral("InnoDB"), QStringLiteral("BDB"),    QStringLiteral("Gemini")};
    return list;
}

QStringList Available(TMySQLServer &server)
{
    // Servers before 4.1.2 have no SHOW ENGINES, so they are offered the fixed list without any
    // check.
    if (server.IntVer() < 40102)
        return Fixed();
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetSQL(QStringLiteral("SHOW ENGINES"));
    q.Open();
    QStringList offered;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString support = q.FieldByName(QStringLiteral("Support"))->AsString();
        if (support.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
            support.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0)
            offered << captionOf(q.FieldByName(QStringLiteral("Engine"))->AsString());
    }
    q.Close();
    QStringList result;
    // Known types come first in fixed-list order, then the server's other engines in its order.
    // For example, offered InnoDB, MyISAM, ARCHIVE gives MyISAM, InnoDB, ARCHIVE.
    for (const QString &type : Fixed())
        if (offered.contains(type, Qt::CaseInsensitive))
            result << type;
    for (const QString &type : offered)
        if (!result.contains(type, Qt::CaseInsensitive))
            result << type;
    return result;
}

QString Clause(const TMySQLServer &server, const QString &type)
{
    if (server.IntVer() < 40018)
        return QStringLiteral(" TYPE=") + type;
    QString engine = type;
    // Captions are mapped back only from 4.1.2 on, so HEAP becomes ENGINE=MEMORY there; between
    // 4.0.18 and 4.1.2 the caption is sent as it is after ENGINE=.
    if (server.IntVer() >= 40102)
        for (const Caption &c : kCaptions)
            if (type.compare(QLatin1String(c.caption), Qt::CaseInsensitive) == 0)
                engine = QString::fromLatin1(c.engine);
    return QStringLiteral(" ENGINE=") + engine;
}

} // namespace TableTypes
