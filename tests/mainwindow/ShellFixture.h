#pragma once

// A shell on a temporary program directory with a small language file and
// scripted prompts, for tests of the start-up, languages and exit.
#include "core/AppContext.h"
#include "shell/Application.h"
#include "shell/TFMain.h"
#include "support/PrintQt.h"
#include "support/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class ShellTest
{
public:
    // The fixture language file; some keys are left out on purpose (see .cpp).
    static const char *const kLanIni;

    ShellTest();
    ~ShellTest();

    // Writes quarzel.ini before the shell is made.
    void WriteSettings(const QByteArray &content);
    // Makes the windows (not shown yet).
    TFMain &Start();
    // Makes the windows and shows the main window, which runs the start-up.
    TFMain &StartAndShow();

    QString SettingsText() const;
    AppContext &Context() { return *m_ctx; }
    QuarzelShell &Shell() { return *m_shell; }
    ScriptedPrompts prompts;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<QuarzelShell> m_shell;
};

// A named child of a window; fails the test when there is none.
template <class T> T *Child(const QObject &window, const char *name)
{
    T *child = window.findChild<T *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Clicks the named button of a window with the mouse, as a user does: a
// disabled or hidden button does nothing.
inline void Click(const QObject &window, const char *button)
{
    if (QAbstractButton *b = Child<QAbstractButton>(window, button))
        QTest::mouseClick(b, Qt::LeftButton);
}
