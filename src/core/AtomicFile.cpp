#include "core/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

bool Write(const QString &path, const QByteArray &contents, NewFileMode mode, QString *error,
           const std::function<void()> &beforeCommit)
{
    const bool exists = QFileInfo::exists(path);
    QSaveFile file(path);
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        file.cancelWriting(); // the destructor removes the temporary file
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (!exists && mode == NewFileMode::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write (the limit reached in the middle) is retried once, which
    // then reports the system's error.
    qint64 done = 0;
    while (done < contents.size()) {
        const qint64 n = file.write(contents.constData() + done, contents.size() - done);
        if (n <= 0)
            return fail(file.errorString());
        done += n;
    }
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (beforeCommit)
        beforeCommit();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace AtomicFile
