/*
 * Builds the schema subsystem from two callbacks. One registers the schema dialogs with the window
 * registry; the other installs the command features on the main frame. Each registered dialog is
 * built by make from the application context alone.
 */
#include "schema/SchemaSubsystem.h"

#include "schema/columns/ColumnCommands.h"
#include "schema/columns/TFSpalte.h"
#include "schema/databases/DatabaseCommands.h"
#include "schema/dialogs/SchemaDialogs.h"
#include "schema/export/StructureExport.h"
#include "schema/keys/KeyCommands.h"
#include "schema/operations/TableOperations.h"
#include "schema/print/StructurePrint.h"
#include "schema/print/TFDruckStrukt.h"
#include "schema/tables/TFNeueTabelle.h"
#include "schema/tables/TableCommands.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"

namespace {

// The registry argument is not used; it is there only to match the factory signature the registry
// calls.
template <class T> QWidget *make(AppContext &ctx, WindowRegistry &)
{
    return new T(ctx);
}

} // namespace

Subsystem SchemaSubsystem()
{
    Subsystem s;
    s.registerWindows = [](WindowRegistry &w) {
        w.Register({2, "TFAuswahl", make<TFAuswahl>, 9154}); // a caption of our own: each use sets its own
        w.Register({6, "TFNeuesObjekt", make<TFNeuesObjekt>, 573});
        w.Register({8, "TFObjektLoeschen", make<TFObjektLoeschen>, 571});
        w.Register({10, "TFSpalte", make<TFSpalte>, 576});
        w.Register({11, "TFObjektLeeren", make<TFObjektLeeren>, 570});
        w.Register({16, "TFNeueTabelle", make<TFNeueTabelle>, 42});
        w.Register({20, "TFDruckStrukt", make<TFDruckStrukt>, 0});
        w.Register({21, "TFSecureDelete", make<TFSecureDelete>, 574});
    };
    s.install = [](MainFrame &main) {
        // Each feature's constructor binds its menu commands; ColumnCommands, for example, binds
        // six command names to its handlers.
        main.AddFeature<DatabaseCommands>();
        main.AddFeature<KeyCommands>();
        main.AddFeature<ColumnCommands>();
        main.AddFeature<TableCommands>();
        main.AddFeature<TableOperations>();
        main.AddFeature<StructureExport>();
        main.AddFeature<StructurePrint>();
    };
    return s;
}
