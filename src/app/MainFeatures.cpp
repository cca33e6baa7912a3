#include "app/HelpCommands.h"
#include "app/TFMain.h"

void InstallMainFeatures(TFMain &main)
{
    main.AddFeature<THelpCommands>();
}
