/*
 * Writes output files through a byte buffer that goes to the system in large pieces, checks every
 * write and turns each failure into a FormatError. TemporaryTarget picks a hidden temporary name
 * beside the final path and renames it into place only on commit. Without a commit, the temporary
 * file and its companions are removed. close() fsyncs the file so that its data is on disk before
 * such a rename.
 */
#include "formats/FileSink.h"

#include "core/LayerTexts.h"
#include "formats/TableFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace formats {

FileSink::~FileSink()
{
    if (m_file.isOpen())
        m_file.close();
}

void FileSink::open(const QString &path)
{
    m_file.setFileName(path);
    m_buffer.clear();
    m_written = 0;
    // Unbuffered: each write reaches the system, so its error is seen here.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(m_file.errorString());
    m_buffer.reserve(FlushBytes + 4096);
}

void FileSink::flush()
{
    // A write may take fewer bytes than asked, so the loop resumes where it stopped; a count of
    // zero or less raises through fail, which does not return.
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const qint64 n = m_file.write(m_buffer.constData() + done, m_buffer.size() - done);
        if (n <= 0)
            fail(m_file.errorString());
        done += qsizetype(n);
    }
    m_written += m_buffer.size();
    m_buffer.clear();
}

void FileSink::close()
{
    flush();
    // The data must be durable before the caller renames the file; errno is read right after the
    // failing call.
    if (::fsync(m_file.handle()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_file.close();
}

void FileSink::fail(const QString &reason)
{
    const QString name = m_file.fileName();
    m_file.close();
    throw FormatError(LayerTexts::Text(LayerTexts::Id::FileNotSaved, {name, reason}));
}

TemporaryTarget::TemporaryTarget(const QString &finalPath) : m_final(finalPath)
{
    const QFileInfo info(finalPath);
    // The temporary file stays in the target's directory, so the final rename stays on one file
    // system; for out.csv the name has the form .out.csv.<eight random hex digits>.part.
    m_temporary = info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(info.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

QString CompanionPath(const QString &writerPath, const QString &suffix)
{
    return writerPath + QStringLiteral("~") + suffix;
}

TemporaryTarget::~TemporaryTarget()
{
    if (m_committed)
        return;
    QFile::remove(m_temporary);
    for (const QString &suffix : companions())
        QFile::remove(CompanionPath(m_temporary, suffix));
}

QStringList TemporaryTarget::companions() const
{
    const QFileInfo info(m_temporary);
    // The prefix is the temporary file name plus CompanionPath's tilde; Hidden is needed because
    // that name starts with a dot.
    const QString prefix = QFileInfo(CompanionPath(info.fileName(), QString())).fileName();
    QStringList suffixes;
    for (const QString &name : info.absoluteDir().entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(prefix) && name.size() > prefix.size())
            suffixes << name.mid(prefix.size());
    return suffixes;
}

void TemporaryTarget::commit()
{
    const auto move = [](const QString &from, const QString &to) {
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            throw FormatError(LayerTexts::Text(LayerTexts::Id::FileNotSaved,
                                               {to, QString::fromLocal8Bit(std::strerror(errno))}));
    };
    // The companions first: once the table has its final name, what names
    // its character set is there too.
    const QFileInfo info(m_final);
    // Companions take the final name with its last extension replaced, so the suffix cpg beside
    // t.dbf gives t.cpg. A failed rename raises before m_committed is set, so the destructor
    // removes whatever is still under a temporary name.
    const QString base = info.absoluteDir().filePath(
        info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName());
    for (const QString &suffix : companions())
        move(CompanionPath(m_temporary, suffix), base + QLatin1Char('.') + suffix);
    move(m_temporary, m_final);
    m_committed = true;
}

} // namespace formats
