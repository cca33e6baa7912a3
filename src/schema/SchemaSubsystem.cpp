#include "schema/SchemaSubsystem.h"

Subsystem SchemaSubsystem()
{
    // Nothing registered yet: the menu entries of these commands stay
    // disabled through the command registry until their commands exist.
    return {};
}
