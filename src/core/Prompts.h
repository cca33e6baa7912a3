#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QObject;

// What the database login dialog shows and returns.
struct LoginRequest
{
    QString host;
    quint16 port = 3306;
    QString user;
    QString password;
};

// Every modal interaction of the program goes through this interface, so lower
// layers never include a widget and tests can answer and record each question.
// The application installs a widget-backed implementation at start-up; tests
// install scripted prompts (tests/support/ScriptedPrompts.h).
class Prompts
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, All, YesToAll, NoToAll };

    virtual ~Prompts() = default;

    // A message box with the given buttons; returns the button chosen
    // (Button::None when the box was closed without a choice).
    virtual Button message(const QString &title, const QString &text, Icon icon,
                           const QList<Button> &buttons) = 0;

    // An input box. Returns false when cancelled; value holds the default on
    // entry and the answer on return.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;

    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    // filterIndex, when given, preselects a filter (0 = the first) and
    // returns the index of the filter the user chose.
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter,
                                 int *filterIndex = nullptr) = 0;

    // Colour dialog; returns false when cancelled, colour holds start and answer.
    virtual bool chooseColor(QColor &colour) = 0;

    // Shows a form (a QDialog) modally and returns its result code
    // (QDialog::Accepted = 1, Rejected = 0). Scripted prompts fill the form's
    // controls and choose the result instead of running an event loop.
    virtual int showModal(QObject *form) = 0;

    // The database login dialog (host, port, user, password); false when cancelled.
    virtual bool login(LoginRequest &request) = 0;

    // Convenience wrappers.
    void showError(const QString &text) { message(QString(), text, Icon::Error, {Button::Ok}); }
    void showInfo(const QString &text) { message(QString(), text, Icon::Information, {Button::Ok}); }
    bool askYesNo(const QString &text)
    {
        return message(QString(), text, Icon::Question, {Button::Yes, Button::No}) == Button::Yes;
    }
};

// The installed implementation. Without one installed, a silent fallback
// answers every question with its first button / cancel, so a missing install
// never crashes a lower layer; the application always installs its own.
Prompts &prompts();
// Installs p (not owned; nullptr restores the fallback). Returns the previous one.
Prompts *installPrompts(Prompts *p);
