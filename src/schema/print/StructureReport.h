#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// One line of the structure report: the texts of one row of the table's
// DESC result, as the structure grid shows them.
struct StructureRow
{
    QString field, type, defaultValue, null, extra, key;
};

// The structure report: a page header (title, date and time, page number,
// the six column headings) on every page, then one band per column row,
// each with a rule under it. Measures are millimetres on the device's paint
// area (its margins are the page layout's); a text too long for its column
// wraps and makes its band taller instead of running into the next column.
struct StructureReport
{
    QString title;
    QDateTime stamp;
    QList<StructureRow> rows;
    // The page header's words in the interface language: the six column
    // headings, and the labels of the date and of the page number.
    QStringList headings = {QStringLiteral("Field name"), QStringLiteral("Type"),  QStringLiteral("Default"),
                            QStringLiteral("Null"),       QStringLiteral("Extra"), QStringLiteral("Key")};
    QString dateLabel = QStringLiteral("Date:");
    QString pageLabel = QStringLiteral("Page:");

    // Paints every page onto device (a QPrinter or a QPdfWriter whose page
    // layout is already set). Returns false when the device cannot be painted
    // on (a printer or file that will not open); then nothing was printed.
    bool Paint(QPagedPaintDevice &device) const;

    // The page layout of the design: A4 landscape, 10 mm margins.
    static void SetPageLayout(QPagedPaintDevice &device);
};
