#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QLabel;
namespace Ui {
class TFHelpContent;
}

// The quick-help window: shows the long part of the hint of whatever control
// the mouse is over (fed through AppHelp, also while hidden). A tool window on
// top of the others, at the top left of the screen. Lives for the whole run.
class TFHelpContent : public QDialog
{
    Q_OBJECT

public:
    explicit TFHelpContent(AppContext &ctx, QWidget *parent = nullptr);
    ~TFHelpContent() override;

    // The application's current hint changed.
    void AppHelp(const QString &hint);
    // "Schließen" (also Enter and Escape): offers to stop showing the window at
    // start (text 9085), then hides it either way.
    void B_SchliessenClick();
    // The menu command: show the window, then offer to stop showing it at
    // start (text 9044); the window stays shown either way.
    void ShowFromMenu();

    QLabel *L_Hilfe() const;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override; // the title bar only hides

private:
    void placeTopLeft();

    std::unique_ptr<Ui::TFHelpContent> ui;
    AppContext &m_ctx;
};
