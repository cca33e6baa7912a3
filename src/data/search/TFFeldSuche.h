#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class TDataSet;
namespace Ui {
class TFFeldSuche;
}

// The record search dialog of the data window: the column to search in (the
// columns of the current table's structure) and the text to search for.
class TFFeldSuche : public QDialog
{
    Q_OBJECT

public:
    explicit TFFeldSuche(AppContext &ctx, QWidget *parent = nullptr);
    ~TFFeldSuche() override;

    // What showing the dialog does: fills the column list with the value of
    // "Field" of every row of the structure record set, in order, by moving
    // through its rows (which leaves it on its last row), then selects the
    // entry at rememberedIndex (none when out of range).
    void Prepare(TDataSet &structure, int rememberedIndex);

    QString Column() const;
    int ColumnIndex() const;
    QString SearchText() const;
    void SetColumnIndex(int index);
    void SetSearchText(const QString &text);

private:
    std::unique_ptr<Ui::TFFeldSuche> ui;
};
