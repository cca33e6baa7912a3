#pragma once

#include "core/Prompts.h"

#include <functional>

// The prompts of the running program, with widgets: message boxes and the
// input box with buttons in the current language, the platform's file and
// colour dialogs, modal forms run with QDialog::exec, and the database login
// dialog. Dialogs open over the active window.
class WidgetPrompts : public Prompts
{
public:
    // language() names the current language ("Deutsch" or "English").
    explicit WidgetPrompts(std::function<QString()> language);

    Button message(const QString &title, const QString &text, Icon icon,
                   const QList<Button> &buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter,
                         int *filterIndex = nullptr) override;
    bool chooseColor(QColor &colour) override;
    int showModal(QObject *form) override;
    bool login(LoginRequest &request) override;

    // The caption of a message box button in a language (German unless "English").
    static QString ButtonText(Button button, const QString &language);
    // A filter of the form "Name|*.a;*.b|Other|*.*" as a Qt name filter; a
    // filter without "|" is returned as it is.
    static QString QtFileFilter(const QString &filter);

private:
    std::function<QString()> m_language;
};
