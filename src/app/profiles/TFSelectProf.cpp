/*
 * A modal profile picker: the grid and the name, server, user, port and database labels are bound
 * to the data source passed in, and OK, a double click on a grid row or Abort close it, leaving
 * the chosen profile as the data source's current row.
 */
#include "app/profiles/TFSelectProf.h"

#include "app/profiles/ProfileList.h"
#include "ui_TFSelectProf.h"

TFSelectProf::TFSelectProf(AppContext &, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFSelectProf>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetUpProfileGrid(ui->DBGrid1);
    connect(ui->B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->B_Abort, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

TFSelectProf::~TFSelectProf() = default;

void TFSelectProf::SetDataSource(TDataSource *source)
{
    BindProfileList({ui->DBGrid1, ui->L_Name, ui->L_Server, ui->L_User, ui->L_Port, ui->L_DB}, m_model,
                    source);
}

void TFSelectProf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The grid takes the focus on each show, so the arrow keys move through the profiles at once.
    ui->DBGrid1->setFocus(Qt::OtherFocusReason);
}
