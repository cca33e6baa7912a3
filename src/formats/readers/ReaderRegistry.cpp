#include "formats/TableReader.h"
#include "formats/readers/TextReader.h"

#include <QFile>
#include <QFileInfo>

namespace formats {

void AddTextReaders(std::vector<ReaderInfo> &readers)
{
    const auto make = [] { return std::unique_ptr<TableReader>(new TextReader); };
    readers.push_back({QStringLiteral("text"),
                       QStringLiteral("Text"),
                       {QStringLiteral("txt"), QStringLiteral("asc")},
                       true,
                       make});
    readers.push_back({QStringLiteral("csv"),
                       QStringLiteral("CSV / TSV"),
                       {QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("tab")},
                       true,
                       make});
}

const std::vector<ReaderInfo> &Readers()
{
    static const std::vector<ReaderInfo> readers = [] {
        std::vector<ReaderInfo> all;
        AddTextReaders(all);
        AddStructuredReaders(all);
        AddLegacyReaders(all);
        AddDatabaseReaders(all);
        // Formats whose cells carry typed values (C-locale numbers, ISO dates),
        // never display text: the wizard's data formats would misread them.
        for (ReaderInfo &r : all)
            if (QStringList{"dbase", "xlsx", "ods", "json", "jsonl", "sqlite", "access", "odbc"}.contains(
                    r.id))
                r.typedValues = true;
        for (ReaderInfo &r : all) {
            if (QStringList{"xml", "sqlite", "access", "odbc"}.contains(r.id))
                r.binaryForm = BinaryForm::AsRead;
            else if (QStringList{"json", "jsonl"}.contains(r.id))
                r.binaryForm = BinaryForm::Base64;
        }
        return all;
    }();
    return readers;
}

const ReaderInfo *FindReader(const QString &id)
{
    for (const ReaderInfo &r : Readers())
        if (r.id == id)
            return &r;
    return nullptr;
}

const ReaderInfo *GuessReader(const QString &path)
{
    // What the first bytes say wins over the name.
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(512);
    const auto byContent = [&]() -> QString {
        if (head.startsWith("SQLite format 3"))
            return QStringLiteral("sqlite");
        // An OLE2 compound file: of the formats read here, only XLS is one.
        if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return QStringLiteral("xls");
        // Lotus and Quattro Pro sheets open with a BOF record of two bytes
        // holding the version.
        if (head.size() >= 6 && head.startsWith(QByteArray("\0\0\2\0", 4))) {
            const QByteArray version = head.mid(4, 2);
            if (version == QByteArray("\x20\x51", 2))
                return QStringLiteral("wq1");
            if (version == QByteArray("\x04\x04", 2) || version == QByteArray("\x05\x04", 2) ||
                version == QByteArray("\x06\x04", 2))
                return QStringLiteral("wk1");
        }
        QByteArray start = head.trimmed();
        if (start.startsWith("\xEF\xBB\xBF"))
            start = start.mid(3).trimmed();
        if (start.startsWith("<?xml") || start.startsWith("<"))
            return start.toLower().contains("<html") || start.toLower().contains("<!doctype html")
                       ? QStringLiteral("html")
                       : QStringLiteral("xml");
        if (start.startsWith("["))
            return QStringLiteral("json");
        if (start.startsWith("{"))
            return QStringLiteral("jsonl");
        return {};
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString content = byContent();
    if (!content.isEmpty()) {
        if (const ReaderInfo *r = FindReader(content)) {
            // An HTML or XHTML file is XML too: the name tells them apart.
            const bool nameAgrees = r->extensions.contains(suffix);
            if (nameAgrees || content == QLatin1String("sqlite") || content == QLatin1String("xls") ||
                content.startsWith(QLatin1String("json")))
                return r;
        }
    }
    // A .db file that is no SQLite database is a Paradox table.
    if (suffix == QLatin1String("db") && content != QLatin1String("sqlite") && !head.isEmpty())
        return FindReader(QStringLiteral("paradox"));
    for (const ReaderInfo &r : Readers())
        if (r.extensions.contains(suffix))
            return &r;
    if (!content.isEmpty())
        return FindReader(content);
    return nullptr;
}

} // namespace formats
