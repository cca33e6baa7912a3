#include "dataset/ValueConvert.h"

#include "dataset/DatabaseError.h"
#include "dataset/TDataSet.h"

#include <QStringList>
#include <cmath>

namespace ValueConvert {

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

QString TrimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

static bool isTextual(const QVariant &v)
{
    const int id = v.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

qint64 ToInt64(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        return qint64(std::llround(d));
    }
    default:
        break;
    }
    if (isTextual(value)) {
        const QString t = TrimBlanks(value.toString());
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        return n;
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    return n;
}

double ToDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (isTextual(value)) {
        const QString t = TrimBlanks(value.toString());
        bool ok = false;
        const double d = t.toDouble(&ok); // QString::toDouble is locale-independent
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return d;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return d;
}

bool ToBool(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isTextual(value)) {
        const QString t = TrimBlanks(value.toString()).toUpper();
        if (t == u"TRUE" || t == u"T" || t == u"Y" || t == u"YES" || t == u"J" || t == u"JA")
            return true;
        if (t == u"FALSE" || t == u"F" || t == u"N" || t == u"NO" || t == u"NEIN" || t.isEmpty())
            return false;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(t));
    }
    return ToDouble(value) != 0;
}

static QList<int> runs(const QString &text, int count)
{
    QList<int> out;
    QString cur;
    auto flush = [&] {
        if (!cur.isEmpty()) {
            out << cur.toInt(); // a run that is no number counts 0
            cur.clear();
        }
    };
    for (QChar c : text) {
        if (c == u'-' || c == u'/' || c == u'\\' || c == u'.' || c == u':' || c == u' ')
            flush();
        else
            cur += c;
        if (out.size() >= count)
            break;
    }
    flush();
    while (out.size() < count)
        out << 0;
    return out;
}

QDate ParseDate(const QString &text)
{
    const auto r = runs(TrimBlanks(text), 3);
    const QDate d(r[0], r[1], r[2]);
    return d.isValid() ? d : ZeroDate();
}

QTime ParseTime(const QString &text)
{
    const auto r = runs(TrimBlanks(text), 3);
    const QTime t(r[0], r[1], r[2]);
    return t.isValid() ? t : QTime(0, 0);
}

QDateTime ParseDateTime(const QString &text)
{
    const QStringList parts = TrimBlanks(text).split(u' ', Qt::SkipEmptyParts);
    const QDate d = parts.isEmpty() ? ZeroDate() : ParseDate(parts[0]);
    const QTime t = parts.size() < 2 ? QTime(0, 0) : ParseTime(parts[1]);
    return QDateTime(d, t, Qt::UTC);
}

QDate ToDate(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        return ParseDate(value.toString());
    }
}

QTime ToTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    default:
        return ParseTime(value.toString());
    }
}

QDateTime ToDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        return QDateTime(ZeroDate(), value.toTime(), Qt::UTC);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    default:
        return ParseDateTime(value.toString());
    }
}

QString DateText(const QDate &date)
{
    return date.isValid() ? QStringLiteral("%1-%2-%3")
                                .arg(date.year(), 4, 10, QChar(u'0'))
                                .arg(date.month(), 2, 10, QChar(u'0'))
                                .arg(date.day(), 2, 10, QChar(u'0'))
                          : QString();
}

QString TimeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QString DateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return DateText(dateTime.date()) + u' ' + TimeText(dateTime.time());
}

} // namespace ValueConvert

QString FormatFloatDot(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits in scientific form: d.dddddddddddddde[+-]x
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = sci.indexOf(u'e');
    QString digits = sci.left(ePos);
    digits.remove(u'.');
    const int exp = sci.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    const double rounded = std::fabs(value);
    if (rounded >= 0.00001 && exp < 15) {
        if (exp >= 0) {
            QString intPart = digits.left(exp + 1);
            while (intPart.size() < exp + 1)
                intPart += u'0';
            const QString frac = digits.mid(exp + 1);
            out += intPart;
            if (!frac.isEmpty())
                out += u'.' + frac;
        } else {
            out += QStringLiteral("0.") + QString(-exp - 1, u'0') + digits;
        }
    } else {
        out += digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        out += u'E';
        if (exp < 0)
            out += u'-';
        out += QString::number(std::abs(exp));
    }
    return out;
}
