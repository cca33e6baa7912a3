#pragma once

#include <QWidget>
#include <memory>

class ProgramPaths;
class QProgressBar;
namespace Ui {
class TFSplash;
}

// The splash window shown while the windows are created: borderless, white,
// centred, with the product picture, the version and a progress bar.
class TFSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFSplash(const ProgramPaths &paths, QWidget *parent = nullptr);
    ~TFSplash() override;

    // One more window created of total; lets the splash paint.
    void Progress(int done, int total);
    QProgressBar *PB_Status() const;

private:
    std::unique_ptr<Ui::TFSplash> ui;
};
