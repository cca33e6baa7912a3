#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

namespace formats {

// The output file of a writer that writes bytes itself: appends go to a
// buffer that is written out in large pieces, every write is checked, and
// a failure raises FormatError naming the file and the system's reason
// (a full disk is reported, never a truncated file passed off as done).
class FileSink
{
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    void open(const QString &path);
    void append(QByteArrayView bytes)
    {
        m_buffer.append(bytes.data(), bytes.size());
        if (m_buffer.size() >= FlushBytes)
            flush();
    }
    void append(char c)
    {
        m_buffer.append(c);
        if (m_buffer.size() >= FlushBytes)
            flush();
    }
    // Writes the buffer out and closes the file (fsynced: the caller renames
    // it into place next).
    void close();
    qint64 bytesWritten() const { return m_written + m_buffer.size(); }

private:
    static constexpr qsizetype FlushBytes = 1 << 18;
    void flush();
    [[noreturn]] void fail(const QString &reason);

    QFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

// Where a writer writes a file that belongs beside its output (a dBase
// table's .cpg): next to the path it was given, so that the commit of a
// temporary target moves it into place with the table, and a failure
// removes it with it.
QString CompanionPath(const QString &writerPath, const QString &suffix);

// A file written under a temporary name beside its final path and renamed
// into place by commit(); without a commit (failure, cancel) the temporary
// file is removed, so the chosen name never holds a half-written file and an
// existing file there stays as it was. Companion files the writer wrote
// (CompanionPath of the temporary path) go the same way: each is renamed to
// the final name with its suffix in place of the extension.
class TemporaryTarget
{
public:
    explicit TemporaryTarget(const QString &finalPath);
    ~TemporaryTarget();
    TemporaryTarget(const TemporaryTarget &) = delete;
    TemporaryTarget &operator=(const TemporaryTarget &) = delete;

    const QString &path() const { return m_temporary; }
    // Raises FormatError when the rename fails.
    void commit();

private:
    // The suffixes of the companions written beside the temporary file.
    QStringList companions() const;

    QString m_final;
    QString m_temporary;
    bool m_committed = false;
};

} // namespace formats
