/*
 * A modal, always-on-top working dialog with an optional animation and an optional Cancel button.
 * WorkingWindowScope shows it for the life of a scope. WorkingWindowWaiter::Wait first waits
 * ShowAfterMs without it and shows it only if the call is still running. The animation plays only
 * while the dialog is visible.
 */
#include "shell/TFArbeite.h"

#include "core/AppContext.h"
#include "helpinfo/WindowPlacement.h"
#include "shell/Guarded.h"
#include "ui_TFArbeite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMovie>

TFArbeite::TFArbeite(AppContext &, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFArbeite>())
{
    ui->setupUi(this);
    // Modal, so that while it is up no other window takes input.
    setWindowModality(Qt::ApplicationModal);
    ui->B_Abbrechen->setVisible(false);
    connect(ui->B_Abbrechen, &QPushButton::clicked, this, guarded([this] { B_AbbrechenClick(); }));
    setFixedSize(size());
    CenterOnScreen(this);
}

TFArbeite::~TFArbeite() = default;

void TFArbeite::SetClip(const QString &fileName)
{
    delete m_movie;
    m_movie = nullptr;
    ui->Animate1->clear();
    // An absent or unreadable file leaves the dialog without animation.
    if (!QFileInfo::exists(fileName))
        return;
    m_movie = new QMovie(fileName, QByteArray(), this);
    if (!m_movie->isValid()) {
        delete m_movie;
        m_movie = nullptr;
        return;
    }
    ui->Animate1->setMovie(m_movie);
    // Shows the first frame at once; playback starts in showEvent, or right below if already
    // visible.
    m_movie->jumpToFrame(0);
    if (isVisible())
        m_movie->start();
}

void TFArbeite::SetCancelAction(std::function<void()> action)
{
    m_cancel = std::move(action);
    const bool shown = bool(m_cancel);
    // The fixed size is lifted only when the button's visibility changes, then fitted and fixed
    // again.
    if (ui->B_Abbrechen->isVisible() != shown) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        ui->B_Abbrechen->setVisible(shown);
        adjustSize();
        setFixedSize(size());
    }
}

void TFArbeite::B_AbbrechenClick()
{
    if (m_cancel)
        m_cancel();
}

// Escape reaches here and only runs the cancel action, if any, so the dialog never hides itself.
void TFArbeite::reject()
{
    B_AbbrechenClick();
}

void TFArbeite::showEvent(QShowEvent *event)
{
    if (m_movie)
        m_movie->start();
    QDialog::showEvent(event);
}

void TFArbeite::hideEvent(QHideEvent *event)
{
    if (m_movie)
        m_movie->stop();
    QDialog::hideEvent(event);
}

WorkingWindowScope::WorkingWindowScope(TFArbeite *window) : m_window(window)
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    // Lets the window paint before the caller's blocking work begins.
    QCoreApplication::processEvents();
}

WorkingWindowScope::~WorkingWindowScope()
{
    if (m_window)
        m_window->hide();
}

void WorkingWindowWaiter::Wait(PendingCall &call)
{
    call.Exec(QEventLoop::ExcludeUserInputEvents, ShowAfterMs);
    if (call.Finished())
        return;
    TFArbeite *window = m_window ? m_window() : nullptr;
    // Without a window source, or with one returning null, the wait goes on with user input still
    // excluded.
    if (!window) {
        call.Exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // Runs on every exit, also when Exec throws: clears the cancel action and hides the window
    // only if it was hidden when the wait began.
    struct Restore
    {
        TFArbeite *window;
        bool hide;
        ~Restore()
        {
            window->SetCancelAction({});
            if (hide)
                window->hide();
        }
    } const restore{window, !window->isVisible()};
    if (call.Cancellable())
        window->SetCancelAction([&call] { call.Cancel(); });
    if (!window->isVisible()) {
        window->show();
        window->raise();
    }
    // The window is modal: input reaches only it, so the one thing the user
    // can do now is Cancel.
    call.Exec(QEventLoop::AllEvents);
}
