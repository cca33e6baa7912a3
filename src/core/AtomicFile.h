#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Replacing a local file's whole contents so that a failure at any point
// (full disk, file-size limit, crash, unwritable folder) leaves the previous
// file exactly as it was.
namespace AtomicFile {

enum class NewFileMode {
    Default,  // the process's usual mode for new files
    OwnerOnly // 0600: the file may hold secrets
};

// Writes the contents to a temporary file beside the path without buffering,
// checks every write, and only then renames the temporary file over the path.
// (A buffered write reports success and fails only when the buffer is flushed
// at commit, after which the empty temporary file would be renamed into place.)
// An existing file keeps its permissions. Returns false with the system's
// reason in error when anything failed; the temporary file is then removed.
// beforeCommit (a test seam) runs after the last write and before the rename;
// when it throws, nothing is replaced and the exception passes on.
bool Write(const QString &path, const QByteArray &contents, NewFileMode mode, QString *error,
           const std::function<void()> &beforeCommit = {});

} // namespace AtomicFile
