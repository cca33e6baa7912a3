#include "data/import/ValueFormats.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Compiled once per pattern and thread: a value of each row of a large file
// passes through here.
const QRegularExpression &compiled(const QString &pattern)
{
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(pattern, QRegularExpression(pattern));
    }
    return *it;
}

QString number(QString text, const formats::Settings &s)
{
    text = text.trimmed();
    if (!s.currency.isEmpty()) {
        if (text.endsWith(s.currency))
            text.chop(s.currency.size());
        else if (text.startsWith(s.currency))
            text.remove(0, s.currency.size());
        text = text.trimmed();
    }
    const QString t = QRegularExpression::escape(s.thousandsSeparator);
    const QString d = QRegularExpression::escape(s.decimalSeparator);
    QStringList patterns;
    if (!s.thousandsSeparator.isEmpty())
        patterns << QStringLiteral("^[+-]?\\d{1,3}(%1\\d{3})+(%2\\d+)?([eE][+-]?\\d+)?$").arg(t, d);
    if (!s.decimalSeparator.isEmpty())
        patterns << QStringLiteral("^[+-]?\\d*%1\\d+([eE][+-]?\\d+)?$").arg(d);
    for (const QString &p : patterns) {
        if (compiled(p).match(text).hasMatch()) {
            if (!s.thousandsSeparator.isEmpty())
                text.remove(s.thousandsSeparator);
            if (!s.decimalSeparator.isEmpty())
                text.replace(s.decimalSeparator, QStringLiteral("."));
            return text;
        }
    }
    return {};
}

// d.m.yyyy (with the settings' separator) as yyyy-mm-dd; rest is what follows.
QString date(const QString &text, const formats::Settings &s)
{
    const QString sep = QRegularExpression::escape(QString(s.dateSeparator));
    const QRegularExpression &re =
        compiled(QStringLiteral("^(\\d{1,2})%1(\\d{1,2})%1(\\d{4})(\\s.*)?$").arg(sep));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    QString rest = m.captured(4);
    if (s.timeSeparator != QLatin1Char(':'))
        rest.replace(s.timeSeparator, QLatin1Char(':'));
    return QStringLiteral("%1-%2-%3")
               .arg(m.captured(3), m.captured(2).rightJustified(2, QLatin1Char('0')),
                    m.captured(1).rightJustified(2, QLatin1Char('0'))) +
           rest;
}

} // namespace

QByteArray ServerValue(formats::ValueKind kind, QByteArrayView value, const formats::Settings &settings)
{
    using formats::ValueKind;
    const QString text = QString::fromUtf8(value);
    QString converted;
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Decimal:
    case ValueKind::Float:
        converted = number(text, settings);
        break;
    case ValueKind::Date:
    case ValueKind::DateTime:
        converted = date(text.trimmed(), settings);
        break;
    case ValueKind::Time:
        if (settings.timeSeparator != QLatin1Char(':') && !text.contains(QLatin1Char(':')))
            converted = QString(text).replace(settings.timeSeparator, QLatin1Char(':'));
        break;
    case ValueKind::Boolean:
        if (text.compare(settings.trueText, Qt::CaseInsensitive) == 0)
            converted = QStringLiteral("1");
        else if (text.compare(settings.falseText, Qt::CaseInsensitive) == 0)
            converted = QStringLiteral("0");
        break;
    default:
        break;
    }
    return converted.isEmpty() ? value.toByteArray() : converted.toUtf8();
}
