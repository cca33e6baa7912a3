/*
 * Bundles the administration part for the shell. registerWindows adds the process and user windows
 * to the window registry with their factories, and install adds the server, process and user
 * command features to the main frame.
 */
#include "admin/AdminSubsystem.h"

#include "admin/ProcessCommands.h"
#include "admin/ServerCommands.h"
#include "admin/TFProzesse.h"
#include "admin/users/TFBenutzer.h"
#include "admin/users/UserCommands.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"

Subsystem AdminSubsystem()
{
    Subsystem s;
    s.registerWindows = [](WindowRegistry &w) {
        w.Register(
            {22, "TFProzesse", [](AppContext &ctx, WindowRegistry &) { return new TFProzesse(ctx); }, 577});
        w.Register(
            {23, "TFBenutzer", [](AppContext &ctx, WindowRegistry &) { return new TFBenutzer(ctx); }, 561});
    };
    s.install = [](MainFrame &main) {
        main.AddFeature<ServerCommands>();
        main.AddFeature<ProcessCommands>();
        main.AddFeature<UserCommands>();
    };
    return s;
}
