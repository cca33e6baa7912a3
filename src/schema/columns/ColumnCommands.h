#pragma once

#include "schema/columns/ColumnDefinition.h"
#include "shell/MainFeature.h"

#include <QString>

class MainFrame;
class TFSpalte;

// The column commands of the current table: add, edit, rename and drop a
// column, add and remove auto_increment. Each sends one ALTER TABLE through
// Q_2 in the current database and re-reads the structure grid; a refused
// statement reaches the error box and leaves the grid as it was. Names are
// quoted, values escaped; an edit changes only what the user changed in the
// column's own definition (every other attribute is kept), and an edit
// without a change sends nothing.
class ColumnCommands : public MainFeature
{
public:
    explicit ColumnCommands(MainFrame &main);

    void M_TabSpalteNeuClick();
    void M_SpalteAendernClick();
    void M_SpalteLoeschenClick();
    void M_SpalteRenameClick();
    void M_Auto1Click();
    void autoincremententfernen1Click();

    // The statements, for given editor contents (see the .cpp).
    QString AddStatement(const TFSpalte &editor);

private:
    TFSpalte &editor();
    QString row(const char *field) const; // the current row of Q_1
    ColumnDefinition::Existing fromStructureRow() const;
    // Reads the column's definition; false (after telling the user) for a
    // generated column, which MODIFY would turn into a plain one.
    bool readEditable(const QString &column, ColumnDefinition::Existing &out);
    void send(const QString &sql);
    QString editedModify(const TFSpalte &e, const QString &column, const ColumnDefinition::Existing &old,
                         const ColumnDefinition::TypeParts &type);
    QString rebuiltModify(const TFSpalte &e, const QString &column, const ColumnDefinition::Existing &old,
                          const ColumnDefinition::TypeParts &type, bool defaultNull,
                          const QString &shownDefault);

    MainFrame &m_main;
};
