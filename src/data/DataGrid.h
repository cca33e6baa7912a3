#pragma once

#include <QTableView>

#include <optional>

// The data window's grid. Its frame looks as the style draws it; where the
// style draws it as a plain opaque line of one colour, one pixel wide (as
// Fusion does), the grid fills that line in itself: the style strokes the
// outline as a path, which cost as much as drawing the first rows' cells.
//
// Rows of an incremental result are read whenever the grid is laid out
// while it shows (the first time when it is shown), until they fill the
// viewport: Qt's view asks the model for more only from a timer after it laid
// out, so it would first paint the few rows the record set read when it
// opened (and a window shown and grabbed at once would show them alone). Only
// the rows the viewport lacks are read; when the layout is done in a paint of
// the grid or its headers, right after the paint. Qt's view still reads its
// batch ahead once the last row shows.
//
// Solid grid lines are filled in as rectangles one pixel wide, where they
// fall in Qt's view: the view strokes them as lines, pixel by pixel, which
// took a tenth of a screenful's painting. Qt's view is told to draw no lines
// (gridStyle here still says what the user sees); set the grid style
// through this class.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    Qt::PenStyle gridStyle() const { return m_gridStyle; }
    void setGridStyle(Qt::PenStyle style);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;

private:
    bool paintPlainFrame();
    void fillViewport();
    void paintGridLines(const QRegion &region);
    // The grid, its viewport or a header is handling a paint event.
    bool painting() const;
    bool m_filling = false, m_fillQueued = false;
    Qt::PenStyle m_gridStyle = Qt::SolidLine;

    // What the style draws for the frame option it was last asked about:
    // the line's colour, or nothing when it draws anything else.
    struct FrameLook
    {
        const QStyle *style = nullptr;
        qint64 palette = 0;
        int state = 0, shape = 0, lineWidth = 0, midLineWidth = 0;
        std::optional<QRgb> colour;
    };
    FrameLook m_frameLook;
};
