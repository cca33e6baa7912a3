/*
 * Builds an import dialog in which the user picks a file or data source and a reader, sets text
 * and value-format options, previews the first rows converted as the import would send them, maps
 * file columns to table fields, and keeps named presets. Widget signals lead to SetFileName,
 * takeFormatsFromFile and reload. reload reopens a reader with Settings(), refills m_columns and
 * m_sample, remaps by name, then calls fillPreview, which only reconverts the cached sample. The
 * shared m_loading flag is raised while the code sets widgets itself, so their handlers skip
 * rereading and each caller ends with a single reload or fillPreview.
 */
#include "data/import/ImportWizard.h"

#include "core/AppContext.h"
#include "core/Prompts.h"
#include "data/import/ImportTexts.h"
#include "data/import/ValueFormats.h"
#include "formats/readers/DatabaseReaderTexts.h"
#include "shell/Guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringConverter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Upper bound on the rows reload keeps in m_sample and shows; fillPreview never rereads the file.
constexpr int PreviewRows = 20;
// Rows read to find the file's number format.
constexpr int SampleRows = 1000;

// Shows a tab as the two characters backslash and t, so it can be seen and typed in a line edit;
// delimiterChar turns it back.
QString delimiterText(QChar c)
{
    return c == QLatin1Char('\t') ? QStringLiteral("\\t") : QString(c);
}

