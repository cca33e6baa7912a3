#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
namespace Ui {
class TFLog;
}

// The messages of the rows an import could not add, one per line, and the
// saving of them to a text file.
class TFLog : public QDialog
{
    Q_OBJECT

public:
    explicit TFLog(AppContext &ctx, QWidget *parent = nullptr);
    ~TFLog() override;

    void SetLines(const QStringList &lines);
    QStringList Lines() const;
    // Asks for a file (text files, extension txt added when none is given)
    // and writes the lines there, one per line; a failure is shown.
    void B_SpeichernClick();

    Ui::TFLog &Form() { return *ui; }

private:
    std::unique_ptr<Ui::TFLog> ui;
};
