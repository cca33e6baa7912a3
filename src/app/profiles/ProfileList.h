#pragma once

class DataSetModel;
class QLabel;
class QTableView;
class TDataSource;

// The read-only list of profiles (by name) and the labels of the current
// profile, as both the profile window and the profile choice show them.
struct ProfileListControls
{
    QTableView *grid = nullptr;
    QLabel *name = nullptr;
    QLabel *server = nullptr;
    QLabel *user = nullptr;
    QLabel *port = nullptr;
    QLabel *database = nullptr;
};

// Once, when the window is made: no row header, the name column fills the grid.
void SetUpProfileGrid(QTableView *grid);

// Binds the grid and the labels to the profile table's data source. The
// model is made on the first call (a child of the grid) and kept in model.
void BindProfileList(const ProfileListControls &controls, DataSetModel *&model, TDataSource *source);
