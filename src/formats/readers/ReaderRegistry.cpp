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
        AddDatabaseReaders(all);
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
            if (nameAgrees || content == QLatin1String("sqlite") || content.startsWith(QLatin1String("json")))
                return r;
        }
    }
    for (const ReaderInfo &r : Readers())
        if (r.extensions.contains(suffix))
            return &r;
    if (!content.isEmpty())
        return FindReader(content);
    return nullptr;
}

} // namespace formats
