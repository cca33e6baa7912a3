#pragma once

#include <QString>
#include <exception>

// The exception of the record-set framework and the access layer. Its message
// is either a fixed English text of the layer or "%d - %s" (server error
// number and the client library's text).
class EDatabaseError : public std::exception
{
public:
    explicit EDatabaseError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The conversion error: a value text that is no valid number (or another
// value that does not convert to the type asked for). Kept apart from
// EDatabaseError: callers that report errors catch both.
class EConvertError : public std::exception
{
public:
    explicit EConvertError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A silent abort: ends an operation without any message (for example an
// OnExecSQL handler that cleared its Continue flag). Callers that show errors
// catch it and show nothing.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// A statement the user cancelled while it ran: the server stopped it and
// whatever it had read is closed. It is a silent abort (no message), and a
// caller that must tell a cancel apart catches this type first.
class EStatementCancelled : public EAbort
{
public:
    const char *what() const noexcept override { return "Statement cancelled"; }
};
