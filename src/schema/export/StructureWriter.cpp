#include "schema/export/StructureWriter.h"

namespace StructureScript {

namespace {

const QLatin1String End(";\r\n");

void writePrograms(const Entries &entries, const std::function<void(const QByteArray &)> &out,
                   const std::function<bool(Program::Kind)> &which)
{
    for (const Program &p : entries.programs) {
        if (!which(p.kind))
            continue;
        QString text;
        for (const QString &s : p.before)
            text += s + End;
        // The client ends a statement at ";": a body holds many, so the
        // program ends at ";;" instead, as the server's own dump tool does.
        text += QStringLiteral("DELIMITER ;;\r\n") + p.text + QStringLiteral(";;\r\nDELIMITER ;\r\n");
        for (const QString &s : p.after)
            text += s + End;
        out(text.toUtf8());
    }
}

} // namespace

void WriteStatements(const Entries &entries, const QString &quotedDatabase, bool databaseName,
                     const std::function<void(const QByteArray &)> &out,
                     const std::function<void(const QString &)> &afterTable)
{
    qsizetype first = 0;
    if (entries.wholeDatabase) {
        first = 1;
        if (databaseName && !entries.texts.isEmpty())
            out((entries.texts[0] + End + QStringLiteral("USE ") + quotedDatabase + End).toUtf8());
    }
    const auto isTable = [&](qsizetype i) { return !entries.tables.value(i).isEmpty(); };
    // Base tables (a table export of a view: the view) first.
    for (qsizetype i = first; i < entries.texts.size(); ++i) {
        if (!isTable(i) && entries.wholeDatabase)
            continue;
        out((entries.texts[i] + End).toUtf8());
        if (isTable(i) && afterTable)
            afterTable(entries.tables[i]);
    }
    using K = Program::Kind;
    writePrograms(entries, out, [](K k) { return k == K::Function || k == K::Procedure; });
    // Views after the functions they may call.
    if (entries.wholeDatabase)
        for (qsizetype i = first; i < entries.texts.size(); ++i)
            if (!isTable(i))
                out((entries.texts[i] + End).toUtf8());
    // Triggers after the rows, which must not fire them again.
    writePrograms(entries, out, [](K k) { return k == K::Trigger || k == K::Event; });
}

} // namespace StructureScript
