#pragma once

#include "access/StatementRunner.h"

#include <QDialog>
#include <functional>
#include <memory>

struct AppContext;
class QMovie;
namespace Ui {
class TFArbeite;
}

// The working window that long operations show: a small white window in the
// middle of the screen with two texts and an animation that runs while it is
// shown. It is application-modal, so nothing else can be started while it is
// up, and shows the Cancel button while a statement that can be cancelled
// runs. Showing it never blocks; use WorkingWindowScope around the work.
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

    // What Cancel (the button, or Escape) does; an empty action hides the
    // button.
    void SetCancelAction(std::function<void()> action);
    void B_AbbrechenClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override; // Escape cancels, never closes

private:
    std::unique_ptr<Ui::TFArbeite> ui;
    QMovie *m_movie = nullptr;
    std::function<void()> m_cancel;
};

// The waiting hook of the program: a statement that takes more than a moment
// shows the working window (the caller's, when a WorkingWindowScope already
// shows it) with Cancel, and the event loop runs on until the statement has
// ended. Before the window shows, user input waits.
class WorkingWindowWaiter : public WaitingHook
{
public:
    // window: the working window, found when a wait needs it (may give null).
    explicit WorkingWindowWaiter(std::function<TFArbeite *()> window) : m_window(std::move(window)) {}
    void Wait(PendingCall &call) override;

    static constexpr int ShowAfterMs = 250;

private:
    std::function<TFArbeite *()> m_window;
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
