#pragma once

#include "shell/MainFeature.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>

class DataSetModel;
class QTableView;
class TDataSource;
class MainFrame;

// Draws the cells of a grid of the main window: the stored text of each
// value, rows coloured alternately with the held markup colours (when
// USEMARKUP is on; never for a selected or focused cell), and the fonts that
// mark key rows.
class TMarkupDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Which rows get a key font: none, structure rows by their Key column
    // (PRI bold and underlined, MUL bold, UNI italic), index rows by their
    // Key_name (PRIMARY bold and underlined).
    enum class KeyFonts { None, Structure, Indexes };

    struct CellLook
    {
        std::optional<QColor> background; // none: the grid's own
        bool bold = false, underline = false, italic = false;
    };

    TMarkupDelegate(std::function<bool()> useMarkup, std::function<QColor(bool odd)> rowColor, KeyFonts keys,
                    QObject *parent = nullptr);

    // The look of a cell that is drawn neither selected nor focused (with
    // those, the background stays the grid's own).
    CellLook Look(const QModelIndex &index, bool selectedOrFocused) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<bool()> m_useMarkup;
    std::function<QColor(bool odd)> m_rowColor;
    KeyFonts m_keys;
};

// The grids of the right-hand area: the table overview DB_Tables (Q_3), the
// structure RowGrid (Q_1) and the indexes IndexGrid (Q_Indizes), each on a
// DataSetModel with their fixed columns and widths.
class StructureGrids : public MainFeature
{
public:
    explicit StructureGrids(MainFrame &main);
    ~StructureGrids() override;

    DataSetModel &TablesModel() const { return *m_grids[0].model; }
    DataSetModel &RowModel() const { return *m_grids[1].model; }
    DataSetModel &IndexModel() const { return *m_grids[2].model; }
    // Refills the grouped index list (IndexGroupGrid) from the index rows
    // and shows it or the plain grid by the switch CB_IndexGroup.
    void FillIndexGroups();

private:
    QTableView *indexGrid() const;
    struct Grid
    {
        QTableView *view = nullptr;
        std::unique_ptr<TDataSource> source;
        std::unique_ptr<DataSetModel> model;
    };

    MainFrame &m_main;
    Grid m_grids[3];
};
