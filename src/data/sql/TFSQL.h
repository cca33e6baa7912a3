#pragma once

#include "data/sql/SqlScript.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct AppContext;
class CommandContext;
class SqlCompletion;
namespace Ui {
class TFSQL;
}

// The SQL window: an SQL editor whose text lives for the whole run, buttons
// that append statement skeletons, loading and saving of the text, and the
// outcome of each statement of the last run below the editor. It is shown
// modally by the SQL command, which runs the text when it closes with OK.
class TFSQL : public QDialog
{
    Q_OBJECT

public:
    explicit TFSQL(AppContext &ctx, QWidget *parent = nullptr);
    ~TFSQL() override;

    // Binds the window to the main window (texts, help) and gives the word
    // completion its source of table and column names.
    void Attach(CommandContext &main, std::function<QStringList()> names);
    // What the builder buttons run: true when the builder returned a query,
    // whose lines then replace the editor text. Without one the buttons are
    // disabled.
    void SetQueryBuilder(std::function<bool(QStringList &lines)> builder);

    // The editor's text; bytes that are no UTF-8 are escaped as LosslessText
    // does (access/ClientText.h), and SetText takes them back so.
    QString Text() const;
    // The editor's bytes (UTF-8 where typed), without a copy: valid until
    // the text changes.
    std::string_view TextUtf8() const;
    void SetText(const QString &text);
    // Appends lines after whatever the editor holds, each ending a line.
    void AppendLines(const QStringList &lines);

    // Reads a file into the editor byte for byte (shown as UTF-8; a byte
    // that is no UTF-8 shows as a mark and is kept, and sent, as it is);
    // false with the reason when it cannot be read.
    bool LoadFile(const QString &path, QString *error);
    // Writes the editor's bytes to a file, atomically.
    bool SaveFile(const QString &path, QString *error) const;

    // Shows the outcome of each statement of a run, and a last line that
    // says how many were sent when the run stopped early.
    void ShowOutcomes(const std::vector<StatementOutcome> &outcomes, std::size_t statementCount);

    void SpeedButton1Click(); // DELETE
    void SpeedButton2Click(); // SELECT
    void SpeedButton3Click(); // UPDATE
    void SpeedButton4Click(); // INSERT
    void B_BuilderClick();
    void B_LadenClick();
    void B_SpeichernClick();

    Ui::TFSQL &Form() { return *ui; }
    SqlCompletion &Completion() { return *m_completion; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString text(int id) const;
    void setBytes(QByteArrayView bytes);

    std::unique_ptr<Ui::TFSQL> ui;
    AppContext &m_ctx;
    CommandContext *m_main = nullptr;
    std::function<QStringList()> m_names;
    std::function<bool(QStringList &)> m_builder;
    SqlCompletion *m_completion = nullptr;
};
