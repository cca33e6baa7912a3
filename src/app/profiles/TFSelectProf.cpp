#include "app/profiles/TFSelectProf.h"

#include "app/profiles/ProfileTable.h"
#include "dataset/DataSetModel.h"
#include "dataset/FieldBindings.h"
#include "ui_TFSelectProf.h"

#include <QHeaderView>

TFSelectProf::TFSelectProf(AppContext &, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFSelectProf>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(ui->B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->B_Abort, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

TFSelectProf::~TFSelectProf() = default;

void TFSelectProf::SetDataSource(TDataSource *source)
{
    if (!m_model) {
        m_model = new DataSetModel(this);
        m_model->SetReadOnly(true);
        ui->DBGrid1->setModel(m_model);
        m_model->AttachSelectionModel(ui->DBGrid1->selectionModel());
    }
    m_model->SetDataSource(source);
    BindLabel(ui->L_Name, source, ProfileTable::Name);
    BindLabel(ui->L_Server, source, ProfileTable::Server);
    BindLabel(ui->L_User, source, ProfileTable::User);
    BindLabel(ui->L_Port, source, ProfileTable::Port);
    BindLabel(ui->L_DB, source, ProfileTable::Database);
}

void TFSelectProf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->DBGrid1->setFocus(Qt::OtherFocusReason);
}
