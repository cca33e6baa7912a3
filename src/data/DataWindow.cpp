#include "data/DataWindow.h"

int ShowInDataWindow(CommandContext &, const DataWindowMode &)
{
    return 0;
}
