#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class DataSetModel;
class TDataSource;
namespace Ui {
class TFSelectProf;
}

// The profile choice: the list of profiles (moving the current profile) and
// the current profile's name, server, user, port and database. OK (or a
// double click on the list) closes with OK.
class TFSelectProf : public QDialog
{
    Q_OBJECT

public:
    explicit TFSelectProf(AppContext &ctx, QWidget *parent = nullptr);
    ~TFSelectProf() override;

    void SetDataSource(TDataSource *source);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFSelectProf> ui;
    DataSetModel *m_model = nullptr;
};
