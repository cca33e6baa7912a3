// The PDF table read back by poppler's pdftotext: column titles on every
// page, every value in its row's order.

#include "LibraryFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace libtest;

namespace {

// Normalizes to NFKC and then drops all whitespace, so the comparison ignores where pdftotext
// breaks lines or how wide it spaces the columns; only the order of the visible characters counts.
QString Squeezed(QString text)
{
    // Ligatures (fl) come back as one character.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.normalized(QString::NormalizationForm_KC).remove(space);
}

TEST(PdfFile, TitlesOnEveryPageAndValuesInOrder)
{
    // The test is skipped, not failed, when the reader is missing from the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    // The emoji row aside: no font here draws it.
    const auto fixture = Without(FixtureRows(), 2);
    std::vector<std::vector<Value>> rows;
    // Forty copies of the four remaining rows (160 rows) make the table long enough to need more
    // than two pages, which the page count check below requires.
    for (int i = 0; i < 40; ++i)
        rows.insert(rows.end(), fixture.begin(), fixture.end());
    WriteFile(QStringLiteral("pdf"), path, rows);

    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished());
    ASSERT_EQ(extract.exitCode(), 0) << extract.readAllStandardError().toStdString();
    // pdftotext ends each page with a form feed, so splitting on it gives one string per page;
    // SkipEmptyParts drops the empty piece after the last one.
    const QStringList pages =
        QString::fromUtf8(extract.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 2);
    for (const QString &page : pages)
        EXPECT_TRUE(Squeezed(page).startsWith(QLatin1String("idtxtdecbigdbldaystampclockflagblob")))
            << page.left(200).toStdString();

    QString all;
    for (const QString &page : pages)
        all += Squeezed(page).mid(QLatin1String("idtxtdecbigdbldaystampclockflagblob").size());
    qsizetype at = 0;
    // Only the first copy of each fixture row is searched for. Each search starts where the
    // previous row was found, so the rows must appear in fixture order; when a row is missing,
    // found is -1 and at is left where it was.
    for (size_t r = 0; r < fixture.size(); ++r) {
        QString expected;
        for (int c = 0; c < ColumnCount; ++c) {
            const Value &v = fixture[r][size_t(c)];
            if (!v)
                continue;
            if (c == Blob)
                expected += QString::fromLatin1("0x" + v->toHex().toUpper());
            else if (c == Flag)
                expected += v->at(0) == '\x01' ? QStringLiteral("True") : QStringLiteral("False");
            else
                expected += QString::fromUtf8(*v);
        }
        const qsizetype found = all.indexOf(Squeezed(expected), at);
        EXPECT_GE(found, at) << "row " << r + 1 << ": " << expected.toStdString();
        at = std::max(at, found);
    }
}

} // namespace
