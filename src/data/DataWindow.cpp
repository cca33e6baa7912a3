/*
 * Sets up the data window from mode, with the row limit and filter always off, then shows it
 * modally and returns its result.
 */
#include "data/DataWindow.h"

#include "data/TFDaten.h"
#include "shell/CommandContext.h"
#include "shell/WindowRegistry.h"

int ShowInDataWindow(CommandContext &main, const DataWindowMode &mode)
{
    TFDaten *daten = main.Windows().Find<TFDaten>();
    if (!daten)
        return 0;
    daten->setWindowTitle(mode.caption);
    daten->SetDetailPanel(mode.detailPanel);
    daten->SetEditable(mode.editable);
    daten->SetLimitAndFilter(false);
    return daten->ShowModal();
}
