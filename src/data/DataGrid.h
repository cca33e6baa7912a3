#pragma once

#include <QTableView>

#include <optional>

// The data window's grid. Its frame looks as the style draws it; where the
// style draws it as a plain opaque line of one colour, one pixel wide (as
// Fusion does), the grid fills that line in itself: the style strokes the
// outline as a path, which cost as much as drawing the first rows' cells.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    bool paintPlainFrame();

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
