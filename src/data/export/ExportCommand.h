#pragma once

#include "shell/MainFeature.h"

#include <QString>

class MainFrame;
class TMySQLDataset;

// The export of the data window's rows (its "Exportieren" button): the
// export form, the file name, then the rows of Q_2's statement streamed
// again from the server into the chosen format, with the row count on the
// working window and its Cancel. The format chosen is remembered and
// preselected next time.
class ExportCommand : public MainFeature
{
public:
    explicit ExportCommand(MainFrame &main);

    void Run();

    // The statement whose rows Q_2 shows, as it was sent: the last of its
    // SQL's statements, macros expanded.
    static QString ShownStatement(TMySQLDataset &q);

private:
    MainFrame &m_main;
};
