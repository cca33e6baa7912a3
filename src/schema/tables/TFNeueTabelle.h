#pragma once

#include "schema/tables/TableDefinition.h"

#include <QDialog>
#include <functional>
#include <memory>

struct AppContext;
class QComboBox;
class QLineEdit;
class QTableWidget;
class RowDelegate;
namespace Ui {
class TFNeueTabelle;
}

// The create-table dialog: the new table's name, its type and one grid row
// per column. The rows live in the grid only (nothing is written to disk).
// OK runs the command's check and create step (OnOK), which closes the
// dialog with accept() once the table exists; on a refusal or a server
// error the dialog stays open with everything as it was.
class TFNeueTabelle : public QDialog
{
    Q_OBJECT

public:
    explicit TFNeueTabelle(AppContext &ctx, QWidget *parent = nullptr);
    ~TFNeueTabelle() override;

    QLineEdit *E_Name() const;
    QComboBox *CB_Type() const;
    QTableWidget *DB_Tables() const;

    // Each show: the types offered ("Default" first, selected) and an empty grid.
    void FormShow(const QStringList &types);
    std::function<void()> OnOK;

    // The rows in grid order; an editor still open is saved first.
    QList<ColumnRow> Rows();
    void SetRow(int row, const ColumnRow &values);

    void B_OKClick();
    void B_LoeschenClick();
    void B_AnhaengenClick();
    void B_EinfuegenClick();

private:
    void insertRow(int at);

    AppContext &m_ctx;
    std::unique_ptr<Ui::TFNeueTabelle> ui;
    RowDelegate *m_delegate;
};
