#pragma once

#include <QString>

class CommandContext;

// How a command shows the general record set Q_2 in the data window.
struct DataWindowMode
{
    QString caption;
    // The grid can be edited and the insert, append and delete buttons show.
    bool editable = false;
    // The detail editor under the grid (memo, picture, one-line text) shows.
    bool detailPanel = false;
};

// Shows the data window modally on Q_2, which the caller has opened and
// closes afterwards. Returns the dialog's result code (0 when the program has
// no data window).
int ShowInDataWindow(CommandContext &main, const DataWindowMode &mode);
