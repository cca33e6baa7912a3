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
    bool Exists() const { return size >= 0; }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
