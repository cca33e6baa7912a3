#pragma once

#include "app/tree/TreeListing.h"

#include <QString>

class MainFrame;
class QsciScintilla;

// The page "CREATE statement" of the table page control: the CREATE text of
// the selected table, view, routine, trigger or event, highlighted as SQL,
// read-only, with a button that copies it. It is read only while the page is
// shown, so a click on a table costs no statement for it otherwise.
class DefinitionPage
{
public:
    DefinitionPage(MainFrame &main, TreeListing &listing);

    // Reads and shows the definition of an object (empties the page first,
    // so a failure leaves it empty; the failure is passed on).
    void Load(const QString &database, const QString &name, NodeKind kind);
    void Clear();
    QString Text() const;
    void CopyToClipboard() const;

private:
    MainFrame &m_main;
    TreeListing &m_listing;
    QsciScintilla *m_editor;
};
