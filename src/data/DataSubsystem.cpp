#include "data/DataSubsystem.h"

#include "data/DataCommands.h"
#include "data/TFDaten.h"
#include "data/TFFilter.h"
#include "data/export/ExportCommand.h"

#include "data/search/RecordSearch.h"
#include "data/search/TFFeldSuche.h"
#include "data/search/TFSearch.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"

namespace {

template <class T> QWidget *make(AppContext &ctx, WindowRegistry &)
{
    return new T(ctx);
}

} // namespace

Subsystem DataSubsystem()
{
    Subsystem s;
    s.registerWindows = [](WindowRegistry &w) {
        w.Register({3, "TFFilter", make<TFFilter>});
        w.Register({4, "TFSearch", make<TFSearch>});
        w.Register({12, "TFDaten", make<TFDaten>, 0});
        w.Register({19, "TFFeldSuche", make<TFFeldSuche>, 567});
    };
    s.install = [](MainFrame &main) {
        main.AddFeature<RecordSearch>();
        main.AddFeature<DataCommands>();  // after the search: the data window uses it
        main.AddFeature<ExportCommand>(); // gives the data window's export button its command
    };
    return s;
}
