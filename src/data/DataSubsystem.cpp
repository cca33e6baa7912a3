#include "data/DataSubsystem.h"

#include "data/DataCommands.h"
#include "data/TFDaten.h"
#include "data/TFFilter.h"
#include "data/export/ExportCommand.h"
#include "data/import/ImportCommands.h"
#include "data/import/TFLog.h"
#include "data/querybuilder/QueryBuilderCommands.h"
#include "data/querybuilder/TFQueryBuilder.h"

#include "data/search/RecordSearch.h"
#include "data/search/TFFeldSuche.h"
#include "data/search/TFSearch.h"
#include "data/sql/SqlCommand.h"
#include "data/sql/TFSQL.h"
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
        w.Register({5, "TFLog", make<TFLog>});
        w.Register({12, "TFDaten", make<TFDaten>, 0});
        w.Register({13, "TFSQL", make<TFSQL>, 575});
        w.Register({19, "TFFeldSuche", make<TFFeldSuche>, 567});
        // The builder is no window of the fixed order: it comes after them.
        w.Register({27, "TFQueryBuilder", make<TFQueryBuilder>});
    };
    s.install = [](MainFrame &main) {
        main.AddFeature<RecordSearch>();
        main.AddFeature<DataCommands>();  // after the search: the data window uses it
        main.AddFeature<ExportCommand>(); // gives the data window's export button its command
        QueryBuilderCommands &builder = main.AddFeature<QueryBuilderCommands>();
        SqlCommand &sql = main.AddFeature<SqlCommand>();
        // A builder statement that fails opens in the SQL window for correction.
        builder.SetFailedStatementHandler([&sql](const QStringList &lines) { sql.OpenWithLines(lines); });
        main.AddFeature<ImportCommands>();
    };
    return s;
}
