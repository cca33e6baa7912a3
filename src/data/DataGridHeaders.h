#pragma once

#include <QHash>
#include <QHeaderView>

// The headers of the data window's grid. QHeaderView measures a section by
// laying out its text in the style's header font, and forgets what it
// measured whenever the model is reset or rows arrive: opening a table and
// each fetch of an incremental result measured every column title again and
// up to 200 row numbers. These headers keep what they measured until the
// font or the style changes.

// Without columns (the record set is closed, which it is only while the
// data window is hidden) both headers keep the size they had, so closing and
// opening again does not lay the grid out twice.

// Column titles: a title's size is kept by its text and by whether it shows
// the sort arrow (the data window's model gives titles no font or icon of
// their own).
class ColumnTitleHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit ColumnTitleHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    mutable QHash<QString, QSize> m_sizes;
    mutable QSize m_hint; // the last size with columns
};

// Row numbers: the widest number is that of the last row, so the header is
// as wide as the last rows' numbers (measured again when the count of rows
// gains a digit).
class RowNumberHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit RowNumberHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable int m_digits = -1; // digits of the row count m_hint was measured for
    mutable QSize m_hint;
};
