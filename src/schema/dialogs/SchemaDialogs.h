#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QLabel;
class QLineEdit;
class QListWidget;
namespace Ui {
class TFNeuesObjekt;
class TFObjektLoeschen;
class TFObjektLeeren;
class TFSecureDelete;
class TFAuswahl;
} // namespace Ui

// The small modal dialogs every schema command shares. Each is made once,
// shown modally when needed and only hidden in between, so it keeps its
// captions and texts until a command sets them again. OK (B_OK) is the only
// consent; Cancel (B_Abort), Escape and closing mean no.

// The name prompt: a request and a name.
class TFNeuesObjekt : public QDialog
{
    Q_OBJECT

public:
    explicit TFNeuesObjekt(AppContext &ctx, QWidget *parent = nullptr);
    ~TFNeuesObjekt() override;

    QLabel *L_NeuesObjekt() const;
    QLineEdit *E_Name() const;
    // Set by a caller that put a proposed name into E_Name; cleared on hide.
    bool PresetName = false;

    // What showing does: the name is emptied unless one is proposed; the
    // focus goes to it.
    void FormShow();
    void FormHide();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::TFNeuesObjekt> ui;
};

// The delete confirmation: a question and the object's name in bold. The
// focus starts on Cancel, so Enter alone deletes nothing.
class TFObjektLoeschen : public QDialog
{
    Q_OBJECT

public:
    explicit TFObjektLoeschen(AppContext &ctx, QWidget *parent = nullptr);
    ~TFObjektLoeschen() override;

    QLabel *L_ObjektLoeschen() const;
    QLabel *L_Objektname() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFObjektLoeschen> ui;
};

// The empty-table confirmation; the focus starts on Cancel.
class TFObjektLeeren : public QDialog
{
    Q_OBJECT

public:
    explicit TFObjektLeeren(AppContext &ctx, QWidget *parent = nullptr);
    ~TFObjektLeeren() override;

    QLabel *L_ObjektLeeren() const;
    QLabel *L_ObjektName() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFObjektLeeren> ui;
};

// The typed delete confirmation: OK counts only when the entry (typed in
// capitals) equals text 9091 of the current language; otherwise text 9092
// is shown and the dialog stays open.
class TFSecureDelete : public QDialog
{
    Q_OBJECT

public:
    explicit TFSecureDelete(AppContext &ctx, QWidget *parent = nullptr);
    ~TFSecureDelete() override;

    QLabel *L_ObjektLoeschen() const;
    QLabel *L_Objektname() const;
    QLineEdit *E_Secure() const;

    void FormShow(); // empties the entry and gives it the focus
    void B_OKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    std::unique_ptr<Ui::TFSecureDelete> ui;
};

// The list choice: the caller fills the list and reads the selected item.
class TFAuswahl : public QDialog
{
    Q_OBJECT

public:
    explicit TFAuswahl(AppContext &ctx, QWidget *parent = nullptr);
    ~TFAuswahl() override;

    QListWidget *Auswahl() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFAuswahl> ui;
};
