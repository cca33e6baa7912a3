#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

struct AppContext;
class TWindows;

// How one window of the fixed creation order is made. Windows are top-level
// (no parent); the registry owns them. A factory may look up windows created
// before it (the main window is always first).
using WindowFactory = QWidget *(*)(AppContext &ctx, TWindows &windows);

struct WindowSlot
{
    const char *className;
    WindowFactory create; // null while the window is not built yet
};

// The program's windows in their fixed creation order. A window joins by
// giving its slot a factory in Windows.cpp; slots without one are skipped.
const std::vector<WindowSlot> &WindowCreationOrder();
// Windows of the order from this position on advance the splash progress bar.
constexpr int FirstProgressWindow = 4; // window 5 of 26, counted from 0

// The windows created at start-up. They live until the registry is destroyed,
// which deletes them in reverse creation order.
class TWindows
{
public:
    TWindows() = default;
    ~TWindows();
    TWindows(const TWindows &) = delete;
    TWindows &operator=(const TWindows &) = delete;

    // Creates every window of the order that has a factory; progress(done,
    // total) is called after each window from FirstProgressWindow on.
    void CreateAll(AppContext &ctx, const std::function<void(int, int)> &progress = {});

    void Add(const QString &className, QWidget *window);
    QWidget *Find(const QString &className) const;
    template <class T> T *Find() const
    {
        return qobject_cast<T *>(Find(QString::fromLatin1(T::staticMetaObject.className())));
    }
    // Every window, in creation order.
    std::vector<QWidget *> All() const;

private:
    struct Entry
    {
        QString className;
        QWidget *window;
    };
    std::vector<Entry> m_windows;
};
