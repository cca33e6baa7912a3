#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
namespace Ui {
class TFFilter;
}

// The filter of the data window: one SQL editor for the WHERE clause, which
// starts as "WHERE" and keeps what the user typed for the whole run.
class TFFilter : public QDialog
{
    Q_OBJECT

public:
    explicit TFFilter(AppContext &ctx, QWidget *parent = nullptr);
    ~TFFilter() override;

    // The editor's whole text, lines joined with CR LF.
    QString FilterText() const;
    void SetFilterText(const QString &text);

    Ui::TFFilter &Form() { return *ui; }

private:
    std::unique_ptr<Ui::TFFilter> ui;
};
