#pragma once

#include "formats/TableFormat.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The export form of the data window: the formats of formats::Writers() and
// every setting they take, and the saving and loading of these choices as
// export presets (small INI files). Texts come from the language
// file through text (the interface language).
class ExportWizard : public QDialog
{
    Q_OBJECT

public:
    ExportWizard(std::function<QString(int)> text, const QString &presetFolder, QWidget *parent = nullptr);

    QString FormatId() const;
    void SelectFormat(const QString &id); // the first format when id is unknown
    formats::Settings Settings() const;
    void SetSettings(const formats::Settings &settings);

    // Preset files: the format and every setting. Load raises
    // formats::FormatError for a file that cannot be read.
    void SavePreset(const QString &path) const;
    void LoadPreset(const QString &path);

    // What the wizard tells about the chosen format and settings (empty: nothing).
    QString SettingsNote() const;

private:
    void showNote();
    void saveClicked();
    void loadClicked();

    std::function<QString(int)> m_text;
    QString m_folder;
    QListWidget *m_formats = nullptr;
    QLineEdit *m_delimiter = nullptr;
    QLineEdit *m_quote = nullptr;
    QComboBox *m_recordSeparator = nullptr;
    QComboBox *m_encoding = nullptr;
    QCheckBox *m_titleRow = nullptr;
    QCheckBox *m_fixedWidth = nullptr;
    QLineEdit *m_dateSeparator = nullptr;
    QLineEdit *m_timeSeparator = nullptr;
    QCheckBox *m_fourDigitYears = nullptr;
    QLineEdit *m_thousands = nullptr;
    QLineEdit *m_decimal = nullptr;
    QLineEdit *m_currency = nullptr;
    QLineEdit *m_true = nullptr;
    QLineEdit *m_false = nullptr;
    QCheckBox *m_blankZeros = nullptr;
    QLabel *m_note = nullptr;
};
