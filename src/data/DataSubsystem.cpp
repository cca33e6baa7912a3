#include "data/DataSubsystem.h"

Subsystem DataSubsystem()
{
    // Nothing registered yet: the menu entries of these commands stay
    // disabled through the command registry until their commands exist.
    return {};
}
