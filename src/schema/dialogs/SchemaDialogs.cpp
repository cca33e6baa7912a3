/*
 * Builds the schema dialogs from their generated forms and wires their buttons. Each constructor
 * runs setupUi and connects OK and Cancel through guarded handlers; TFSecureDelete connects OK to
 * its own check instead, so a wrong word cannot accept. The accessors hand out the form's widgets
 * so callers set captions and read entries. The show and hide overrides call the base handler
 * first, then set the focus and reset entries for the next showing.
 */
#include "schema/dialogs/SchemaDialogs.h"

#include "core/AppContext.h"
#include "core/Prompts.h"
#include "shell/Guarded.h"
#include "ui_TFAuswahl.h"
#include "ui_TFNeuesObjekt.h"
#include "ui_TFObjektLeeren.h"
#include "ui_TFObjektLoeschen.h"
#include "ui_TFSecureDelete.h"

#include <QValidator>

namespace {

// OK accepts, Cancel rejects, both guarded.
template <class Form> void connectButtons(QDialog *dialog, Form &form)
{
    QObject::connect(form.B_OK, &QPushButton::clicked, dialog, guarded([dialog] { dialog->accept(); }));
    QObject::connect(form.B_Abort, &QPushButton::clicked, dialog, guarded([dialog] { dialog->reject(); }));
}

// Letters typed into the entry become capitals.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    // Every edit is turned to capitals and always reported Acceptable, so typing is never blocked;
    // only the case of what stays in the entry changes.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

// ---------------------------------------------------------------- name prompt

TFNeuesObjekt::TFNeuesObjekt(AppContext &, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFNeuesObjekt>())
{
    ui->setupUi(this);
    connectButtons(this, *ui);
}

TFNeuesObjekt::~TFNeuesObjekt() = default;

QLabel *TFNeuesObjekt::L_NeuesObjekt() const
{
    return ui->L_NeuesObjekt;
}

QLineEdit *TFNeuesObjekt::E_Name() const
{
    return ui->E_Name;
}

void TFNeuesObjekt::FormShow()
{
    // A name a caller preset survives this showing; otherwise the previous answer is cleared.
    if (!PresetName)
        ui->E_Name->clear();
    ui->E_Name->setFocus();
}

void TFNeuesObjekt::FormHide()
{
    // Clearing on hide makes a preset apply to one showing only, so the next caller that sets no
    // name gets an empty entry.
    PresetName = false;
}

void TFNeuesObjekt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFNeuesObjekt::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    FormHide();
}

// ---------------------------------------------------------------- confirmations

TFObjektLoeschen::TFObjektLoeschen(AppContext &, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFObjektLoeschen>())
{
    ui->setupUi(this);
    // OK is not the default button, so Enter presses the focused Cancel rather than OK.
    ui->B_OK->setDefault(false);
    connectButtons(this, *ui);
}

TFObjektLoeschen::~TFObjektLoeschen() = default;

QLabel *TFObjektLoeschen::L_ObjektLoeschen() const
{
    return ui->L_ObjektLoeschen;
}

QLabel *TFObjektLoeschen::L_Objektname() const
{
    return ui->L_Objektname;
}

void TFObjektLoeschen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->B_Abort->setFocus();
}

TFObjektLeeren::TFObjektLeeren(AppContext &, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFObjektLeeren>())
{
    ui->setupUi(this);
    ui->B_OK->setDefault(false);
    connectButtons(this, *ui);
}

TFObjektLeeren::~TFObjektLeeren() = default;

QLabel *TFObjektLeeren::L_ObjektLeeren() const
{
    return ui->L_ObjektLeeren;
}

QLabel *TFObjektLeeren::L_ObjektName() const
{
    return ui->L_ObjektName;
}

void TFObjektLeeren::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->B_Abort->setFocus();
}

TFSecureDelete::TFSecureDelete(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), ui(std::make_unique<Ui::TFSecureDelete>())
{
    ui->setupUi(this);
    // The validator is parented to the entry, which owns and deletes it.
    ui->E_Secure->setValidator(new UpperCase(ui->E_Secure));
    connect(ui->B_OK, &QPushButton::clicked, this, guarded([this] { B_OKClick(); }));
    connect(ui->B_Abort, &QPushButton::clicked, this, guarded([this] { reject(); }));
}

TFSecureDelete::~TFSecureDelete() = default;

QLabel *TFSecureDelete::L_ObjektLoeschen() const
{
    return ui->L_ObjektLoeschen;
}

QLabel *TFSecureDelete::L_Objektname() const
{
    return ui->L_Objektname;
}

QLineEdit *TFSecureDelete::E_Secure() const
{
    return ui->E_Secure;
}

void TFSecureDelete::FormShow()
{
    setResult(Rejected); // until OK with the right word
    ui->E_Secure->clear();
    ui->E_Secure->setFocus();
}

void TFSecureDelete::B_OKClick()
{
    // The comparison is exact and case-sensitive; a mismatch shows text 9092 and leaves the entry
    // and the dialog as they are.
    if (ui->E_Secure->text() == m_ctx.GetText(9091))
        accept();
    else
        prompts().showInfo(m_ctx.GetText(9092));
}

void TFSecureDelete::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// ---------------------------------------------------------------- list choice

TFAuswahl::TFAuswahl(AppContext &, QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFAuswahl>())
{
    ui->setupUi(this);
    connectButtons(this, *ui);
    // A double-click accepts just as OK does.
    connect(ui->Auswahl, &QListWidget::itemDoubleClicked, this, guarded([this] { accept(); }));
}

TFAuswahl::~TFAuswahl() = default;

QListWidget *TFAuswahl::Auswahl() const
{
    return ui->Auswahl;
}

void TFAuswahl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->Auswahl->setFocus();
}
