/*
 * Adds the main window's features in a fixed order. Each AddFeature builds the feature on the
 * window it is given, and the options feature is added last because it reads the profile feature's
 * table when it is built.
 */
#include "app/DatabaseTree.h"
#include "app/HelpCommands.h"
#include "app/MenuCommands.h"
#include "app/OptionsCommands.h"
#include "app/ProfileCommands.h"
#include "app/RecordSearch.h"
#include "app/SqlMonitor.h"
#include "app/StructureGrids.h"
#include "app/TFMain.h"

void InstallMainFeatures(TFMain &main)
{
    main.AddFeature<THelpCommands>();
    main.AddFeature<TMenuCommands>();
    main.AddFeature<TDatabaseTree>();
    main.AddFeature<TStructureGrids>();
    main.AddFeature<TSqlMonitor>();
    main.AddFeature<TRecordSearch>();
    main.AddFeature<TProfileCommands>();
    main.AddFeature<TOptionsCommands>(); // after the profiles: lists them
}
