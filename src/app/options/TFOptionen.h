#pragma once

#include "core/Colors.h"

#include <QDialog>
#include <functional>
#include <memory>

struct AppContext;
class QCheckBox;
namespace Ui {
class TFOptionen;
}

// The options dialog: the general settings and the forbidden characters of
// names, on two panels switched by two toggle buttons. It only shows and
// collects values; the main window's options command fills it from the
// settings file and stores what it holds (OptionsCommands.h).
class TFOptionen : public QDialog
{
    Q_OBJECT

public:
    // The character each of CB_1..CB_38 stands for (index 0 is CB_1).
    static constexpr int NameCheckCount = 38;
    static QChar NameCheckCharacter(int number);

    explicit TFOptionen(AppContext &ctx, QWidget *parent = nullptr);
    ~TFOptionen() override;

    Ui::TFOptionen &Form() const { return *ui; }
    QCheckBox *NameCheck(int number) const; // CB_1 .. CB_38

    // The colour swatches P_MarkColor1 and P_MarkColor2.
    TColor MarkColor(int which) const;
    void SetMarkColor(int which, TColor color);

    // What showing the window does: the general panel.
    void FormShow();
    void ShowPanel(bool general);
    // Checks the button of the language ("Deutsch", "English"), neither for another.
    void SetLanguageButtons(const QString &language);

    void B_DeutschClick();
    void B_EnglischClick();
    void CB_LimitClick();
    void ChooseMarkColor(int which); // the colour buttons
    void BitBtn1Click();
    // OK: stores through OnStore; the dialog closes only when that succeeded.
    void B_OKClick();

    // A language button was pressed (the language is applied at once).
    std::function<void(const QString &language)> OnLanguage;
    // Help page requests ("einstellungen").
    std::function<void(const QString &page)> OnHelp;
    // Stores the values; false (after telling the user) keeps the dialog open.
    std::function<bool()> OnStore;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFOptionen> ui;
    TColor m_colors[2] = {Colors::clWindow, Colors::clBtnFace};
};
