#include "app/profiles/ProfileTable.h"

#include "core/AtomicFile.h"
#include "core/LayerTexts.h"
#include "dataset/DatabaseError.h"
#include "dataset/TDataSet.h"
#include "texttable/AsciiFile.h"
#include "texttable/TAsciiDataset.h"
#include "texttable/TAsciiStringField.h"

#include <QDir>
#include <QFile>

namespace ProfileTable {

void DeclareFields(TAsciiDataset &table)
{
    table.AddField<TAsciiStringField>(Name, 100);
    table.AddField<TAsciiStringField>(Server, 100);
    table.AddField<TAsciiStringField>(User, 100);
    table.AddField<TAsciiStringField>(Password, 100);
    table.AddField<TIntegerField>(Port)->SetDefaultExpression(QStringLiteral("3306"));
    table.AddField<TAsciiStringField>(Database, 150);
    table.AddField<TAsciiStringField>(Compress, 1)->SetDefaultExpression(Yes);
    table.AddField<TAsciiStringField>(LoginPrompt, 1)->SetDefaultExpression(No);
    // The windows' grids list the profiles by name only.
    for (int i = 0; i < table.FieldCount(); ++i)
        table.Fields(i)->SetVisible(table.Fields(i)->FieldName() == Name);
    table.FieldByName(Name)->SetDisplayLabel(QStringLiteral("Profil"));
}

namespace {

// Splits at CR LF, CR or LF; a final line end starts no further line.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << bytes.mid(start);
    return lines;
}

} // namespace

bool UpgradeFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(LayerTexts::Text(LayerTexts::Id::FileNotRead,
                                              {QDir::toNativeSeparators(path), file.errorString()}));
    const QByteArray original = file.readAll();
    file.close();
    QByteArray bytes = original;
    // The schema line is plain ASCII; a byte-order mark in front of it is dropped.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> lines = splitLines(bytes);
    if (lines.isEmpty() || lines.first() != OldSchemaLine)
        return false;

    QString error;
    if (!AtomicFile::Write(path + BackupSuffix, original, AtomicFile::NewFileMode::OwnerOnly, &error))
        throw EDatabaseError(LayerTexts::Text(LayerTexts::Id::FileNotSaved,
                                              {QDir::toNativeSeparators(path + BackupSuffix), error}));
    lines.first().append(UpgradeSchemaSuffix);
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i].append(UpgradeRecordSuffix);
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    AsciiFile::writeAtomic(path, out);
    return true;
}

void PostPending(TDataSet &table)
{
    if (table.State() == dsEdit || table.State() == dsInsert)
        table.Post();
}

} // namespace ProfileTable

namespace {

// The port of a column text: a whole number up to 65535 (blanks around it
// allowed; none at all is 0, the client library's default port), otherwise 0
// with the text kept as bad.
void takePort(ProfileRecord &p, const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    const uint port = trimmed.isEmpty() ? 0 : trimmed.toUInt(&ok);
    if (trimmed.isEmpty() || (ok && port <= 0xFFFF)) {
        p.port = quint16(port);
        return;
    }
    p.port = 0;
    p.badPort = text;
}

} // namespace

ProfileRecord ProfileRecord::FromCurrent(const TDataSet &table)
{
    using namespace ProfileTable;
    ProfileRecord p;
    p.name = table.FieldByName(Name)->AsString();
    p.server = table.FieldByName(Server)->AsString();
    p.user = table.FieldByName(User)->AsString();
    p.clearPassword = table.FieldByName(Password)->AsString();
    // The text, not the number: a port that is no number must not keep the
    // other columns (and the other profiles) from being read.
    takePort(p, table.FieldByName(Port)->AsString());
    p.database = table.FieldByName(Database)->AsString();
    p.compress = table.FieldByName(Compress)->AsString() == Yes;
    p.loginPrompt = table.FieldByName(LoginPrompt)->AsString() == Yes;
    return p;
}

ProfileRecord ProfileRecord::AtRow(const TDataSet &table, qint64 row)
{
    using namespace ProfileTable;
    ProfileRecord p;
    p.name = table.FieldByName(Name)->AsStringAt(row);
    p.server = table.FieldByName(Server)->AsStringAt(row);
    p.user = table.FieldByName(User)->AsStringAt(row);
    p.clearPassword = table.FieldByName(Password)->AsStringAt(row);
    takePort(p, table.FieldByName(Port)->AsStringAt(row));
    p.database = table.FieldByName(Database)->AsStringAt(row);
    p.compress = table.FieldByName(Compress)->AsStringAt(row) == Yes;
    p.loginPrompt = table.FieldByName(LoginPrompt)->AsStringAt(row) == Yes;
    return p;
}
