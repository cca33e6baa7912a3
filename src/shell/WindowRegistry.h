#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

struct AppContext;
class WindowRegistry;

// How one window is made. Windows are top-level (no parent); the registry
// owns them. A factory may look up windows created before it (the main window
// is always first).
using WindowFactory = std::function<QWidget *(AppContext &ctx, WindowRegistry &windows)>;

// One window of the program, registered by the subsystem that builds it.
struct WindowRegistration
{
    static constexpr int FixedCaption = -1;

    // Place in the program's fixed creation order, from 1 (the main window)
    // to 26; windows are created in this order and deleted in reverse.
    int position;
    const char *className;
    WindowFactory create;
    // The tag whose language text is the window's caption, or FixedCaption
    // for a window that sets its own.
    int captionTag = FixedCaption;
};

// The windows of the program. Each subsystem registers its windows once at
// start-up (see Subsystem.h); CreateAll then makes them in their creation
// order. They live until the registry is destroyed, which deletes them in
// reverse creation order.
class WindowRegistry
{
public:
    // Windows from this position on advance the splash progress bar.
    static constexpr int FirstProgressPosition = 5;

    WindowRegistry() = default;
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

    // Throws std::logic_error for a position or class name given twice.
    void Register(WindowRegistration registration);

    // Creates every registered window in creation order; progress(done,
    // total) is called after each window from FirstProgressPosition on.
    void CreateAll(AppContext &ctx, const std::function<void(int, int)> &progress = {});

    // Adds a window made elsewhere (tests), with a caption tag or none.
    void Add(const QString &className, QWidget *window, int captionTag = WindowRegistration::FixedCaption);
    QWidget *Find(const QString &className) const;
    template <class T> T *Find() const
    {
        return qobject_cast<T *>(Find(QString::fromLatin1(T::staticMetaObject.className())));
    }
    // Every window, in creation order.
    std::vector<QWidget *> All() const;
    // Calls apply for each window whose caption comes from the language.
    void ForEachCaption(const std::function<void(QWidget *window, int tag)> &apply) const;

private:
    struct Entry
    {
        QString className;
        QWidget *window;
        int captionTag;
    };
    std::vector<WindowRegistration> m_registrations;
    std::vector<Entry> m_windows;
};
