#include "admin/AdminSubsystem.h"

Subsystem AdminSubsystem()
{
    // Nothing registered yet: the menu entries of these commands stay
    // disabled through the command registry until their commands exist.
    return {};
}