// Accepts "\t" or "tab" in any letter case as a tab. Otherwise it takes the first character, so
// ";;" gives ';', and an empty text gives a null QChar.
QChar delimiterChar(const QString &text)
{
    if (text == QLatin1String("\\t") || text.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
        return QLatin1Char('\t');
    return text.isEmpty() ? QChar() : text[0];
}

// The delimiter a text file most likely uses: the most frequent of the
// usual ones on its first line, outside quotes.
QChar guessDelimiter(const QString &path)
{
    // A file that cannot be opened gets ';', even with a .tsv suffix.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QLatin1Char(';');
    // Only the first line is counted, read up to 1 << 16 = 65536 bytes.
    const QByteArray line = file.readLine(1 << 16);
    int best = 0;
    // The suffix only sets the starting choice. Any candidate found at least once outside quotes
    // replaces it, so a .tsv whose first line holds one ';' and no tab gets ';'.
    QChar choice =
        QFileInfo(path).suffix().toLower() == QLatin1String("tsv") ? QLatin1Char('\t') : QLatin1Char(';');
    // A later candidate wins only with a strictly higher count, so ties keep the earlier one. For
    // a;b,c both ';' and ',' count 1, and ';' is chosen.
    for (char c : {';', ',', '\t', '|'}) {
        int n = 0;
        bool quoted = false;
        for (char b : line) {
            // Always toggles on the double quote, whatever the quote field says. A doubled ""
            // inside a quoted field toggles twice and leaves the state unchanged.
            if (b == '"')
                quoted = !quoted;
            else if (b == c && !quoted)
                ++n;
        }
        if (n > best) {
            best = n;
            choice = QLatin1Char(c);
        }
    }
    return choice;
}

// Reads the key "<tag>cap" for the current language from the language file and falls back to the
// given text when that key yields an empty string.
QString languageCaption(AppContext &ctx, int tag, const char *fallback)
{
    const QString text = ctx.texts.LoadLanguageFile().ReadString(
        ctx.texts.Language(), QString::number(tag) + QStringLiteral("cap"), {});
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace

// The preset store is built from presetFolder. Every widget pointer stays null until build() runs,
// so build must come before any other member call.
ImportWizard::ImportWizard(AppContext &ctx, const QString &table, std::vector<Field> fields,
                           QString presetFolder, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_fields(std::move(fields)), m_specs(std::move(presetFolder))
{
    setObjectName(QStringLiteral("ImportWizard"));
    setWindowTitle(ImportText(ImportTextId::Caption, {table}));
    build();
}

ImportWizard::~ImportWizard() = default;

void ImportWizard::build()
{
    auto *layout = new QVBoxLayout(this);
    // Returns the plain QWidget pointer, which is why each caller static_casts it back to the type
    // it just created.
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // Used for settings that change what the reader delivers, so it rereads the file instead of
    // only reconverting.
    const auto onChange = [this] {
        if (!m_loading)
            reload();
    };

    auto *top = m_top = new QFormLayout;
    auto *fileRow = new QHBoxLayout;
    m_file = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("import")), "E_Datei"));
    auto *browse = m_browse =
        static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("...")), "B_Datei"));
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    m_fileLabel = new QLabel(ImportText(ImportTextId::File));
    top->addRow(m_fileLabel, fileRow);
    m_password = static_cast<QLineEdit *>(named(new QLineEdit, "E_Passwort"));
    m_password->setEchoMode(QLineEdit::Password);
    // The password row is added for all formats; showSourceKind below hides it unless the chosen
    // reader is a data source.
    top->addRow(formats::DatabaseReaderText(formats::DatabaseReaderTextId::OdbcPassword), m_password);
    m_format = static_cast<QComboBox *>(named(new QComboBox, "C_Format"));
    // The item data holds the reader id, which Format() looks up through FindReader. Data-source
    // readers are listed under the ODBC title text rather than their own title.
    for (const formats::ReaderInfo &r : formats::Readers())
        m_format->addItem(r.dataSource ? formats::DatabaseReaderText(formats::DatabaseReaderTextId::OdbcTitle)
                                       : r.title,
                          r.id);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_format, 1);
    m_part = static_cast<QComboBox *>(named(new QComboBox, "C_Part"));
    formatRow->addWidget(m_part, 1);
    top->addRow(ImportText(ImportTextId::Format), formatRow);
    layout->addLayout(top);
    // Needs m_top, m_fileLabel, m_browse and m_password created first, and sets the label and
    // password row for the initially chosen reader.
    showSourceKind();

    auto *text = new QHBoxLayout;
    // Starts at ';', the same as guessDelimiter's fallback.
    m_delimiter = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral(";")), "E_Trenner"));
    m_quote = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("\"")), "E_Quote"));
    m_delimiter->setMaximumWidth(40);
    m_quote->setMaximumWidth(30);
    m_titleRow =
        static_cast<QCheckBox *>(named(new QCheckBox(ImportText(ImportTextId::TitleRow)), "C_Titel"));
    m_titleRow->setChecked(true);
    m_encoding = static_cast<QComboBox *>(named(new QComboBox, "C_Encoding"));
    m_encoding->setEditable(true);
    m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows-1252"),
                          QStringLiteral("ISO-8859-1"), QStringLiteral("UTF-16LE"),
                          QStringLiteral("UTF-16BE")});
    m_fixed =
        static_cast<QCheckBox *>(named(new QCheckBox(ImportText(ImportTextId::FixedWidths)), "C_Fixed"));
    m_widths = static_cast<QLineEdit *>(named(new QLineEdit, "E_Widths"));
    text->addWidget(new QLabel(ImportText(ImportTextId::Delimiter)));
    text->addWidget(m_delimiter);
    text->addWidget(new QLabel(ImportText(ImportTextId::Quote)));
    text->addWidget(m_quote);
    text->addWidget(m_titleRow);
    text->addWidget(new QLabel(ImportText(ImportTextId::Encoding)));
    text->addWidget(m_encoding);
    text->addWidget(m_fixed);
    text->addWidget(m_widths);
    layout->addLayout(text);

    // The data formats, with the classic defaults.
    const formats::Settings defaults;
    auto *data = new QHBoxLayout;
    m_convert =
        static_cast<QCheckBox *>(named(new QCheckBox(ImportText(ImportTextId::DataFormats)), "C_Convert"));
    m_convert->setChecked(true);
    data->addWidget(m_convert);
    const auto edit = [&](const char *name, const QString &value) {
        auto *e = static_cast<QLineEdit *>(named(new QLineEdit(value), name));
        e->setMaximumWidth(60);
        data->addWidget(e);
        return e;
    };
    m_dateSep = edit("E_DateSep", defaults.dateSeparator);
    m_timeSep = edit("E_TimeSep", defaults.timeSeparator);
    m_thousands = edit("E_Thousands", defaults.thousandsSeparator);
    m_decimal = edit("E_Decimal", defaults.decimalSeparator);
    m_currency = edit("E_Currency", defaults.currency);
    m_true = edit("E_True", defaults.trueText);
    m_false = edit("E_False", defaults.falseText);
    data->addWidget(new QLabel(ImportText(ImportTextId::BinaryValues)));
    m_binary = static_cast<QComboBox *>(named(new QComboBox, "C_Binary"));
    m_binary->addItem(ImportText(ImportTextId::BinaryAsRead), int(formats::BinaryForm::AsRead));
    m_binary->addItem(ImportText(ImportTextId::BinaryHex), int(formats::BinaryForm::Hex));
    m_binary->addItem(ImportText(ImportTextId::BinaryBase64), int(formats::BinaryForm::Base64));
    // Hex is only the starting choice; takeFormatsFromFile later sets the reader's own binaryForm.
    m_binary->setCurrentIndex(m_binary->findData(int(formats::BinaryForm::Hex)));
    data->addWidget(m_binary);
    layout->addLayout(data);
    m_numbers = static_cast<QLabel *>(named(new QLabel, "L_Numbers"));
    m_numbers->setWordWrap(true);
    layout->addWidget(m_numbers);

    m_preview = static_cast<QTableWidget *>(named(new QTableWidget, "G_Preview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_preview, 2);
    m_error = static_cast<QLabel *>(named(new QLabel, "L_Error"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    // One row per field, in the order of m_fields, so row i is field i for Mapping and SetMapping.
    // The vertical header shows the field name, and each cell holds a combo filled by mapByName.
    m_mapping = static_cast<QTableWidget *>(named(new QTableWidget(int(m_fields.size()), 1), "G_Mapping"));
    m_mapping->horizontalHeader()->setStretchLastSection(true);
    m_mapping->horizontalHeader()->hide();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_mapping->setVerticalHeaderItem(int(i), new QTableWidgetItem(m_fields[i].name));
        auto *combo = new QComboBox;
        m_mapping->setCellWidget(int(i), 0, combo);
        // A changed mapping only reconverts the cached sample and does not reread the file.
        connect(combo, &QComboBox::currentIndexChanged, this, guarded([this] {
                    if (!m_loading)
                        fillPreview();
                }));
    }
    layout->addWidget(m_mapping, 2);

    auto *specRow = new QHBoxLayout;
    m_spec = static_cast<QComboBox *>(named(new QComboBox, "C_Spec"));
    m_spec->setEditable(true);
    m_spec->setMinimumWidth(200);
    specRow->addWidget(new QLabel(ImportText(ImportTextId::Preset)));
    specRow->addWidget(m_spec);
    auto *load = static_cast<QPushButton *>(
        named(new QPushButton(languageCaption(m_ctx, 629, "Laden")), "B_SpecLoad"));
    auto *save = static_cast<QPushButton *>(
        named(new QPushButton(languageCaption(m_ctx, 630, "Speichern")), "B_SpecSave"));
    auto *remove = static_cast<QPushButton *>(
        named(new QPushButton(languageCaption(m_ctx, 631, "Löschen")), "B_SpecDelete"));
    specRow->addWidget(load);
    specRow->addWidget(save);
    specRow->addWidget(remove);
    specRow->addStretch();
    auto *ok = static_cast<QPushButton *>(named(new QPushButton(languageCaption(m_ctx, 1, "OK")), "B_OK"));
    auto *cancel = static_cast<QPushButton *>(
        named(new QPushButton(languageCaption(m_ctx, 2, "Abbrechen")), "B_Abbrechen"));
    specRow->addWidget(ok);
    specRow->addWidget(cancel);
    layout->addLayout(specRow);
    // Fills the preset names before any signal is connected.
    refillSpecs();

    connect(browse, &QPushButton::clicked, this, guarded([this] {
                // An empty path means the dialog was cancelled, and nothing changes.
                const QString path = prompts().openFileName(windowTitle(), QString(), QString());
                if (!path.isEmpty())
                    SetFileName(path);
            }));
    connect(m_file, &QLineEdit::editingFinished, this, guarded([this] { SetFileName(m_file->text()); }));
    // The label and password row follow every format change, even during loading. Clearing the
    // parts and rereading are skipped then, because SetFileName and LoadPreset do their own single
    // reload.
    connect(m_format, &QComboBox::currentIndexChanged, this, guarded([this] {
                showSourceKind();
                if (m_loading)
                    return;
                // Sheets or tables of the previous format do not apply to the new one; reload
                // fills the list again from the reader.
                m_part->clear();
                takeFormatsFromFile();
                reload();
            }));
    // Value-format edits change only how the sample is converted, so no reread is needed.
    const auto onFormatChange = [this] {
        if (!m_loading)
            fillPreview();
    };
    for (QLineEdit *e : {m_dateSep, m_timeSep, m_thousands, m_decimal, m_currency, m_true, m_false})
        connect(e, &QLineEdit::editingFinished, this, guarded(onFormatChange));
    connect(m_convert, &QCheckBox::toggled, this, guarded(onFormatChange));
    connect(m_binary, &QComboBox::currentIndexChanged, this, guarded(onFormatChange));
    connect(m_part, &QComboBox::currentIndexChanged, this, guarded(onChange));
    // Delimiter, quote, widths and password change what the reader returns, so they reread the
    // file on editingFinished.
    for (QLineEdit *e : {m_delimiter, m_quote, m_widths, m_password})
        connect(e, &QLineEdit::editingFinished, this, guarded(onChange));
    for (QCheckBox *c : {m_titleRow, m_fixed})
        connect(c, &QCheckBox::toggled, this, guarded(onChange));
    // currentTextChanged fires on every keystroke in the editable combo, so typing an encoding
    // name rereads the file once per change.
    connect(m_encoding, &QComboBox::currentTextChanged, this, guarded(onChange));
    connect(load, &QPushButton::clicked, this, guarded([this] { LoadPreset(m_spec->currentText()); }));
    connect(save, &QPushButton::clicked, this, guarded([this] { SavePreset(m_spec->currentText()); }));
    connect(remove, &QPushButton::clicked, this, guarded([this] { DeletePreset(m_spec->currentText()); }));
    connect(ok, &QPushButton::clicked, this, guarded([this] { accept(); }));
    connect(cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
    resize(900, 600);
}

void ImportWizard::SetFileName(const QString &path)
{
    // Keeps the text and format changes below from each triggering a reload; a single reload runs
    // at the end.
    m_loading = true;
    m_file->setText(path);
    m_part->clear();
    // A data source's text is no file name to guess from.
    const formats::ReaderInfo *chosen = Format();
    // For a data source the text is a source, not a file name, so the format and delimiter are
    // left as they are.
    if (chosen && chosen->dataSource) {
    } else if (const formats::ReaderInfo *r = formats::GuessReader(path)) {
        // When GuessReader returns nothing, the current format stays selected.
        m_format->setCurrentIndex(m_format->findData(r->id));
        // Only readers with text settings get a guessed delimiter.
        if (r->textSettings)
            m_delimiter->setText(delimiterText(guessDelimiter(path)));
    }
    // The order matters: the label follows the possibly new format, then the detected separators
    // are set, and only then does reload read the preview with them.
    m_loading = false;
    showSourceKind();
    takeFormatsFromFile();
    reload();
}

void ImportWizard::takeFormatsFromFile()
{
    // Cleared first, so a note stays only when detection below runs and finds something to report.
    m_numbers->clear();
    const formats::ReaderInfo *info = Format();
    if (!info)
        return;
    // The outer value is restored rather than cleared, so a caller already loading stays in that
    // state.
    const bool was = m_loading;
    m_loading = true;
    // The binary form comes from the reader info for every reader, even those that skip detection
    // below.
    m_binary->setCurrentIndex(m_binary->findData(int(info->binaryForm)));
    m_loading = was;
    const QString path = FileName();
    // Typed readers, data sources and paths that are not existing files skip detection, and the
    // separators keep their values.
    if (info->typedValues || info->dataSource || !QFileInfo(path).isFile())
        return;
    QStringList values;
    try {
        std::unique_ptr<formats::TableReader> reader = info->make();
        // Opens the file with the current settings; only raw cell bytes are collected, so the
        // current separators do not affect detection.
        reader->open(path, Settings());
        formats::Row row;
        for (int r = 0; r < SampleRows && reader->next(row); ++r)
            for (const formats::Cell &c : row)
                if (!c.null && !c.bytes.isEmpty() && c.bytes.size() < 64)
                    values << QString::fromUtf8(c.bytes);
    } catch (const formats::FormatError &) {
        // The separators stay unchanged; reload shows the reader's error message.
        return; // the preview tells
    }
    const NumberFormat found = DetectNumberFormat(values);
    m_loading = true;
    // The detected separators are written whether or not found is set, under m_loading so no
    // reconversion runs yet.
    m_thousands->setText(found.thousands);
    m_decimal->setText(found.decimal);
    m_loading = was;
    // A conflict outranks a found format, and eitherWay is reported only when neither holds. If no
    // flag is set the note stays empty, and NumberNote returns an empty string.
    if (found.conflict)
        m_numbers->setText(ImportText(ImportTextId::NumbersMixed));
    else if (found.found)
        m_numbers->setText(ImportText(ImportTextId::NumbersFound, {found.decimal, found.thousands}));
    else if (found.eitherWay)
        m_numbers->setText(ImportText(ImportTextId::NumbersUnknown));
}

void ImportWizard::showSourceKind()
{
    const formats::ReaderInfo *info = Format();
    const bool source = info && info->dataSource;
    m_fileLabel->setText(source ? formats::DatabaseReaderText(formats::DatabaseReaderTextId::OdbcSource)
                                : ImportText(ImportTextId::File));
    m_browse->setEnabled(!source);
    // setRowVisible hides the label and the field of that form row together.
    m_top->setRowVisible(m_password, source);
    // Leaving a data source clears the typed password.
    if (!source)
        m_password->clear();
}

QString ImportWizard::FileName() const
{
    return m_file->text();
}

void ImportWizard::SetFormat(const QString &id)
{
    // An id that is not listed gives findData -1, which leaves the combo with no selection.
    m_format->setCurrentIndex(m_format->findData(id));
}

const formats::ReaderInfo *ImportWizard::Format() const
{
    return formats::FindReader(m_format->currentData().toString());
}

formats::ReadSettings ImportWizard::Settings() const
{
    // Built fresh from the widgets on every call, so each reader open and each fillPreview sees
    // the current fields.
    formats::ReadSettings s;
    s.delimiter = delimiterChar(m_delimiter->text());
    // The quote and both date and time separators take only their first character, and an empty
    // field gives a null QChar.
    s.quote = m_quote->text().isEmpty() ? QChar() : m_quote->text()[0];
    s.titleRow = m_titleRow->isChecked();
    s.encoding = m_encoding->currentText();
    s.fixedWidth = m_fixed->isChecked();
    // For example, "10, 5,,8" gives 10, 5 and 8: empty parts are skipped and the rest are trimmed.
    // A non-numeric part becomes 0 through toInt.
    for (const QString &w : m_widths->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
        s.fieldWidths.push_back(w.trimmed().toInt());
    s.dateSeparator = m_dateSep->text().isEmpty() ? QChar() : m_dateSep->text()[0];
    s.timeSeparator = m_timeSep->text().isEmpty() ? QChar() : m_timeSep->text()[0];
    s.thousandsSeparator = m_thousands->text();
    s.decimalSeparator = m_decimal->text();
    s.currency = m_currency->text();
    s.trueText = m_true->text();
    s.falseText = m_false->text();
    s.part = m_part->currentText();
    s.binaryForm = formats::BinaryForm(m_binary->currentData().toInt());
    // The password goes into the settings only for a data-source reader.
    if (Format() && Format()->dataSource)
        s.password = m_password->text();
    return s;
}

void ImportWizard::SetSettings(const formats::ReadSettings &s, bool convertFormats)
{
    // Every widget is set with handlers muted, followed by one reload. The part and the password
    // are not taken from the settings.
    m_loading = true;
    m_delimiter->setText(delimiterText(s.delimiter));
    m_quote->setText(s.quote.isNull() ? QString() : QString(s.quote));
    m_titleRow->setChecked(s.titleRow);
    m_encoding->setCurrentText(s.encoding);
    m_fixed->setChecked(s.fixedWidth);
    QStringList widths;
    for (int w : s.fieldWidths)
        widths << QString::number(w);
    m_widths->setText(widths.join(QLatin1Char(',')));
    m_dateSep->setText(s.dateSeparator.isNull() ? QString() : QString(s.dateSeparator));
    m_timeSep->setText(s.timeSeparator.isNull() ? QString() : QString(s.timeSeparator));
    m_thousands->setText(s.thousandsSeparator);
    m_decimal->setText(s.decimalSeparator);
    m_currency->setText(s.currency);
    m_true->setText(s.trueText);
    m_false->setText(s.falseText);
    m_binary->setCurrentIndex(m_binary->findData(int(s.binaryForm)));
    m_convert->setChecked(convertFormats);
    m_loading = false;
    reload();
}

bool ImportWizard::ConvertFormats() const
{
    return m_convert->isChecked();
}

QString ImportWizard::PreviewError() const
{
    return m_error->text();
}

QString ImportWizard::NumberNote() const
{
    return m_numbers->text();
}

void ImportWizard::reload()
{
    // Everything is cleared first. An unreadable source then leaves an empty preview with only the
    // error, and an absent file or blank source leaves no error at all.
    m_columns.clear();
    m_sample.clear();
    m_preview->clear();
    m_preview->setRowCount(0);
    m_preview->setColumnCount(0);
    m_error->clear();
    const formats::ReaderInfo *info = Format();
    const QString path = FileName();
    // A data source needs non-blank text; a file reader needs an existing file.
    if (info && (info->dataSource ? !path.trimmed().isEmpty() : QFileInfo(path).isFile())) {
        try {
            std::unique_ptr<formats::TableReader> reader = info->make();
            reader->open(path, Settings());
            m_columns = reader->columns();
            const QStringList parts = reader->parts();
            QStringList shown;
            for (int i = 0; i < m_part->count(); ++i)
                shown << m_part->itemText(i);
            // The part list is rebuilt only when the reader's parts differ, so an unchanged list
            // keeps its selection. After a rebuild the previous choice is restored by text, or the
            // first part stays selected when it is gone.
            if (shown != parts) {
                const QString chosen = m_part->currentText();
                const bool was = m_loading;
                // Stops the part combo's change signal from calling reload again from inside
                // reload.
                m_loading = true;
                m_part->clear();
                m_part->addItems(parts);
                m_part->setCurrentText(chosen);
                m_loading = was;
            }
            m_preview->setColumnCount(int(m_columns.size()));
            m_preview->setHorizontalHeaderLabels(m_columns);
            formats::Row row;
            for (int r = 0; r < PreviewRows && reader->next(row); ++r) {
                std::vector<std::optional<QByteArray>> values;
                for (const formats::Cell &c : row)
                    values.push_back(c.null ? std::nullopt
                                            : std::optional<QByteArray>(c.bytes.toByteArray()));
                m_sample.push_back(std::move(values));
            }
        } catch (const formats::FormatError &e) {
            m_error->setText(e.message());
        }
    }
    // Muted so that refilling each mapping combo does not run fillPreview once per field; a single
    // fillPreview follows. Every reload rebuilds the mapping, so hand-made choices give way to
    // name matches.
    const bool was = m_loading;
    m_loading = true;
    mapByName();
    m_loading = was;
    fillPreview();
}

// Each value of a column mapped to a field as the import sends it: the
// converted number or date, decoded bytes as hex; a value the import would
// refuse is shown as it is, in red, with the row's message as its tooltip.
void ImportWizard::fillPreview()
{
    // Setting the row count to zero drops the previous items.
    m_preview->setRowCount(0);
    const formats::ReaderInfo *info = Format();
    const std::vector<int> mapping = Mapping();
    ValueRules rules;
    const formats::ReadSettings settings = Settings();
    // Conversion applies only when the box is checked and the reader gives untyped values.
    rules.convertFormats = ConvertFormats() && info && !info->typedValues;
    rules.formats = settings;
    rules.binaryForm = settings.binaryForm;
    rules.typedValues = info && info->typedValues;
    m_preview->setRowCount(int(m_sample.size()));
    for (size_t r = 0; r < m_sample.size(); ++r) {
        for (size_t c = 0; c < m_sample[r].size(); ++c) {
            const std::optional<QByteArray> &value = m_sample[r][c];
            auto *item = new QTableWidgetItem;
            if (!value) {
                item->setText(QStringLiteral("NULL"));
                item->setForeground(Qt::gray);
                m_preview->setItem(int(r), int(c), item);
                continue;
            }
            item->setText(QString::fromUtf8(*value));
            // Only the first field mapped to this column is used. With a mapping of {2, -1, 2},
            // column 2 is converted for field 0.
            const auto field = std::find(mapping.begin(), mapping.end(), int(c));
            if (field != mapping.end()) {
                const Field &f = m_fields[size_t(field - mapping.begin())];
                // A non-empty error leaves the raw text in red with the error as its tooltip.
                // Otherwise the converted bytes replace the text.
                const ServerValue sent = ToServerValue({f.kind, f.bit}, *value, rules, f.name);
                if (!sent.error.isEmpty()) {
                    item->setForeground(Qt::red);
                    item->setToolTip(sent.error);
                } else if (f.kind == formats::ValueKind::Binary && !f.bit) {
                    item->setText(QStringLiteral("0x") + QString::fromLatin1(sent.bytes.toHex().toUpper()));
                } else {
                    item->setText(QString::fromUtf8(sent.bytes));
                }
            }
            m_preview->setItem(int(r), int(c), item);
        }
    }
}

// A field takes the column of the same name (case aside); without a title
// row, columns go to the fields in order.
void ImportWizard::mapByName()
{
    // Position mapping applies only to text readers without a title row.
    const bool byPosition = !Settings().titleRow && Format() && Format()->textSettings;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        auto *combo = static_cast<QComboBox *>(m_mapping->cellWidget(int(i), 0));
        combo->clear();
        // The skip entry always sits first with data -1, which is what Mapping reports for a
        // skipped field.
        combo->addItem(ImportText(ImportTextId::Skip), -1);
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            combo->addItem(m_columns[c], int(c));
        int chosen = -1;
        // Matching trims the column name and ignores case. The loop does not stop, so the last
        // match wins: with columns "id" and " ID ", field Id gets column 1.
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].trimmed().compare(m_fields[i].name, Qt::CaseInsensitive) == 0)
                chosen = int(c);
        // Without a name match, field i takes column i when that column exists; otherwise
        // findData(-1) selects the skip entry.
        if (chosen < 0 && byPosition && qsizetype(i) < m_columns.size())
            chosen = int(i);
        combo->setCurrentIndex(combo->findData(chosen));
    }
}

std::vector<int> ImportWizard::Mapping() const
{
    std::vector<int> mapping;
    for (size_t i = 0; i < m_fields.size(); ++i)
        mapping.push_back(static_cast<QComboBox *>(m_mapping->cellWidget(int(i), 0))->currentData().toInt());
    return mapping;
}

void ImportWizard::SetMapping(int field, int column)
{
    auto *combo = static_cast<QComboBox *>(m_mapping->cellWidget(field, 0));
    // The column is looked up by item data, so -1 selects the skip entry.
    combo->setCurrentIndex(combo->findData(column));
}

ImportPreset ImportWizard::current() const
{
    ImportPreset preset;
    preset.format = Format() ? Format()->id : QString();
    preset.settings = Settings();
    preset.convertFormats = ConvertFormats();
    const std::vector<int> mapping = Mapping();
    for (size_t i = 0; i < m_fields.size(); ++i)
        preset.mapping.insert(m_fields[i].name, mapping[i] >= 0 ? m_columns[mapping[i]] : QString());
    return preset;
}

void ImportWizard::refillSpecs()
{
    // Keeps the typed or chosen name across clearing the list.
    const QString text = m_spec->currentText();
    m_spec->clear();
    m_spec->addItems(m_specs.Names());
    m_spec->setCurrentText(text);
}

bool ImportWizard::SavePreset(const QString &name)
{
    // A blank name is refused without a message. Otherwise the name is trimmed before it is saved.
    if (name.trimmed().isEmpty())
        return false;
    QString error;
    if (!m_specs.Save(name.trimmed(), current(), error)) {
        // On failure the preset file's path and the error are shown, and the list is left as it
        // was.
        prompts().showError(LayerTexts::Text(LayerTexts::Id::FileNotSaved, {m_specs.FilePath(), error}));
        return false;
    }
    refillSpecs();
    return true;
}

bool ImportWizard::LoadPreset(const QString &name)
{
    // An unknown name returns false and changes nothing.
    const std::optional<ImportPreset> preset = m_specs.Load(name.trimmed());
    if (!preset)
        return false;
    // The format is set muted, so its handler neither clears the parts nor rereads.
    // takeFormatsFromFile is not run either, so detected separators do not overwrite the preset's
    // own.
    m_loading = true;
    SetFormat(preset->format);
    m_loading = false;
    // Performs the one reload, which must rebuild m_columns before the mapping lookup below.
    SetSettings(preset->settings, preset->convertFormats);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const auto it = preset->mapping.find(m_fields[i].name);
        if (it != preset->mapping.end())
            SetMapping(int(i), it->isEmpty() ? -1 : int(m_columns.indexOf(*it)));
    }
    m_spec->setCurrentText(name.trimmed());
    return true;
}

bool ImportWizard::DeletePreset(const QString &name)
{
    QString error;
    // The name is trimmed. A failure is reported with the same file-not-saved text and preset file
    // path as saving.
    if (!m_specs.Remove(name.trimmed(), error)) {
        prompts().showError(LayerTexts::Text(LayerTexts::Id::FileNotSaved, {m_specs.FilePath(), error}));
        return false;
    }
    refillSpecs();
    return true;
}
