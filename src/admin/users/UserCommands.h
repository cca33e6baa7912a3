#pragma once

#include "admin/users/TFBenutzer.h"
#include "shell/MainFeature.h"

#include <memory>

class CommandContext;
class MainFrame;

// The privilege command (M_Rechte, its toolbar button and link): shows the
// users window for the connected server and, after "Schließen", offers to
// reload the grant tables (text 9118).
class UserCommands : public MainFeature
{
public:
    explicit UserCommands(MainFrame &main);
    ~UserCommands() override;

    void M_RechteClick();
    TFBenutzer &Window();

    // Where the window finds the grant tables ("mysql"; tests point it at a
    // database holding grant tables of an old layout).
    void SetGrantDatabase(const QString &name) { m_grantDatabase = name; }

private:
    CommandContext &m_main;
    TFBenutzer *m_window = nullptr;
    std::unique_ptr<TFBenutzer> m_ownWindow;
    QString m_grantDatabase = QStringLiteral("mysql");
};
