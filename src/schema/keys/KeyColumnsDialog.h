#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QListWidget;
namespace Ui {
class KeyColumnsDialog;
}

// The two-list chooser of the key commands: available columns on the left,
// the key's columns on the right. The buttons, a double click and drag and
// drop move entries; a moved entry goes to the end of the other list, and
// neither list is sorted (the right list's order is the key's order). The
// caller fills both lists, shows the dialog modally and reads the right list
// after OK.
class KeyColumnsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KeyColumnsDialog(QWidget *parent = nullptr);
    ~KeyColumnsDialog() override;

    void SetHeadings(const QString &available, const QString &chosen);
    void SetLists(const QStringList &available, const QStringList &chosen);
    QStringList Available() const;
    QStringList Chosen() const;

    QListWidget *LB_Available() const;
    QListWidget *LB_Chosen() const;

private:
    enum class Which { Selected, All };
    void move(QListWidget *from, QListWidget *to, Which which);

    std::unique_ptr<Ui::KeyColumnsDialog> ui;
};
