/*
 * Keeps the access layer's messages in one function-local array indexed by Id, seeded with English
 * texts. SetText replaces an entry, Text reads it, and Format fills the entry's "%s" markers in
 * order.
 */
#include "access/AccessTexts.h"

#include <array>

namespace {

std::array<QString, AccessTexts::Count> &texts()
{
    static std::array<QString, AccessTexts::Count> t{
        QStringLiteral("The statement is %s bytes long and was not sent: with max_allowed_packet = %s "
                       "the server accepts statements of at most %s bytes."),
        QStringLiteral("Row not found on the server: it was changed or deleted since it was read."),
    };
    return t;
}

} // namespace

QString AccessTexts::Text(Id id)
{
    return texts()[size_t(id)];
}

void AccessTexts::SetText(Id id, const QString &text)
{
    // A language file without the text keeps the one there is.
    if (!text.isEmpty())
        texts()[size_t(id)] = text;
}

// Arguments and markers pair up in order: with "a %s b %s" and {"1"} the result is "a 1 b %s".
// Arguments left over after the last marker are dropped.
QString AccessTexts::Format(Id id, const QStringList &arguments)
{
    const QString text = Text(id);
    QString out;
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += argument;
        from = at + 2;
    }
    out += QStringView(text).mid(from);
    return out;
}
