/*
 * Holds the search dialog's column list and search text. Prepare fills the list from the structure
 * record set and picks the remembered entry, so it runs before each showing. The getters then give
 * the chosen column, its index and the text.
 */
#include "data/search/TFFeldSuche.h"

#include "dataset/TDataSet.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFFeldSuche.h"

TFFeldSuche::TFFeldSuche(AppContext &, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFFeldSuche>())
{
    ui->setupUi(this);
    CenterOnScreen(this);
}

TFFeldSuche::~TFFeldSuche() = default;

void TFFeldSuche::Prepare(TDataSet &structure, int rememberedIndex)
{
    ui->CB_Suchfeld->clear();
    if (structure.Active()) {
        // The field is looked up once; without a "Field" column the loop stops at once and the
        // list stays empty.
        const TField *field = structure.FindField(QStringLiteral("Field"));
        for (structure.First(); field && !structure.Eof(); structure.Next())
            ui->CB_Suchfeld->addItem(field->AsString());
    }
    // An index past the list selects nothing: with 5 columns and rememberedIndex 7, the index
    // becomes -1.
    ui->CB_Suchfeld->setCurrentIndex(rememberedIndex < ui->CB_Suchfeld->count() ? rememberedIndex : -1);
}

QString TFFeldSuche::Column() const
{
    return ui->CB_Suchfeld->currentText();
}

int TFFeldSuche::ColumnIndex() const
{
    return ui->CB_Suchfeld->currentIndex();
}

QString TFFeldSuche::SearchText() const
{
    return ui->E_Suchbegriff->text();
}

void TFFeldSuche::SetColumnIndex(int index)
{
    ui->CB_Suchfeld->setCurrentIndex(index);
}

void TFFeldSuche::SetSearchText(const QString &text)
{
    ui->E_Suchbegriff->setText(text);
}
