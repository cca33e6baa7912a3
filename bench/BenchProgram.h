#pragma once

// What the benchmarks of the whole program share: prompts that answer
// without a modal loop, and the program's main window connected to the
// benchmark's server.

#include "BenchServer.h"
#include "access/TMySQLServer.h"
#include "core/Prompts.h"
#include "shell/TFMain.h"

#include <QWidget>

#include <functional>

namespace bench {

// Shows a window instead of running a modal loop, and lets the benchmark
// act on it while it is shown; file dialogs answer saveAs.
class BenchPrompts : public Prompts
{
public:
    std::function<void(QWidget &)> onModal;
    Button message(const QString &, const QString &text, Icon, const QList<Button> &buttons) override
    {
        std::fprintf(stderr, "%s: message: %s\n", Name, qPrintable(text));
        return buttons.isEmpty() ? Button::None : buttons.first();
    }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveAs;
    int saveFilter = 0;
    QString saveFileName(const QString &, const QString &, const QString &, int *filter) override
    {
        if (filter)
            *filter = saveFilter;
        return saveAs;
    }
    bool chooseColor(QColor &) override { return false; }
    std::function<void()> beforeShow;
    int showModal(QObject *form) override
    {
        if (beforeShow)
            beforeShow();
        auto *window = qobject_cast<QWidget *>(form);
        window->show();
        if (onModal)
            onModal(*window);
        window->hide();
        return 1;
    }
    bool login(LoginRequest &) override { return false; }
};

// Connects the main window to the server and builds its tree.
inline void connectMain(TFMain &main, const ServerEnv &env)
{
    TMySQLServer &server = main.MainServer();
    server.SetHost(env.host);
    server.SetPort(env.port);
    server.SetUserName(env.user);
    server.SetPassword(env.password);
    server.Open();
    main.BaueListe();
}

} // namespace bench
