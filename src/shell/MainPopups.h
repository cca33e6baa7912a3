#pragma once

class QAction;
class QMenu;
class QWidget;

// The popup menus of the main window: of the tree, the structure grid, the
// index grid, the three status panels and the SQL monitor. Created once with
// the main window as their parent (so the language texts reach them by their
// tags), in their fixed order; objectName = the item's name.
struct MainPopups
{
    explicit MainPopups(QWidget *window);

    // --- tree (groups for enabling: database M_1..M_4, table M_5..M_14)
    QMenu *M_Tree;
    QAction *M_1, *M_2, *M_3, *M_4;                     // database group
    QAction *M_5, *M_6, *M_7, *M_15, *M_8, *M_9, *M_10; // table group
    QMenu *M_11;                                        // "In andere Datenbank"
    QAction *Strukturkopieren3, *StrukturDatenkopieren3;
    QAction *M_12, *M_13;
    QMenu *M_14; // key definitions
    QAction *PRIMARYKEYhinzufgen2, *UNIQUEhinzufgen2, *INDEXhinzufgen2;
    QAction *PRIMARYKEYlschen2, *INDEXlsche1, *IndicesderTabelleanzeigen2;
    QAction *N5831; // copy the current table or database name

    // --- structure grid
    QMenu *M_Fields;
    QAction *Spalteeinfgen1, *Spaltelschen1, *Spaltendern1, *Spalteumbennen1;
    QMenu *Spalteautoincrement1;
    QAction *M_AddAI, *M_DelAI;
    QAction *Copytoclipboard1; // copies the current column panel

    // --- index grid
    QMenu *M_Index;
    QAction *PRIMARYKEYhinzufgen1, *UNIQUEhinzufgen1, *INDEXhinzufgen1;

    // --- status panels
    QMenu *M_CopyDataBase, *M_CopyTable, *M_CopyField;
    QAction *Copytoclipboard3, *Copytoclipboard4, *Copytoclipboard5;

    // --- SQL monitor
    QMenu *Menu_Monitor;
    QAction *Deletecontent1, *Savetofile1, *Copytoclipboard2;
    QAction *M_MonitorTimes; // each line with the time and duration of its statement
};
