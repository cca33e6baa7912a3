/*
 * Keeps the program's top-level windows: Register collects their recipes, CreateAll builds them in
 * position order into an owned list, and the lookups and the destructor work on that list. Each
 * window is appended right after its factory returns, so a factory can find only windows of lower
 * positions.
 */
#include "shell/WindowRegistry.h"

#include <algorithm>
#include <stdexcept>

WindowRegistry::~WindowRegistry()
{
    // A window leaves the registry before it is deleted, so nothing that runs
    // while it goes (events, hints) can find it half destroyed.
    while (!m_windows.empty()) {
        // Taking windows from the back deletes them in reverse creation order.
        QWidget *window = m_windows.back().window;
        m_windows.pop_back();
        delete window;
    }
}

void WindowRegistry::Register(WindowRegistration registration)
{
    // Because positions are unique, the sort in CreateAll never meets a tie.
    for (const WindowRegistration &r : m_registrations)
        if (r.position == registration.position || qstrcmp(r.className, registration.className) == 0)
            throw std::logic_error(std::string("window registered twice: ") + registration.className);
    m_registrations.push_back(std::move(registration));
}

void WindowRegistry::CreateAll(AppContext &ctx, const std::function<void(int, int)> &progress)
{
    // Sorting a copy keeps m_registrations in the order the subsystems registered.
    std::vector<WindowRegistration> order = m_registrations;
    std::sort(order.begin(), order.end(), [](const WindowRegistration &a, const WindowRegistration &b) {
        return a.position < b.position;
    });
    // Example: positions 1 to 26 give total 22, reported as (1, 22) through (22, 22); windows 1 to
    // 4 report nothing.
    const int total = int(std::count_if(order.begin(), order.end(), [](const WindowRegistration &r) {
        return r.position >= FirstProgressPosition;
    }));
    int done = 0;
    for (const WindowRegistration &r : order) {
        Add(QString::fromLatin1(r.className), r.create(ctx, *this), r.captionTag);
        if (r.position >= FirstProgressPosition && progress)
            progress(++done, total);
    }
}

void WindowRegistry::Add(const QString &className, QWidget *window, int captionTag)
{
    // Find returns the first entry whose name matches.
    m_windows.push_back({className, window, captionTag});
}

QWidget *WindowRegistry::Find(const QString &className) const
{
    for (const Entry &e : m_windows)
        if (e.className == className)
            return e.window;
    return nullptr;
}

std::vector<QWidget *> WindowRegistry::All() const
{
    std::vector<QWidget *> out;
    out.reserve(m_windows.size());
    for (const Entry &e : m_windows)
        out.push_back(e.window);
    return out;
}

void WindowRegistry::ForEachCaption(const std::function<void(QWidget *, int)> &apply) const
{
    for (const Entry &e : m_windows)
        if (e.captionTag != WindowRegistration::FixedCaption)
            apply(e.window, e.captionTag);
}
