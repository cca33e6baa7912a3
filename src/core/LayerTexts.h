#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The messages of the lower layers (text tables, local files) in the
// interface language. Those layers cannot read the language file; they build
// their messages here, and the application context installs the lookup of
// the language file (AppContext). Without a lookup, or for a text the
// language file lacks, the English text below is used.
namespace LayerTexts {

// Each text has the number FirstTextId + its value in the language file;
// "%s" marks stand for the arguments, in order.
enum class Id {
    FileNotSaved = 0,     // file, reason
    FileNotRead = 1,      // file, reason
    LineBreakInField = 2, // field
    NotAnInteger = 3,     // text
    NotANumber = 4,       // text
    OutOfRange = 5,       // value, field, lowest, highest
    NotThisTable = 6,     // column: the reason of FileNotRead for a file without it
    FileChanged = 7,      // file: changed on disk beyond merging, not saved
};
inline constexpr int FirstTextId = 9300;

using Lookup = std::function<QString(int textId)>;
// Installs a lookup (empty: none); returns the previous one.
Lookup Install(Lookup lookup);

// The text in the interface language with its arguments filled in.
QString Text(Id id, const QStringList &args = {});

// A text of a layer's own number range (formats, import): the language
// file's text for textId, or english when there is none; arguments as Text.
QString TextOr(int textId, const char *english, const QStringList &args = {});

// Replaces the "%s" marks of text by the arguments, in order; an argument
// is never searched for further marks.
QString Format(const QString &text, const QStringList &args);

} // namespace LayerTexts
