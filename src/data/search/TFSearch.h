#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QMovie;
namespace Ui {
class TFSearch;
}

// The progress window of a running record search: stays on top, has no
// caption, shows the progress and lets the user request a stop.
class TFSearch : public QDialog
{
    Q_OBJECT

public:
    explicit TFSearch(AppContext &ctx, QWidget *parent = nullptr);
    ~TFSearch() override;

    void SetRange(qint64 maximum);
    void SetPosition(qint64 position);
    qint64 Position() const;
    // Set by "Abbrechen"; the search clears it when it starts.
    bool StopRequested() const { return m_stop; }
    void SetStopRequested(bool value) { m_stop = value; }
    void B_AbortClick() { m_stop = true; }

protected:
    void reject() override { m_stop = true; } // Escape asks to stop as well
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::TFSearch> ui;
    QMovie *m_movie = nullptr;
    bool m_stop = false;
    int m_scale = 1; // the bar counts in steps of m_scale records (int range)
};
