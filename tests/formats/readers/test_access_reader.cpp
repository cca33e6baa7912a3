// Access databases. Debian has no program that writes one, so only what
// happens with files that are not (whole) Access databases is tested here:
// a clear error naming the file, never a crash.
#include "formats/readers/MdbReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds the start of a Jet file: the 20 bytes of the literal followed by one version byte, 21
// bytes in all.
QByteArray jetHeader(char version)
{
    // The explicit length of 20 keeps the embedded zero bytes; without it the array would end at
    // the first of them.
    QByteArray head("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    head += version;
    return head;
}

TEST(AccessReader, AFileThatIsNoWholeDatabaseIsAClearError)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("id;name\r\n1;x\r\n")},
        {"header only", jetHeader(1).leftJustified(100, '\0')},
        {"pages of zeros", jetHeader(1).leftJustified(4 * 4096, '\0')},
        {"pages of ones", jetHeader(0).leftJustified(3 * 2048, '\xff')},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file named after the case, so the expected message, which holds
        // the path, differs from case to case.
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".mdb"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        formats::MdbReader reader;
        // Some files may open and fail only while rows are read, so every row is drained; getting
        // through all of them without an exception fails the case.
        try {
            reader.open(path, {});
            formats::Row row;
            while (reader.next(row)) {
            }
            FAIL() << "no error";
        } catch (const formats::FormatError &e) {
            EXPECT_EQ(e.message(), "The file " + path + " is not an Access database or is damaged.");
        }
    }
}

TEST(AccessReader, AMissingFileIsAClearError)
{
    formats::MdbReader reader;
    try {
        // The directory does not exist, so opening must fail; only the start of the message is
        // fixed, and the rest may vary.
        reader.open(QStringLiteral("/nonexistent/db.mdb"), {});
        FAIL() << "no error";
    } catch (const formats::FormatError &e) {
        EXPECT_TRUE(e.message().startsWith("The file /nonexistent/db.mdb cannot be opened"))
            << e.message().toStdString();
    }
}

} // namespace
