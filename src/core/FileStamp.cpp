#include "core/FileStamp.h"

#include <QFile>
#include <sys/stat.h>
#include <sys/vfs.h>

FileStamp FileStamp::Of(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    FileStamp stamp;
    stamp.size = st.st_size;
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

qint64 FileStamp::ClockTickNs(const QString &path)
{
    struct statfs fs;
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return -1;
    constexpr qint64 Ms = 1000 * 1000;
    switch (quint32(fs.f_type)) {
    // Local file systems stamp with the kernel's coarse clock: one scheduler
    // tick at most (10 ms at 100 Hz).
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0xF2F52010: // f2fs
    case 0x794C7630: // overlayfs
    case 0x2FC12FC1: // zfs
    case 0xCA451A4E: // bcachefs
        return 50 * Ms;
    // Stamped by another machine or by a program.
    case 0x6969:     // nfs
    case 0x517B:     // smb
    case 0xFF534D42: // cifs
    case 0xFE534D42: // smb2
    case 0x65735546: // fuse
    case 0x01021997: // 9p
    case 0x00C36400: // ceph
    case 0x5346414F: // afs
        return -1;
    default: // FAT keeps two seconds
        return 2000 * Ms;
    }
}
