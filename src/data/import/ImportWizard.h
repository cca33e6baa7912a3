#pragma once

#include "data/import/ImportPresets.h"
#include "formats/TableReader.h"

#include <QDialog>

#include <optional>
#include <vector>

struct AppContext;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QTableWidget;

// The import wizard: the file and its format, the text settings, a preview
// of the first rows as the reader sees them, the data formats, which column
// of the file fills which field of the table, and the saved presets.
// It reads only the first rows of the file; the command runs the import
// once it is accepted.
class ImportWizard : public QDialog
{
    Q_OBJECT

public:
    struct Field
    {
        QString name;
        formats::ValueKind kind = formats::ValueKind::Text;
        bool bit = false; // a BIT column
    };

    ImportWizard(AppContext &ctx, const QString &table, std::vector<Field> fields, QString presetFolder,
                 QWidget *parent = nullptr);
    ~ImportWizard() override;

    // Chooses a file: guesses its format and, for text, its delimiter;
    // then shows the preview and maps the columns.
    void SetFileName(const QString &path);
    QString FileName() const;
    void SetFormat(const QString &id);
    const formats::ReaderInfo *Format() const;
    void SetSettings(const formats::ReadSettings &settings, bool convertFormats);
    formats::ReadSettings Settings() const;
    bool ConvertFormats() const;

    // Per field of the table: the column of the file, or -1 (skipped).
    std::vector<int> Mapping() const;
    void SetMapping(int field, int column);
    const QStringList &SourceColumns() const { return m_columns; }
    // What the preview shows, or the reader's error.
    QString PreviewError() const;
    // What the wizard found out about the file's number format (empty: nothing to say).
    QString NumberNote() const;

    bool SavePreset(const QString &name);
    bool LoadPreset(const QString &name);
    bool DeletePreset(const QString &name);
    QStringList PresetNames() const { return m_specs.Names(); }

private:
    void build();
    void reload(); // the preview and the mapping from the current settings
    // The file's number format and the format's binary form as the
    // settings, for a newly chosen file or format.
    void takeFormatsFromFile();
    void fillPreview(); // the sample rows as the import would send them
    void mapByName();
    void refillSpecs();
    ImportPreset current() const;

    AppContext &m_ctx;
    std::vector<Field> m_fields;
    ImportPresets m_specs;
    QStringList m_columns;
    bool m_loading = false;

    void showSourceKind(); // a file or a data source with its password
    QFormLayout *m_top = nullptr;
    QLabel *m_fileLabel = nullptr;
    QPushButton *m_browse = nullptr;
    QLineEdit *m_password = nullptr; // a data source's; never saved in a preset
    QLineEdit *m_file = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_part = nullptr; // sheet or table of formats that hold several
    QLineEdit *m_delimiter = nullptr, *m_quote = nullptr, *m_widths = nullptr;
    QCheckBox *m_titleRow = nullptr, *m_fixed = nullptr, *m_convert = nullptr;
    QComboBox *m_encoding = nullptr;
    QLineEdit *m_dateSep = nullptr, *m_timeSep = nullptr, *m_thousands = nullptr, *m_decimal = nullptr,
              *m_currency = nullptr, *m_true = nullptr, *m_false = nullptr;
    QComboBox *m_binary = nullptr;
    QTableWidget *m_preview = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_numbers = nullptr;
    // The first rows of the file as the reader gives them (nothing: NULL).
    std::vector<std::vector<std::optional<QByteArray>>> m_sample;
    QTableWidget *m_mapping = nullptr;
    QComboBox *m_spec = nullptr;
};
