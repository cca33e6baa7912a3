#pragma once

#include <QString>
#include <QtGlobal>

// What identifies one version of a file on disk without reading it: size,
// modification and change times (nanoseconds) and inode. An atomic rewrite (write a
// temporary file, rename it over the old one) always gives a new inode, so
// even two rewrites within one clock tick are told apart. A missing file has
// a stamp of its own that equals other missing files' stamps.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // content or attributes; a program cannot set it back
    quint64 inode = 0;

    static FileStamp Of(const QString &path);
    // How long a file on the file system of path can keep its stamp across
    // a change in place: the tick of the clock its file system stamps times
    // with. -1 where that is not known to be this machine's clock (network
    // and user-space file systems) or path is missing.
    static qint64 ClockTickNs(const QString &path);
    bool Exists() const { return size >= 0; }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
