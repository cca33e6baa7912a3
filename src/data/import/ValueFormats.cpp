#include "data/import/ValueFormats.h"

#include "core/LayerTexts.h"

#include <QHash>
#include <QRegularExpression>

#include <cctype>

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

bool matches(const QString &pattern, const QString &text)
{
    return compiled(pattern).match(text).hasMatch();
}

// A whole number with one point or comma before three digits: 1.500 is
// one and a half or fifteen hundred, whichever the separator is.
const QString EitherWay = QStringLiteral("^[+-]?[1-9]\\d{0,2}[.,]\\d{3}$");

QString shownSeparator(const QString &separator)
{
    return QStringLiteral("\"%1\"").arg(separator);
}

// The number in the server's form; empty when the value is no number the
// format describes and has no separator either (the server judges it).
QString number(QString text, const formats::Settings &s, const QString &column, QString &error)
{
    text = text.trimmed();
    if (!s.currency.isEmpty()) {
        if (text.endsWith(s.currency))
            text.chop(s.currency.size());
        else if (text.startsWith(s.currency))
            text.remove(0, s.currency.size());
        text = text.trimmed();
    }
    // Without a thousands separator the format does not say what a point
    // or comma before three digits is.
    if (s.thousandsSeparator.isEmpty() && matches(EitherWay, text)) {
        error = LayerTexts::TextOr(9602,
                                   "column %s: %s reads as two different numbers (the point or comma may "
                                   "separate the decimals or the thousands); choose the separators in the "
                                   "import wizard",
                                   {column, text});
        return {};
    }
    const QString t = QRegularExpression::escape(s.thousandsSeparator);
    const QString d = QRegularExpression::escape(s.decimalSeparator);
    const QString exponent = QStringLiteral("([eE][+-]?\\d+)?$");
    QStringList patterns;
    if (!s.thousandsSeparator.isEmpty())
        patterns << QStringLiteral("^[+-]?\\d{1,3}(%1\\d{3})+(%2\\d+)?").arg(t, d) + exponent;
    if (s.decimalSeparator.isEmpty())
        patterns << QStringLiteral("^[+-]?\\d+") + exponent;
    else
        patterns << QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)").arg(d) + exponent;
    for (const QString &p : patterns) {
        if (matches(p, text)) {
            if (!s.thousandsSeparator.isEmpty())
                text.remove(s.thousandsSeparator);
            if (!s.decimalSeparator.isEmpty())
                text.replace(s.decimalSeparator, QStringLiteral("."));
            return text;
        }
    }
    // A number in the machine form the format does not describe (12.5 with
    // a thousands point) has that one reading: the server reads it.
    if (matches(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"), text))
        return {};
    const bool separated = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(',')) ||
                           (!s.thousandsSeparator.isEmpty() && text.contains(s.thousandsSeparator)) ||
                           (!s.decimalSeparator.isEmpty() && text.contains(s.decimalSeparator));
    if (separated && matches(QStringLiteral("^[+-]?[\\d.,]*\\d[\\d.,]*([eE][+-]?\\d+)?$"), text))
        error = LayerTexts::TextOr(
            9601,
            "column %s: %s is no number in the chosen format (thousands separator "
            "%s, decimal separator %s)",
            {column, text, shownSeparator(s.thousandsSeparator), shownSeparator(s.decimalSeparator)});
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

bool allDigits(QByteArrayView v)
{
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The bytes a binary value spells in the rules' form; false when it is not
// spelled that way.
bool decodeBinary(QByteArrayView value, formats::BinaryForm form, QByteArray &bytes)
{
    switch (form) {
    case formats::BinaryForm::AsRead:
        bytes = value.toByteArray();
        return true;
    case formats::BinaryForm::Hex: {
        if (value.size() < 2 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X') || value.size() % 2)
            return false;
        for (char c : value.sliced(2))
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        bytes = QByteArray::fromHex(value.sliced(2).toByteArray());
        return true;
    }
    case formats::BinaryForm::Base64: {
        if (value.size() % 4)
            return false;
        const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(
            value.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        bytes = r.decoded;
        return true;
    }
    }
    return false;
}

QString binaryError(const QString &column, formats::BinaryForm form)
{
    return form == formats::BinaryForm::Base64
               ? LayerTexts::TextOr(9604,
                                    "column %s: the value is not base64, as the setting for binary "
                                    "values says",
                                    {column})
               : LayerTexts::TextOr(9603,
                                    "column %s: the value is not 0x followed by pairs of hex digits, as "
                                    "the setting for binary values says",
                                    {column});
}

// A BIT column's value as a number literal. A flag (BIT(1)) takes 0 and 1,
// the texts for true and false and a byte 0 or 1. Wider columns take the
// bytes the binary form spells (as 0x and hex digits); where the file
// spells them as text, also a number or b'0101'. Bytes a reader hands out
// are bytes, whatever characters they are.
ServerValue bitValue(QByteArrayView value, const ValueRules &rules, const QString &column, bool flag)
{
    ServerValue out;
    out.bare = true;
    const QString text = QString::fromUtf8(value).trimmed();
    const auto literal = [&](QByteArray bytes) {
        out.bytes = std::move(bytes);
        return out;
    };
    if (flag) {
        const formats::Settings &s = rules.formats;
        if (text == QLatin1String("1") || text.compare(s.trueText, Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            (value.size() == 1 && value[0] == '\x01'))
            return literal("1");
        if (text == QLatin1String("0") || text.compare(s.falseText, Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            (value.size() == 1 && value[0] == '\0'))
            return literal("0");
    }
    QByteArray bytes;
    if (rules.binaryForm == formats::BinaryForm::AsRead) {
        if (!flag && !value.isEmpty())
            return literal("0x" + value.toByteArray().toHex().toUpper());
    } else {
        if (matches(QStringLiteral("^[bB]'[01]+'$"), text))
            return literal(text.toLatin1());
        if (!flag && decodeBinary(value, rules.binaryForm, bytes) && !bytes.isEmpty())
            return literal("0x" + bytes.toHex().toUpper());
        if (!flag && allDigits(text.toLatin1()))
            return literal(text.toLatin1());
    }
    out.error =
        LayerTexts::TextOr(9605, "column %s: %s is no value for a BIT column (a number, b'0101' or 0x..)",
                           {column, text.left(40)});
    return out;
}

} // namespace

ServerValue ToServerValue(const ImportTarget &target, QByteArrayView value, const ValueRules &rules,
                          const QString &column)
{
    using formats::ValueKind;
    if (target.bit)
        return bitValue(value, rules, column, target.kind == ValueKind::Boolean);
    ServerValue out;
    if (target.kind == ValueKind::Binary) {
        if (!decodeBinary(value, rules.binaryForm, out.bytes))
            out.error = binaryError(column, rules.binaryForm);
        return out;
    }
    if (target.kind == ValueKind::Year && rules.typedValues && allDigits(value)) {
        // A number cell: 0 is the year 0000, where the text '0' is 2000.
        out.bytes = value.toByteArray();
        out.bare = true;
        return out;
    }
    // A flag's own 0 or 1 goes as a number whatever the column: a BIT(1)
    // column the caller did not mark reads a quoted "1" as the byte 0x31.
    const auto flagNumber = [&](ServerValue &v) -> ServerValue & {
        if (target.kind == ValueKind::Boolean && (v.bytes == "0" || v.bytes == "1"))
            v.bare = true;
        return v;
    };
    if (!rules.convertFormats) {
        out.bytes = value.toByteArray();
        return flagNumber(out);
    }
    const formats::Settings &settings = rules.formats;
    const QString text = QString::fromUtf8(value);
    QString converted;
    switch (target.kind) {
    case ValueKind::Integer:
    case ValueKind::Decimal:
    case ValueKind::Float:
        converted = number(text, settings, column, out.error);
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
    out.bytes = converted.isEmpty() ? value.toByteArray() : converted.toUtf8();
    return flagNumber(out);
}

NumberFormat DetectNumberFormat(const QStringList &values)
{
    bool point = false, comma = false; // seen only as a decimal separator
    bool eitherWay = false;
    for (const QString &raw : values) {
        const QString v = raw.trimmed();
        if (!matches(QStringLiteral("^[+-]?[\\d.,]*\\d[\\d.,]*([eE][+-]?\\d+)?$"), v))
            continue;
        const qsizetype points = v.count(QLatin1Char('.')), commas = v.count(QLatin1Char(','));
        if (points + commas == 0)
            continue;
        if (matches(EitherWay, v)) {
            eitherWay = true;
            continue;
        }
        if (points && commas) {
            // The last of the two separates the decimals.
            (v.lastIndexOf(QLatin1Char('.')) > v.lastIndexOf(QLatin1Char(',')) ? point : comma) = true;
            continue;
        }
        const QChar sep = points ? QLatin1Char('.') : QLatin1Char(',');
        const qsizetype count = points + commas;
        const bool exponent = v.contains(QLatin1Char('e'), Qt::CaseInsensitive);
        // Groups of three after a first group of one to three digits, more
        // than once: thousands; anything else with one separator: decimals.
        const bool grouped = !exponent && count > 1 &&
                             matches(QStringLiteral("^[+-]?[1-9]\\d{0,2}(%1\\d{3})+$")
                                         .arg(QRegularExpression::escape(QString(sep))),
                                     v);
        if (grouped)
            (sep == QLatin1Char('.') ? comma : point) = true;
        else if (count == 1)
            (sep == QLatin1Char('.') ? point : comma) = true;
    }
    NumberFormat f;
    f.conflict = point && comma;
    f.eitherWay = eitherWay;
    if (point == comma)
        return f;
    f.found = true;
    f.decimal = point ? QStringLiteral(".") : QStringLiteral(",");
    f.thousands = point ? QStringLiteral(",") : QStringLiteral(".");
    return f;
}
