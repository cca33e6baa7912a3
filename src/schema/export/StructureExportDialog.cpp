/*
 * Offers a choice between exporting structure only or structure and data, and which optional parts
 * go into the script, starting from an initial Options value. Options() reads the widgets back
 * into a new StructureScript::Options. In table scope only the triggers box stays enabled. The
 * other boxes are shown greyed and unchecked, and Options() reports them as false whatever their
 * check state. Every label is looked up through the command context's GetText.
 */
#include "schema/export/StructureExportDialog.h"

#include "shell/CommandContext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

enum Text {
    Title = 9319,
    What = 9320,
    StructureOnly = 9321,
    StructureAndData = 9322,
    DatabaseName = 9323,
    Routines = 9324,
    Triggers = 9325,
    Events = 9326,
    Ok = 9327,
    Cancel = 9278,
};

} // namespace

StructureExportDialog::StructureExportDialog(CommandContext &main, Scope scope,
                                             const StructureScript::Options &initial)
    : QDialog(main.DialogParent())
{
    setObjectName(QStringLiteral("TFStructureExport"));
    setWindowTitle(main.GetText(Title));
    auto *layout = new QVBoxLayout(this);

    auto *what = new QGroupBox(main.GetText(What), this);
    auto *whatLayout = new QVBoxLayout(what);
    m_structure = new QRadioButton(main.GetText(StructureOnly), what);
    m_structure->setObjectName(QStringLiteral("RB_Structure"));
    m_withData = new QRadioButton(main.GetText(StructureAndData), what);
    m_withData->setObjectName(QStringLiteral("RB_StructureAndData"));
    whatLayout->addWidget(m_structure);
    whatLayout->addWidget(m_withData);
    // After the next line exactly one radio button is checked: the second one when
    // initial.withData is set, otherwise structure only. Both share the group box as parent, so Qt
    // keeps them exclusive.
    layout->addWidget(what);
    (initial.withData ? m_withData : m_structure)->setChecked(true);

    // A box the scope does not offer is disabled and unchecked even when initial asked for it. For
    // example, a table export with initial.routines true gets a greyed, unchecked routines box.
    const auto box = [&](const char *name, int text, bool on, bool offered) {
        auto *b = new QCheckBox(main.GetText(text), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on && offered);
        b->setEnabled(offered);
        layout->addWidget(b);
        return b;
    };
    const bool database = scope == Scope::Database;
    m_databaseName = box("CB_DatabaseName", DatabaseName, initial.databaseName, database);
    m_routines = box("CB_Routines", Routines, initial.routines, database);
    // Triggers are offered in both scopes, so this box is always enabled and shows
    // initial.triggers unchanged.
    m_triggers = box("CB_Triggers", Triggers, initial.triggers, true);
    m_events = box("CB_Events", Events, initial.events, database);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(main.GetText(Ok));
    buttons->button(QDialogButtonBox::Cancel)->setText(main.GetText(Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Each field is set explicitly, so the struct's defaults never leak through. A disabled box counts
// as off, and the triggers box needs no enabled test because it is always enabled.
StructureScript::Options StructureExportDialog::Options() const
{
    StructureScript::Options o;
    o.withData = m_withData->isChecked();
    o.databaseName = m_databaseName->isEnabled() && m_databaseName->isChecked();
    o.routines = m_routines->isEnabled() && m_routines->isChecked();
    o.triggers = m_triggers->isChecked();
    o.events = m_events->isEnabled() && m_events->isChecked();
    return o;
}
