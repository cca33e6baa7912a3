/*
 * Checks that WindowLayout::Save writes a main window's size, its splitter sizes and its current
 * tab page into an IniFile, and that WindowLayout::Restore brings them back into a freshly built
 * window. It also checks that Restore leaves the window unchanged when a stored value does not
 * fit: unreadable geometry, a splitter list of the wrong length or with a negative entry, or a
 * page index past the last tab.
 */
#include "helpinfo/WindowLayout.h"

#include "core/IniFile.h"

#include <QMainWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// A window with a named splitter and a named tab widget, as the main window has.
struct Window
{
    Window()
    {
        auto *split = new QSplitter(&window);
        // The object names matter: split() and tabs() find the widgets by them, and the stored
        // keys in the second test are named after them.
        split->setObjectName(QStringLiteral("Split"));
        split->addWidget(new QTextEdit);
        split->addWidget(new QTextEdit);
        auto *tabs = new QTabWidget;
        tabs->setObjectName(QStringLiteral("Pages"));
        tabs->addTab(new QWidget, QStringLiteral("one"));
        tabs->addTab(new QWidget, QStringLiteral("two"));
        tabs->addTab(new QWidget, QStringLiteral("three"));
        split->addWidget(tabs);
        window.setCentralWidget(split);
        window.resize(700, 500);
        window.move(40, 30);
    }
    QSplitter *split() { return window.findChild<QSplitter *>(QStringLiteral("Split")); }
    QTabWidget *tabs() { return window.findChild<QTabWidget *>(QStringLiteral("Pages")); }
    QMainWindow window;
};

} // namespace

TEST(WindowLayout, SizeSplittersAndPageComeBackInTheNextRun)
{
    QTemporaryDir dir;
    IniFile settings(dir.filePath("quarzel.ini"));
    QList<int> sizes;
    {
        // The inner scope destroys the first window before the second is built, as a second run of
        // the program would.
        Window first;
        first.window.show();
        first.window.setGeometry(60, 50, 640, 420);
        first.split()->setSizes({100, 300, 200});
        // The sizes are read back rather than taking {100, 300, 200}, because the splitter adjusts
        // requested sizes to the space it has.
        sizes = first.split()->sizes();
        first.tabs()->setCurrentIndex(2);
        ASSERT_TRUE(WindowLayout::Save(first.window, settings));
    }
    Window second;
    WindowLayout::Restore(second.window, settings);
    second.window.show();
    EXPECT_EQ(second.window.size(), QSize(640, 420));
    EXPECT_EQ(second.split()->sizes(), sizes);
    EXPECT_EQ(second.tabs()->currentIndex(), 2);
}

TEST(WindowLayout, ValuesThatDoNotFitAreIgnored)
{
    const struct
    {
        const char *what;
        const char *key;
        const char *value;
    } cases[] = {
        {"damaged geometry", "GEOMETRY", "not base64 at all"},
        {"a splitter of another form", "SPLIT_SPLIT", "10,20"},
        {"a negative size", "SPLIT_SPLIT", "10,-20,30"},
        {"a page that is gone", "PAGE_PAGES", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        IniFile settings(dir.filePath("quarzel.ini"));
        ASSERT_TRUE(settings.WriteString(WindowLayout::Section, c.key, c.value));
        Window w;
        // Index 1 is not the default of 0, so a restored page would show as a change.
        w.tabs()->setCurrentIndex(1);
        const QList<int> sizes = w.split()->sizes();
        const QSize size = w.window.size();
        WindowLayout::Restore(w.window, settings);
        EXPECT_EQ(w.window.size(), size);
        EXPECT_EQ(w.split()->sizes(), sizes);
        EXPECT_EQ(w.tabs()->currentIndex(), 1);
    }
}
