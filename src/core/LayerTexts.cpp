/*
 * Keeps one process-wide lookup. Each message asks that lookup for its text number and falls back
 * to the built-in English when there is no lookup or it returns an empty text. Format then fills
 * the "%s" marks.
 */
#include "core/LayerTexts.h"

namespace LayerTexts {

namespace {

Lookup &installed()
{
    // A function-local static is built on its first use, so Install and Text work whenever they
    // are first called.
    static Lookup lookup;
    return lookup;
}

const char *english(Id id)
{
    switch (id) {
    case Id::FileNotSaved:
        return "The file %s could not be saved (%s). The version on disk is unchanged.";
    case Id::FileNotRead:
        return "The file %s could not be read (%s). It has been left untouched.";
    case Id::LineBreakInField:
        return "The field %s cannot contain a line break.";
    case Id::NotAnInteger:
        return "'%s' is not a valid whole number.";
    case Id::NotANumber:
        return "'%s' is not a valid number.";
    case Id::OutOfRange:
        return "%s is not allowed in the field %s (allowed: %s to %s).";
    case Id::NotThisTable:
        return "the column %s is missing";
    case Id::FileChanged:
        return "The file %s was changed by another program and could not be merged with the changes made "
               "here. It has not been saved.";
    }
    // Reached only for a value outside the listed cases; the empty text then formats to an empty
    // message.
    return "";
}

} // namespace

Lookup Install(Lookup lookup)
{
    Lookup previous = std::move(installed());
    installed() = std::move(lookup);
    return previous;
}

QString Text(Id id, const QStringList &args)
{
    QString text;
    // The lookup gets the number in the language file, e.g. NotAnInteger (3) asks for 9303.
    if (installed())
        text = installed()(FirstTextId + int(id));
    if (text.isEmpty())
        text = QString::fromUtf8(english(id));
    return Format(text, args);
}

QString TextOr(int textId, const char *english, const QStringList &args)
{
    QString text;
    if (installed())
        text = installed()(textId);
    if (text.isEmpty())
        text = QString::fromUtf8(english);
    return Format(text, args);
}

QString Format(const QString &text, const QStringList &args)
{
    QString out;
    qsizetype next = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype mark = text.indexOf(QLatin1String("%s"), from);
        // Stops at the first mark with no argument left, so that mark and any later ones stay as
        // written: "a %s b %s" with the single argument "x" gives "a x b %s".
        if (mark < 0 || next >= args.size())
            break;
        out += QStringView(text).mid(from, mark - from);
        out += args[next++];
        from = mark + 2;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace LayerTexts
