#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
namespace Ui {
class TFSpalte;
}

// The column editor of the add and edit commands: name, type, size, default,
// NULL, auto_increment and (when adding) the position. Made once and reused;
// between uses it keeps what the commands do not set. OK closes with the OK
// result only for a name that passes the name check and a default that the
// NULL choice allows.
class TFSpalte : public QDialog
{
    Q_OBJECT

public:
    explicit TFSpalte(AppContext &ctx, QWidget *parent = nullptr);
    ~TFSpalte() override;

    QLineEdit *E_Field() const;
    QComboBox *CB_Position() const;
    QLabel *L_Position() const;
    QComboBox *E_Type() const;
    QLineEdit *E_Size() const;
    QLineEdit *E_Default() const;
    QCheckBox *CB_DefaultNULL() const;
    QComboBox *E_NULL() const;
    QCheckBox *CB_auto() const;

    // The position list: at the end, first, then after each column; selects
    // the entry after the column at currentRow. The column names are kept as
    // the entries' data.
    void FillPositions(const QStringList &columns, int currentRow);
    // The column the new one goes after, or empty; first is true for entry 1.
    QString PositionClause(bool &first, QString &after) const;

    void B_OKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    std::unique_ptr<Ui::TFSpalte> ui;
};
