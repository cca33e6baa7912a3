/*
 * Implements the two-list column chooser on top of the generated form. The constructor wires the
 * buttons and both lists' double clicks to one move helper, each slot wrapped in guarded. SetLists
 * replaces both lists, and Available and Chosen read their texts back. The LB_ accessors hand out
 * the list widgets themselves.
 */
#include "schema/keys/KeyColumnsDialog.h"

#include "shell/Guarded.h"
#include "ui_KeyColumnsDialog.h"

namespace {

// Item texts are read from row 0 to the end, so the result keeps the list's visible order, which
// for the chosen list is the key's column order.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

KeyColumnsDialog::KeyColumnsDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::KeyColumnsDialog>())
{
    ui->setupUi(this);
    connect(ui->B_OK, &QPushButton::clicked, this, guarded([this] { accept(); }));
    connect(ui->B_Abort, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(ui->B_Add, &QPushButton::clicked, this,
            guarded([this] { move(ui->LB_Available, ui->LB_Chosen, Which::Selected); }));
    connect(ui->B_AddAll, &QPushButton::clicked, this,
            guarded([this] { move(ui->LB_Available, ui->LB_Chosen, Which::All); }));
    connect(ui->B_Remove, &QPushButton::clicked, this,
            guarded([this] { move(ui->LB_Chosen, ui->LB_Available, Which::Selected); }));
    connect(ui->B_RemoveAll, &QPushButton::clicked, this,
            guarded([this] { move(ui->LB_Chosen, ui->LB_Available, Which::All); }));
    // A double click runs the same Selected move as the arrow buttons rather than moving the
    // clicked item directly.
    connect(ui->LB_Available, &QListWidget::itemDoubleClicked, this,
            guarded([this] { move(ui->LB_Available, ui->LB_Chosen, Which::Selected); }));
    connect(ui->LB_Chosen, &QListWidget::itemDoubleClicked, this,
            guarded([this] { move(ui->LB_Chosen, ui->LB_Available, Which::Selected); }));
}

KeyColumnsDialog::~KeyColumnsDialog() = default;

void KeyColumnsDialog::SetHeadings(const QString &available, const QString &chosen)
{
    ui->L_Available->setText(available);
    ui->L_Chosen->setText(chosen);
}

// Both lists are cleared before adding, so refilling the dialog for another table leaves nothing
// from its previous use.
void KeyColumnsDialog::SetLists(const QStringList &available, const QStringList &chosen)
{
    ui->LB_Available->clear();
    ui->LB_Chosen->clear();
    ui->LB_Available->addItems(available);
    ui->LB_Chosen->addItems(chosen);
}

QStringList KeyColumnsDialog::Available() const
{
    return texts(ui->LB_Available);
}

QStringList KeyColumnsDialog::Chosen() const
{
    return texts(ui->LB_Chosen);
}

QListWidget *KeyColumnsDialog::LB_Available() const
{
    return ui->LB_Available;
}

QListWidget *KeyColumnsDialog::LB_Chosen() const
{
    return ui->LB_Chosen;
}

void KeyColumnsDialog::move(QListWidget *from, QListWidget *to, Which which)
{
    // In the list's order, not the order of selecting.
    for (int i = 0; i < from->count();) {
        // takeItem removes row i and the next item slides into it, so i advances only past items
        // that stay. With rows a, b, c and a and c selected: a moves (i stays 0, b is now row 0),
        // b stays (i becomes 1), then c moves, appending a and c in that order.
        if (which == Which::All || from->item(i)->isSelected())
            to->addItem(from->takeItem(i));
        else
            ++i;
    }
}
