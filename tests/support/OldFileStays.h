#pragma once

#include "support/FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

// A save that cannot write its whole file leaves the file that was there:
// path holds 1,024 bytes of an earlier save, save runs while no file may
// grow past 2,048 bytes (as on a full disk) and must write more than that
// (the caller checks that the failure was reported), and afterwards the
// file holds exactly its old bytes and its folder no leftover file.
inline void ExpectOldFileStays(const QString &path, const std::function<void()> &save)
{
    const QByteArray old(1024, 'o');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    const QDir folder = QFileInfo(path).dir();
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
    {
        FileSizeLimit limit(2048);
        ASSERT_TRUE(limit.Active());
        save();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), before);
}
