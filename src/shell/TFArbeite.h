#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QMovie;
namespace Ui {
class TFArbeite;
}

// The working window that long operations show: a small white window in the
// middle of the screen with two texts and an animation that runs while it is
// shown. It never blocks; use WorkingWindowScope around the work.
class TFArbeite : public QDialog
{
    Q_OBJECT

public:
    explicit TFArbeite(AppContext &ctx, QWidget *parent = nullptr);
    ~TFArbeite() override;

    // The animation clip (an animated image); a missing file leaves the window
    // without animation.
    void SetClip(const QString &fileName);
    QMovie *Movie() const { return m_movie; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override {} // not closed by Escape

private:
    std::unique_ptr<Ui::TFArbeite> ui;
    QMovie *m_movie = nullptr;
};

// Shows the working window (when there is one), processes pending events once
// so that it paints, and hides it again when the scope ends, also when the
// work throws.
class WorkingWindowScope
{
public:
    explicit WorkingWindowScope(TFArbeite *window);
    ~WorkingWindowScope();
    WorkingWindowScope(const WorkingWindowScope &) = delete;
    WorkingWindowScope &operator=(const WorkingWindowScope &) = delete;

private:
    TFArbeite *m_window;
};
