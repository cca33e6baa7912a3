#pragma once

#include "schema/export/StructureScript.h"

#include <QDialog>

class CommandContext;
class QCheckBox;
class QRadioButton;

// The structure export's own dialog: structure only or structure and data
// (a backup), and which parts go into the script: the database name
// (CREATE DATABASE and USE), routines, triggers and events. A table's
// export offers its triggers only. Shown through the prompts; Options()
// reads the choice.
class StructureExportDialog : public QDialog
{
public:
    enum class Scope { Table, Database };
    StructureExportDialog(CommandContext &main, Scope scope, const StructureScript::Options &initial);

    StructureScript::Options Options() const;

private:
    QRadioButton *m_structure;
    QRadioButton *m_withData;
    QCheckBox *m_databaseName;
    QCheckBox *m_routines;
    QCheckBox *m_triggers;
    QCheckBox *m_events;
};
