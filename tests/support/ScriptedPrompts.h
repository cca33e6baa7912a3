#pragma once

#include "core/Prompts.h"

#include <QStringList>
#include <deque>
#include <functional>

// Prompts for tests: answers from a queue and records every question asked.
// Installs itself on construction and restores the previous prompts when
// destroyed. An unscripted question takes the default answer (first button,
// cancel) and is still recorded, so a test can assert what was asked. A
// scripted answer left unused when it is destroyed fails the test.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked
    {
        QString kind; // "message", "input", "open", "save", "color", "modal", "login"
        QString title;
        QString text; // a file dialog's filter
        Icon icon = Icon::None;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Queue answers; each is consumed by the next question of its kind.
    void answerMessage(Button b) { m_buttons.push_back(b); }
    void answerInput(bool ok, const QString &value = {}) { m_inputs.push_back({ok, value}); }
    // A save dialog also reports filterIndex as the chosen filter.
    void answerFile(const QString &path, int filterIndex = 0)
    {
        m_files.push_back(path);
        m_filterIndexes.push_back(filterIndex);
    }
    void answerColor(bool ok, const QColor &c = {}) { m_colors.push_back({ok, c}); }
    // A modal form: the handler may fill its controls and returns the result code.
    void answerModal(std::function<int(QObject *)> handler) { m_modals.push_back(std::move(handler)); }

    // The login dialog: the handler edits the request and returns accept/decline.
    void answerLogin(std::function<bool(LoginRequest &)> handler) { m_logins.push_back(std::move(handler)); }

    const QList<Asked> &asked() const { return m_asked; }
    QStringList messages() const; // texts of every message box, in order
    void clear() { m_asked.clear(); }

    Button message(const QString &title, const QString &text, Icon icon,
                   const QList<Button> &buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter,
                         int *filterIndex = nullptr) override;
    bool chooseColor(QColor &colour) override;
    int showModal(QObject *form) override;
    bool login(LoginRequest &request) override;

private:
    Prompts *m_previous = nullptr;
    QList<Asked> m_asked;
    std::deque<Button> m_buttons;
    std::deque<std::pair<bool, QString>> m_inputs;
    std::deque<QString> m_files;
    std::deque<int> m_filterIndexes;
    std::deque<std::pair<bool, QColor>> m_colors;
    std::deque<std::function<int(QObject *)>> m_modals;
    std::deque<std::function<bool(LoginRequest &)>> m_logins;
};
