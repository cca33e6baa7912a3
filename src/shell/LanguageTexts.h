#pragma once

#include "core/IniFile.h"

class QObject;
class QWidget;
class WindowRegistry;

// The texts of one language, taken from one snapshot of the language file,
// applied to windows and their controls by the controls' tags.
// A tag of 0 is never touched; a missing key gives an empty text.
class LanguageTexts
{
public:
    LanguageTexts(IniDocument file, QString language)
        : m_file(std::move(file)), m_language(std::move(language))
    {}

    QString Cap(int tag) const;
    QString Hint(int tag) const;

    // The captions of the windows of the caption list (by their fixed tags).
    void ApplyWindowCaptions(const WindowRegistry &windows) const;
    // Captions and hints of every tagged control the window owns, by the kind
    // of control: labels, check boxes, buttons, group boxes, panels, menus and
    // menu items, pages of tab widgets. Data-bound controls (dynamic property
    // "dataBound") and pictures take only the hint. Other controls are left alone.
    void ApplyToControls(QWidget *window) const;
    // One object; false when its kind takes no texts.
    bool ApplyToControl(QObject *control) const;

private:
    IniDocument m_file;
    QString m_language;
};
