/*
 * Describes the main window's own subsystem and lists every subsystem of the program.
 * registerWindows gives the window registry four windows, each with a number, its class name, a
 * factory and a further number. install adds five features to the main frame.
 */
#include "app/Program.h"

#include "admin/AdminSubsystem.h"
#include "app/monitor/SqlMonitor.h"
#include "app/options/OptionsCommands.h"
#include "app/options/TFOptionen.h"
#include "app/profiles/ProfileCommands.h"
#include "app/profiles/TFPasswort.h"
#include "app/profiles/TFProfile.h"
#include "app/profiles/TFSelectProf.h"
#include "app/tree/DatabaseTree.h"
#include "app/tree/StructureGrids.h"
#include "data/DataSubsystem.h"
#include "schema/SchemaSubsystem.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"

namespace {

// The registry argument is not used: these windows are built from the context alone.
template <class T> QWidget *make(AppContext &ctx, WindowRegistry &)
{
    return new T(ctx);
}

} // namespace

Subsystem AppSubsystem()
{
    Subsystem s;
    // Only these four windows come from this subsystem; the tree, monitor and options features
    // below use them on the main frame.
    s.registerWindows = [](WindowRegistry &w) {
        w.Register({7, "TFProfile", make<TFProfile>, 16});
        w.Register({9, "TFOptionen", make<TFOptionen>, 15});
        w.Register({25, "TFPasswort", make<TFPasswort>, 151});
        w.Register({26, "TFSelectProf", make<TFSelectProf>, 9153}); // a caption of our own, in both languages
    };
    s.install = [](MainFrame &main) {
        main.AddFeature<DatabaseTree>();
        main.AddFeature<StructureGrids>();
        main.AddFeature<SqlMonitor>();
        main.AddFeature<ProfileCommands>();
        main.AddFeature<OptionsCommands>(); // after the profiles: lists them
    };
    return s;
}

Subsystems ProgramSubsystems()
{
    return {ShellSubsystem(), AppSubsystem(), SchemaSubsystem(), DataSubsystem(), AdminSubsystem()};
}
