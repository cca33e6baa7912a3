#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/FileStamp.h"
#include "core/TextDecoding.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <atomic>

namespace {

// A missing file reads as empty. readable is false only when the file exists
// and could not be read whole.
QString readFile(const QString &path, bool *readable = nullptr, QString *error = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const bool missing = !f.exists();
        if (readable)
            *readable = missing;
        if (error && !missing)
            *error = f.errorString();
        return QString();
    }
    const QByteArray bytes = f.readAll();
    const bool ok = f.error() == QFileDevice::NoError;
    if (readable)
        *readable = ok;
    if (error && !ok)
        *error = f.errorString();
    return ok ? TextDecoding::utf8OrWindows1252(bytes) : QString();
}

QStringList splitLines(const QString &text, bool *crlf = nullptr)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (crlf)
        *crlf = !lines.isEmpty() && lines.first().endsWith(QLatin1Char('\r'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line break
    return lines;
}

// "[name]" -> name; the closing bracket may be missing.
bool sectionName(const QString &line, QString &name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
    return true;
}

bool entry(const QString &line, QString &key, QString &value)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// --- IniDocument

IniDocument IniDocument::Load(const QString &path)
{
    return Parse(readFile(path));
}

IniDocument IniDocument::Parse(const QString &text)
{
    IniDocument doc;
    Section *current = nullptr;
    QString name, key, value;
    for (const QString &line : splitLines(text)) {
        if (sectionName(line, name)) {
            // A repeated section name continues nowhere: lookups stop at the first.
            doc.m_sections.push_back({name, {}});
            current = &doc.m_sections.back();
        } else if (current && entry(line, key, value)) {
            const QString folded = key.toCaseFolded();
            if (!current->values.contains(folded))
                current->values.insert(folded, value);
        }
    }
    return doc;
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

bool IniDocument::HasValue(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && s->values.contains(key.trimmed().toCaseFolded());
}

QString IniDocument::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const auto it = s->values.constFind(key.trimmed().toCaseFolded());
    if (it == s->values.constEnd())
        return defaultValue;
    return it->left(MaxValueLength);
}

QStringList IniDocument::Sections() const
{
    QStringList out;
    for (const Section &s : m_sections)
        out << s.name;
    return out;
}

// --- IniFile

namespace {

std::atomic<quint64> g_writes{0};

// The document last parsed per file, with the file's stamp and the count of
// our own writes when it was read.
struct ParsedFile
{
    FileStamp stamp;
    quint64 writes = 0;
    std::shared_ptr<const IniDocument> document;
};
QMutex g_parsedMutex;
QHash<QString, ParsedFile> g_parsed;

// A file whose last change was at least one clock tick of its file system
// before it was read cannot change again within that tick, so any change
// after the read gives it a new stamp.
bool settled(const FileStamp &stamp, qint64 tickNs)
{
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    return tickNs >= 0 && nowNs - std::max(stamp.modifiedNs, stamp.changedNs) >= tickNs;
}

} // namespace

std::shared_ptr<const IniDocument> IniFile::document() const
{
    // Count and stamp before reading: a change while the file is read then
    // makes them differ next time, never the other way round.
    const quint64 writes = g_writes.load();
    const FileStamp stamp = FileStamp::Of(m_fileName);
    {
        QMutexLocker lock(&g_parsedMutex);
        const auto known = g_parsed.constFind(m_fileName);
        if (known != g_parsed.cend() && known->stamp == stamp && known->writes == writes)
            return known->document;
    }
    auto document = std::make_shared<const IniDocument>(IniDocument::Load(m_fileName));
    QMutexLocker lock(&g_parsedMutex);
    if (settled(stamp, FileStamp::ClockTickNs(m_fileName)))
        g_parsed.insert(m_fileName, {stamp, writes, document});
    else
        g_parsed.remove(m_fileName);
    return document;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return document()->ReadString(section, key, defaultValue);
}

bool IniFile::ParseInteger(const QString &text, int &value)
{
    const QString s = text.trimmed();
    bool ok = false;
    if (s.size() > 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X'))) {
        const QStringView digits = QStringView(s).mid(2);
        for (QChar ch : digits)
            if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch))
                return false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFull)
            return false;
        value = int(quint32(v));
        return true;
    }
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s[i].isDigit() && !(i == 0 && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))))
            return false;
    const int v = s.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int v = defaultValue;
    return ParseInteger(ReadString(section, key, QString()), v) ? v : defaultValue;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

TColor IniFile::ReadColor(const QString &section, const QString &key, TColor defaultValue) const
{
    TColor c = defaultValue;
    return Colors::StringToColor(ReadString(section, key, QString()), c) ? c : defaultValue;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return document()->HasValue(section, key);
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The reader trims blanks and removes one pair of enclosing quotes; a
    // value it would change so goes inside one more pair of double quotes.
    const bool enclosed = v.size() >= 2 &&
                          (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
                          v.back() == v.front();
    if (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace() || enclosed))
        v = QLatin1Char('"') + v + QLatin1Char('"');
    return rewrite(section, key, &v);
}

bool IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::WriteColor(const QString &section, const QString &key, TColor value)
{
    return WriteString(section, key, Colors::ColorToString(value));
}

bool IniFile::DeleteKey(const QString &section, const QString &key)
{
    return rewrite(section, key, nullptr);
}

// Edits the file line by line, so comments, order and unknown lines survive:
// the first entry of the key in the first section of the name is replaced (or
// removed); a new key goes after the section's last entry, a new section at the end.
bool IniFile::rewrite(const QString &section, const QString &key, const QString *value)
{
    // Counted before and after: a reader that kept the old file sees a new count.
    struct Count
    {
        Count() { ++g_writes; }
        ~Count() { ++g_writes; }
    } count;
    bool crlf = false;
    bool readable = true;
    QStringList lines = splitLines(readFile(m_fileName, &readable, &m_lastError), &crlf);
    if (!readable)
        return false;

    qsizetype sectionLine = -1, lastEntry = -1, keyLine = -1;
    QString name, k, v;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sectionName(lines[i], name)) {
            if (sectionLine >= 0)
                break;
            if (sameName(name, section.trimmed()))
                sectionLine = lastEntry = i;
        } else if (sectionLine >= 0 && entry(lines[i], k, v)) {
            lastEntry = i;
            if (sameName(k, key.trimmed())) {
                keyLine = i;
                break;
            }
        }
    }

    if (!value) {
        if (keyLine < 0)
            return true;
        lines.removeAt(keyLine);
    } else {
        const QString newLine = (keyLine >= 0 ? k : key.trimmed()) + QLatin1Char('=') + *value;
        if (keyLine >= 0) {
            lines[keyLine] = newLine;
        } else if (sectionLine >= 0) {
            lines.insert(lastEntry + 1, newLine);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << newLine;
        }
    }

    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QByteArray bytes = (lines.join(eol) + eol).toUtf8();
    return AtomicFile::Write(m_fileName, bytes, AtomicFile::NewFileMode::Default, &m_lastError);
}
