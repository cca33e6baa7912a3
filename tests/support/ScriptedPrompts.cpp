/*
 * A test implementation of the prompts: each question is first appended to a log of what was
 * asked, then answered from a queue of that kind filled in advance by the test, or with a default
 * answer when that queue is empty. Construction installs the object as the current prompts and
 * keeps the ones it replaced; destruction reinstalls those and reports a test failure for each
 * queue that still holds answers. File dialogs draw from two parallel queues, one of paths and one
 * of filter indexes, which are always popped together.
 */
#include "ScriptedPrompts.h"

#include <QObject>
#include <gtest/gtest.h>

ScriptedPrompts::ScriptedPrompts()
{
    m_previous = installPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    installPrompts(m_previous);
    // An answer nobody asked for means the test did not go where it meant to.
    const auto unused = [](const char *kind, std::size_t n) {
        if (n != 0)
            ADD_FAILURE() << n << " scripted " << kind << " answer(s) left unused";
    };
    unused("message", m_buttons.size());
    unused("input", m_inputs.size());
    unused("file", m_files.size());
    unused("colour", m_colors.size());
    unused("modal form", m_modals.size());
    unused("login", m_logins.size());
}

// Filters the log to entries of kind "message" and returns their texts in the order they were
// asked; other kinds are left out.
QStringList ScriptedPrompts::messages() const
{
    QStringList out;
    for (const Asked &a : m_asked)
        if (a.kind == "message")
            out << a.text;
    return out;
}

Prompts::Button ScriptedPrompts::message(const QString &title, const QString &text, Icon icon,
                                         const QList<Button> &buttons)
{
    m_asked.push_back({"message", title, text, icon});
    if (!m_buttons.empty()) {
        const Button b = m_buttons.front();
        m_buttons.pop_front();
        return b;
    }
    // With nothing scripted the first offered button is the answer, or Button::None if the caller
    // offered no buttons at all.
    return buttons.isEmpty() ? Button::None : buttons.first();
}

bool ScriptedPrompts::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    m_asked.push_back({"input", caption, prompt, Icon::None});
    if (m_inputs.empty())
        return false;
    auto [ok, v] = m_inputs.front();
    m_inputs.pop_front();
    // The caller's value is only overwritten on an accepted answer, so a scripted decline leaves
    // whatever text the caller passed in.
    if (ok)
        value = v;
    return ok;
}

QString ScriptedPrompts::openFileName(const QString &caption, const QString &, const QString &filter)
{
    m_asked.push_back({"open", caption, filter, Icon::None});
    if (m_files.empty())
        return {};
    QString f = m_files.front();
    m_files.pop_front();
    // The open dialog reports no filter, but its index is still popped so that the next save
    // dialog reads the index queued together with its own path.
    m_filterIndexes.pop_front();
    return f;
}

QString ScriptedPrompts::saveFileName(const QString &caption, const QString &, const QString &filter,
                                      int *filterIndex)
{
    m_asked.push_back({"save", caption, filter, Icon::None});
    if (m_files.empty())
        return {};
    QString f = m_files.front();
    m_files.pop_front();
    // The index is only written when the caller asks for it; it is popped either way to keep the
    // two queues aligned.
    if (filterIndex)
        *filterIndex = m_filterIndexes.front();
    m_filterIndexes.pop_front();
    return f;
}

bool ScriptedPrompts::chooseColor(QColor &colour)
{
    m_asked.push_back({"color", {}, {}, Icon::None});
    if (m_colors.empty())
        return false;
    auto [ok, c] = m_colors.front();
    m_colors.pop_front();
    if (ok)
        colour = c;
    return ok;
}

int ScriptedPrompts::showModal(QObject *form)
{
    // The log keeps the form's objectName, or an empty title for a null form; with no handler
    // queued the result is 0.
    m_asked.push_back({"modal", form ? form->objectName() : QString(), {}, Icon::None});
    if (m_modals.empty())
        return 0;
    auto handler = std::move(m_modals.front());
    m_modals.pop_front();
    return handler(form);
}

bool ScriptedPrompts::login(LoginRequest &request)
{
    // The host and user are logged as given, before the handler may change them in place; with no
    // handler queued the login counts as declined.
    m_asked.push_back({"login", request.host, request.user, Icon::None});
    if (m_logins.empty())
        return false;
    auto handler = std::move(m_logins.front());
    m_logins.pop_front();
    return handler(request);
}
