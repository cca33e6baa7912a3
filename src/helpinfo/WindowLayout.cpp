/*
 * Saves and restores a window's layout in one settings section. The geometry is stored as Base64
 * text under GEOMETRY. Each named splitter's sizes are stored as a comma list under SPLIT_ plus
 * its upper-cased object name, and each named tab widget's page index under PAGE_ plus that name.
 * Restore and Save walk the same filtered children, so the keys one writes are the keys the other
 * reads; renaming a splitter or tab widget in a form leaves its old key unread. Restore drops any
 * stored value that does not fit the window as it is now.
 */
#include "helpinfo/WindowLayout.h"

#include "core/IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QWidget>

namespace WindowLayout {

namespace {

const QString section = QLatin1String(Section);

QString keyOf(const char *kind, const QObject *child)
{
    return QLatin1String(kind) + child->objectName().toUpper();
}

// Only children with an object name count, and Qt's internal ones (names starting with qt_) are
// skipped: unnamed widgets would all share one key.
template <class T> QList<T *> namedChildren(const QWidget &window)
{
    QList<T *> named;
    for (T *child : window.findChildren<T *>())
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
            named << child;
    return named;
}

// Whether some screen shows a good part of the rectangle.
bool onSomeScreen(const QRect &frame)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(frame);
        // At least 100 by 50 pixels of the frame must lie in one screen's available area; a frame
        // split across two screens counts only if one piece alone is that large.
        if (seen.width() >= 100 && seen.height() >= 50)
            return true;
    }
    return false;
}

} // namespace

void Restore(QWidget &window, const IniFile &settings)
{
    const QByteArray geometry = QByteArray::fromBase64(
        settings.ReadString(section, QStringLiteral("GEOMETRY"), QString()).toLatin1());
    if (!geometry.isEmpty()) {
        const QRect before = window.geometry();
        const bool wasMaximized = window.isMaximized();
        // The geometry is put back only for a window that is not maximised and landed off every
        // screen; a restored maximised window is left where the window system puts it.
        if (window.restoreGeometry(geometry) && !window.isMaximized() &&
            !onSomeScreen(window.frameGeometry())) {
            window.setGeometry(before); // a screen that is gone
            if (wasMaximized)
                window.showMaximized();
        }
    }
    for (QSplitter *splitter : namedChildren<QSplitter>(window)) {
        const QStringList parts =
            settings.ReadString(section, keyOf("SPLIT_", splitter), QString()).split(QLatin1Char(','));
        QList<int> sizes;
        for (const QString &part : parts) {
            bool ok = false;
            const int size = part.trimmed().toInt(&ok);
            // A part that is not a number, or is negative, ends the list. The short list then
            // fails the count check, so "200,x,300" for three panes leaves the splitter unchanged.
            if (!ok || size < 0)
                break;
            sizes << size;
        }
        if (sizes.size() == splitter->count())
            splitter->setSizes(sizes);
    }
    for (QTabWidget *tabs : namedChildren<QTabWidget>(window)) {
        // A missing key gives -1, and an index past the last page (one removed from the form) is
        // also ignored, so the current page stays.
        const int page = settings.ReadInteger(section, keyOf("PAGE_", tabs), -1);
        if (page >= 0 && page < tabs->count())
            tabs->setCurrentIndex(page);
    }
}

bool Save(const QWidget &window, IniFile &settings)
{
    bool ok = settings.WriteString(section, QStringLiteral("GEOMETRY"),
                                   QString::fromLatin1(window.saveGeometry().toBase64()));
    for (const QSplitter *splitter : namedChildren<QSplitter>(window)) {
        QStringList sizes;
        for (int size : splitter->sizes())
            sizes << QString::number(size);
        // Once a write fails, ok stays false and the short-circuit skips every later write.
        ok = ok && settings.WriteString(section, keyOf("SPLIT_", splitter), sizes.join(QLatin1Char(',')));
    }
    for (const QTabWidget *tabs : namedChildren<QTabWidget>(window))
        ok = ok && settings.WriteInteger(section, keyOf("PAGE_", tabs), tabs->currentIndex());
    return ok;
}

} // namespace WindowLayout
