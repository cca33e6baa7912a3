/*
 * Builds the program's windows from a fixed table of class names and factories and keeps them in a
 * registry that finds them by class name. CreateAll walks the table once, skips slots without a
 * factory, and reports splash progress only from FirstProgressWindow on. The destructor deletes
 * the windows in reverse creation order.
 */
#include "app/Windows.h"

#include "app/TFArbeite.h"
#include "app/TFFeldSuche.h"
#include "app/TFLan.h"
#include "app/TFMain.h"
#include "app/TFOptionen.h"
#include "app/TFPasswort.h"
#include "app/TFProfile.h"
#include "app/TFSearch.h"
#include "app/TFSelectProf.h"
#include "helpinfo/TFHelpContent.h"
#include "helpinfo/TFHilfe.h"
#include "helpinfo/TFInfo.h"

#include <functional>

namespace {

// Most windows take only the context; the registry argument goes unused.
template <class T> QWidget *make(AppContext &ctx, TWindows &)
{
    return new T(ctx);
}

// Only the main window gets the registry, and it keeps it for the whole run.
QWidget *makeMain(AppContext &ctx, TWindows &windows)
{
    return new TFMain(ctx, windows);
}

} // namespace

const std::vector<WindowSlot> &WindowCreationOrder()
{
    // Built on the first call and shared after that. Positions count from 0, so TFSearch at index
    // 3 is made before the first progress window at index 4.
    static const std::vector<WindowSlot> order = {
        {"TFMain", makeMain},
        {"TFAuswahl", nullptr},
        {"TFFilter", nullptr},
        {"TFSearch", make<TFSearch>},
        {"TFLog", nullptr},
        {"TFNeuesObjekt", nullptr},
        {"TFProfile", make<TFProfile>},
        {"TFObjektLoeschen", nullptr},
        {"TFOptionen", make<TFOptionen>},
        {"TFSpalte", nullptr},
        {"TFObjektLeeren", nullptr},
        {"TFDaten", nullptr},
        {"TFSQL", nullptr},
        {"TFInfo", make<TFInfo>},
        {"TFHilfe", make<TFHilfe>},
        {"TFNeueTabelle", nullptr},
        {"TFArbeite", make<TFArbeite>},
        {"TFHelpContent", make<TFHelpContent>},
        {"TFFeldSuche", make<TFFeldSuche>},
        {"TFDruckStrukt", nullptr},
        {"TFSecureDelete", nullptr},
        {"TFProzesse", nullptr},
        {"TFBenutzer", nullptr},
        {"TFLan", make<TFLan>},
        {"TFPasswort", make<TFPasswort>},
        {"TFSelectProf", make<TFSelectProf>},
    };
    return order;
}

TWindows::~TWindows()
{
    // A window leaves the registry before it is deleted, so nothing that runs
    // while it goes (events, hints) can find it half destroyed.
    while (!m_windows.empty()) {
        QWidget *window = m_windows.back().window;
        m_windows.pop_back();
        delete window;
    }
}

void TWindows::CreateAll(AppContext &ctx, const std::function<void(int, int)> &progress)
{
    const auto &order = WindowCreationOrder();
    // Only slots with a factory from index 4 on count. In this table they are TFProfile,
    // TFOptionen, TFInfo, TFHilfe, TFArbeite, TFHelpContent, TFFeldSuche, TFLan, TFPasswort and
    // TFSelectProf, so total is 10.
    int total = 0;
    for (size_t i = FirstProgressWindow; i < order.size(); ++i)
        total += order[i].create ? 1 : 0;
    int done = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (!order[i].create)
            continue;
        // A window joins the registry right after it is made, so a factory called later can Find
        // it.
        Add(QString::fromLatin1(order[i].className), order[i].create(ctx, *this));
        if (i >= size_t(FirstProgressWindow) && progress)
            progress(++done, total);
    }
}

void TWindows::Add(const QString &className, QWidget *window)
{
    m_windows.push_back({className, window});
}

QWidget *TWindows::Find(const QString &className) const
{
    // Returns the first entry with that name, so a duplicate added later is never found.
    for (const Entry &e : m_windows)
        if (e.className == className)
            return e.window;
    return nullptr;
}

std::vector<QWidget *> TWindows::All() const
{
    std::vector<QWidget *> out;
    out.reserve(m_windows.size());
    for (const Entry &e : m_windows)
        out.push_back(e.window);
    return out;
}
