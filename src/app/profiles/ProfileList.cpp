/*
 * Sets up and binds the shared profile list: a grid over a read-only DataSetModel, plus five
 * labels bound to the profile table's columns.
 */
#include "app/profiles/ProfileList.h"

#include "app/profiles/ProfileTable.h"
#include "dataset/DataSetModel.h"
#include "dataset/FieldBindings.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

void SetUpProfileGrid(QTableView *grid)
{
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
}

void BindProfileList(const ProfileListControls &controls, DataSetModel *&model, TDataSource *source)
{
    // The model is made only while the passed pointer is null. Later calls only switch it to the
    // new data source and rebind the labels.
    if (!model) {
        model = new DataSetModel(controls.grid);
        model->SetReadOnly(true);
        controls.grid->setModel(model);
        model->AttachSelectionModel(controls.grid->selectionModel());
    }
    model->SetDataSource(source);
    BindLabel(controls.name, source, ProfileTable::Name);
    BindLabel(controls.server, source, ProfileTable::Server);
    BindLabel(controls.user, source, ProfileTable::User);
    BindLabel(controls.port, source, ProfileTable::Port);
    BindLabel(controls.database, source, ProfileTable::Database);
}
