#pragma once

#include "schema/keys/KeyPlan.h"
#include "shell/MainFeature.h"

class KeyColumnsDialog;
class MainFrame;

// The key commands of the current table: the primary key, the unique keys
// and the plain indexes, each through the two-list dialog, and dropping the
// primary key or the index of the index grid's current row. A change goes to
// the server as one ALTER TABLE, so it happens entirely or not at all.
class KeyCommands : public MainFeature
{
public:
    explicit KeyCommands(MainFrame &main);
    ~KeyCommands() override;

    void M_PRIClick();
    void M_UNIClick();
    void M_IDXClick();
    void PRIMARYKEYlschen2Click();
    void INDEXlsche1Click();

    KeyColumnsDialog &Dialog() const { return *m_dialog; }

private:
    void editKeys(KeyPlan::Kind kind, const QString &title);
    KeyPlan plan(KeyPlan::Kind kind);
    QSet<QString> foreignKeyColumns(const QString &database, const QString &table);
    void send(const QString &sql);
    QString caption(const QString &item) const;

    MainFrame &m_main;
    KeyColumnsDialog *m_dialog; // owned by the main window (its texts come by tag)
};
