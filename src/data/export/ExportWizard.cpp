/*
 * Builds the export dialog: a list of the registered writers and a form for every export setting.
 * Settings() and SetSettings() translate between the widgets and formats::Settings. The presets go
 * through QSettings' INI form. A single separator character is shown as "\t" for a tab and stored
 * as the bare character. SavePreset checks what QSettings produced before the atomic writer
 * replaces the target. LoadPreset fills a default Settings from the file and hands it to
 * SetSettings. The note under the form is refreshed when the format or the encoding changes.
 */
#include "data/export/ExportWizard.h"

#include "core/AtomicFile.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each entry is a label and its bytes. The bytes become the item data, so SetSettings can find the
// entry with findData on Settings.recordSeparator.
const char *const Separators[][2] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
// SetSettings matches these names case-insensitively, and an unknown name selects the first entry.
const char *const Encodings[] = {"UTF-8", "Windows-1252", "ISO-8859-1"};

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Zero or less leaves the field without a length limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Only the first character is kept, so "ab" gives 'a'. An empty field gives a null QChar.
QChar firstOf(const QLineEdit *e)
{
    // "\t" in a one-character field stands for the tab.
    const QString t = e->text();
    if (t == QLatin1String("\\t"))
        return QLatin1Char('\t');
    return t.isEmpty() ? QChar() : t[0];
}

// Used when writing presets: the tab is written as the character itself, not as "\t".
QString text(QChar c)
{
    return c.isNull() ? QString() : QString(c);
}

// The inverse of firstOf for display: a tab is shown as the two characters "\t" so the user can
// see and edit it.
QString shown(QChar c)
{
    if (c == QLatin1Char('\t'))
        return QStringLiteral("\\t");
    return c.isNull() ? QString() : QString(c);
}

} // namespace

ExportWizard::ExportWizard(std::function<QString(int)> text, const QString &presetFolder, QWidget *parent)
    : QDialog(parent), m_text(std::move(text)), m_folder(presetFolder)
{
    setObjectName(QStringLiteral("ExportWizard"));
    // Falls back to the English text when the language file has no entry for the id.
    const auto t = [this](int id, const char *english) {
        const QString s = m_text(id);
        return s.isEmpty() ? QString::fromUtf8(english) : s;
    };
    setWindowTitle(t(9208, "Export"));

    m_formats = new QListWidget(this);
    m_formats->setObjectName(QStringLiteral("LB_Formate"));
    for (const formats::WriterInfo &w : formats::Writers()) {
        QString label = w.title;
        if (!w.extension.isEmpty())
            label += QStringLiteral(" (*.%1)").arg(w.extension);
        if (!w.note.isEmpty())
            label += QStringLiteral(" - ") + w.note;
        auto *item = new QListWidgetItem(label, m_formats);
        // The writer id is stored per item, so FormatId and SelectFormat go by id and not by row.
        item->setData(Qt::UserRole, w.id);
    }

    // Two characters are allowed so "\t" fits; firstOf turns it into a tab.
    m_delimiter = lineEdit(this, "E_Delimiter", 2);
    m_quote = lineEdit(this, "E_Quote", 1);
    m_recordSeparator = new QComboBox(this);
    m_recordSeparator->setObjectName(QStringLiteral("CB_RecordSeparator"));
    for (const auto &s : Separators)
        m_recordSeparator->addItem(QLatin1String(s[0]), QByteArray(s[1]));
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("CB_Encoding"));
    for (const char *e : Encodings)
        m_encoding->addItem(QLatin1String(e));
    m_titleRow = new QCheckBox(t(9214, "Title row with the column names"), this);
    m_titleRow->setObjectName(QStringLiteral("CH_TitleRow"));
    m_fixedWidth = new QCheckBox(t(9215, "Fixed width"), this);
    m_fixedWidth->setObjectName(QStringLiteral("CH_FixedWidth"));
    m_dateSeparator = lineEdit(this, "E_DateSeparator", 1);
    m_timeSeparator = lineEdit(this, "E_TimeSeparator", 1);
    m_fourDigitYears = new QCheckBox(t(9218, "Four-digit years"), this);
    m_fourDigitYears->setObjectName(QStringLiteral("CH_FourDigitYears"));
    m_thousands = lineEdit(this, "E_Thousands", 1);
    m_decimal = lineEdit(this, "E_Decimal", 1);
    m_currency = lineEdit(this, "E_Currency", 8);
    // No length limit for the true and false texts.
    m_true = lineEdit(this, "E_True", 0);
    m_false = lineEdit(this, "E_False", 0);
    m_blankZeros = new QCheckBox(t(9223, "Blank zeros"), this);
    m_blankZeros->setObjectName(QStringLiteral("CH_BlankZeros"));

    auto *form = new QFormLayout;
    form->addRow(t(9212, "Field delimiter"), m_delimiter);
    form->addRow(t(9213, "Quote character"), m_quote);
    form->addRow(t(9210, "Record separator"), m_recordSeparator);
    form->addRow(t(9211, "Character set"), m_encoding);
    form->addRow(QString(), m_titleRow);
    form->addRow(QString(), m_fixedWidth);
    form->addRow(t(9216, "Date separator"), m_dateSeparator);
    form->addRow(t(9217, "Time separator"), m_timeSeparator);
    form->addRow(QString(), m_fourDigitYears);
    form->addRow(t(9219, "Thousands separator"), m_thousands);
    form->addRow(t(9220, "Decimal separator"), m_decimal);
    form->addRow(t(9221, "Currency"), m_currency);
    auto *booleans = new QHBoxLayout;
    booleans->addWidget(m_true);
    booleans->addWidget(m_false);
    form->addRow(t(9222, "Texts for true and false"), booleans);
    form->addRow(QString(), m_blankZeros);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_formats);
    lists->addLayout(left, 1);
    lists->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("B_OK"));
    buttons->button(QDialogButtonBox::Ok)->setText(t(9209, "Export..."));
    buttons->button(QDialogButtonBox::Cancel)->setText(t(9278, "Cancel"));
    auto *save = buttons->addButton(t(9224, "Save preset..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("B_SpecSave"));
    auto *load = buttons->addButton(t(9225, "Load preset..."), QDialogButtonBox::ActionRole);
    load->setObjectName(QStringLiteral("B_SpecLoad"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(load, &QPushButton::clicked, this, [this] { loadClicked(); });

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("L_Note"));
    m_note->setWordWrap(true);
    // The note depends only on what these two signals report; editing the other fields does not
    // refresh it.
    connect(m_formats, &QListWidget::currentRowChanged, this, [this] { showNote(); });
    connect(m_encoding, &QComboBox::currentIndexChanged, this, [this] { showNote(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(m_note);
    layout->addWidget(buttons);

    // Starts from a default-constructed Settings. The empty id selects an item whose id is empty
    // if there is one, otherwise the first format. showNote then covers the case where no change
    // signal fired.
    SetSettings({});
    SelectFormat({});
    showNote();
}

QString ExportWizard::SettingsNote() const
{
    const formats::WriterInfo *info = formats::FindWriter(FormatId());
    // With no format found, or a format without a settingsNote function, the note is empty and
    // showNote hides the label.
    return info && info->settingsNote ? info->settingsNote(Settings()) : QString();
}

void ExportWizard::showNote()
{
    const QString note = SettingsNote();
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString ExportWizard::FormatId() const
{
    const QListWidgetItem *item = m_formats->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void ExportWizard::SelectFormat(const QString &id)
{
    for (int i = 0; i < m_formats->count(); ++i)
        if (m_formats->item(i)->data(Qt::UserRole).toString() == id) {
            m_formats->setCurrentRow(i);
            return;
        }
    // With an empty list this selects nothing, and FormatId returns an empty string.
    m_formats->setCurrentRow(0);
}

formats::Settings ExportWizard::Settings() const
{
    formats::Settings s;
    s.delimiter = firstOf(m_delimiter);
    s.quote = firstOf(m_quote);
    // Reads the raw bytes from the item data, e.g. "\r\n" for "CR LF".
    s.recordSeparator = m_recordSeparator->currentData().toByteArray();
    s.encoding = m_encoding->currentText();
    s.titleRow = m_titleRow->isChecked();
    s.fixedWidth = m_fixedWidth->isChecked();
    s.dateSeparator = firstOf(m_dateSeparator);
    s.timeSeparator = firstOf(m_timeSeparator);
    s.fourDigitYears = m_fourDigitYears->isChecked();
    s.thousandsSeparator = m_thousands->text();
    s.decimalSeparator = m_decimal->text();
    s.currency = m_currency->text();
    s.trueText = m_true->text();
    s.falseText = m_false->text();
    s.blankZeros = m_blankZeros->isChecked();
    return s;
}

void ExportWizard::SetSettings(const formats::Settings &s)
{
    m_delimiter->setText(shown(s.delimiter));
    m_quote->setText(shown(s.quote));
    // Separator bytes that match no entry, including an empty or mistyped preset value, select
    // index 0 (CR LF).
    const int separator = m_recordSeparator->findData(s.recordSeparator);
    m_recordSeparator->setCurrentIndex(separator < 0 ? 0 : separator);
    const int encoding = m_encoding->findText(s.encoding, Qt::MatchFixedString);
    m_encoding->setCurrentIndex(encoding < 0 ? 0 : encoding);
    m_titleRow->setChecked(s.titleRow);
    m_fixedWidth->setChecked(s.fixedWidth);
    m_dateSeparator->setText(shown(s.dateSeparator));
    m_timeSeparator->setText(shown(s.timeSeparator));
    m_fourDigitYears->setChecked(s.fourDigitYears);
    m_thousands->setText(s.thousandsSeparator);
    m_decimal->setText(s.decimalSeparator);
    m_currency->setText(s.currency);
    m_true->setText(s.trueText);
    m_false->setText(s.falseText);
    m_blankZeros->setChecked(s.blankZeros);
}

void ExportWizard::SavePreset(const QString &path) const
{
    const formats::Settings s = Settings();
    // The preset keeps QSettings' INI form, which older presets have and
    // LoadPreset reads. QSettings writes it into a scratch file, but reports
    // no error when that write is cut short (a full disk), and a second
    // QSettings on the same file answers from the first one's cache. So the
    // bytes it wrote are copied, with every write checked, into a file of
    // another name, which a fresh QSettings parses and which must give back
    // every value; only then are those bytes committed through the atomic
    // writer: a full disk leaves the preset that was there.
    const auto failed = [&path](const QString &why) {
        return formats::FormatError(LayerTexts::Text(LayerTexts::Id::FileNotSaved, {path, why}));
    };
    // The scratch directory and both files in it are deleted when it goes out of scope, on success
    // and on every throw.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw failed(scratch.errorString());
    const QString scratchPath = scratch.filePath(QStringLiteral("preset.ini"));
    QSettings f(scratchPath, QSettings::IniFormat);
    f.beginGroup(QStringLiteral("Export"));
    f.setValue(QStringLiteral("Format"), FormatId());
    // text() keeps a null character as an empty value, and LoadPreset reads an empty value back as
    // a null character.
    f.setValue(QStringLiteral("Delimiter"), text(s.delimiter));
    f.setValue(QStringLiteral("Quote"), text(s.quote));
    // Stored as hex so control bytes survive the INI file: CR LF becomes "0d0a", the default
    // LoadPreset falls back to.
    f.setValue(QStringLiteral("RecordSeparator"), QString::fromLatin1(s.recordSeparator.toHex()));
    f.setValue(QStringLiteral("Encoding"), s.encoding);
    f.setValue(QStringLiteral("TitleRow"), s.titleRow);
    f.setValue(QStringLiteral("FixedWidth"), s.fixedWidth);
    f.setValue(QStringLiteral("DateSeparator"), text(s.dateSeparator));
    f.setValue(QStringLiteral("TimeSeparator"), text(s.timeSeparator));
    f.setValue(QStringLiteral("FourDigitYears"), s.fourDigitYears);
    f.setValue(QStringLiteral("ThousandsSeparator"), s.thousandsSeparator);
    f.setValue(QStringLiteral("DecimalSeparator"), s.decimalSeparator);
    f.setValue(QStringLiteral("Currency"), s.currency);
    f.setValue(QStringLiteral("True"), s.trueText);
    f.setValue(QStringLiteral("False"), s.falseText);
    f.setValue(QStringLiteral("BlankZeros"), s.blankZeros);
    f.endGroup();
    f.sync();
    // Catches only the failures QSettings does report; the copy and reparse below cover the rest.
    if (f.status() != QSettings::NoError)
        throw failed(QString());
    QFile written(scratchPath);
    if (!written.open(QIODevice::ReadOnly))
        throw failed(written.errorString());
    const QByteArray bytes = written.readAll();
    const QString checkPath = scratch.filePath(QStringLiteral("check.ini"));
    {
        // The file is unbuffered so each write reports its own failure. The block closes it before
        // the second QSettings reads it.
        QFile check(checkPath);
        if (!check.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw failed(check.errorString());
        qint64 done = 0;
        // A short write continues from where it stopped. A write of zero or fewer bytes means
        // failure.
        while (done < bytes.size()) {
            const qint64 n = check.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0)
                throw failed(check.errorString());
            done += n;
        }
    }
    // The keys come from f's cache, which holds what was set above. That cache is the reference
    // the reparsed file must match.
    const QStringList keys = f.allKeys();
    QSettings back(checkPath, QSettings::IniFormat);
    // Values are compared as strings, so a boolean stored as true must read back as "true".
    if (back.status() != QSettings::NoError || back.allKeys() != keys ||
        !std::all_of(keys.begin(), keys.end(),
                     [&](const QString &k) { return back.value(k).toString() == f.value(k).toString(); }))
        throw failed(QString());
    QString error;
    // Only the verified bytes reach path. An error leaves the existing preset as it was.
    if (!AtomicFile::Write(path, bytes, AtomicFile::NewFileMode::Default, &error))
        throw failed(error);
}

void ExportWizard::LoadPreset(const QString &path)
{
    QSettings f(path, QSettings::IniFormat);
    // The existence check is needed because QSettings on a missing file reports no error and
    // simply has no groups. A file without an Export group is rejected as well.
    if (!QFileInfo::exists(path) || f.status() != QSettings::NoError ||
        !f.childGroups().contains(QStringLiteral("Export")))
        throw formats::FormatError(
            LayerTexts::TextOr(9228, "The export preset %s could not be read.", {path}));
    formats::Settings s;
    f.beginGroup(QStringLiteral("Export"));
    // A missing key yields the default. An empty value yields a null character, so a field saved
    // empty stays empty.
    const auto ch = [&](const char *key, QChar def) {
        const QString v = f.value(QLatin1String(key), text(def)).toString();
        return v.isEmpty() ? QChar() : v[0];
    };
    s.delimiter = ch("Delimiter", s.delimiter);
    s.quote = ch("Quote", s.quote);
    // Hex that decodes to bytes matching no separator entry makes SetSettings select CR LF.
    s.recordSeparator = QByteArray::fromHex(
        f.value(QStringLiteral("RecordSeparator"), QStringLiteral("0d0a")).toString().toLatin1());
    s.encoding = f.value(QStringLiteral("Encoding"), s.encoding).toString();
    s.titleRow = f.value(QStringLiteral("TitleRow"), s.titleRow).toBool();
    s.fixedWidth = f.value(QStringLiteral("FixedWidth"), s.fixedWidth).toBool();
    s.dateSeparator = ch("DateSeparator", s.dateSeparator);
    s.timeSeparator = ch("TimeSeparator", s.timeSeparator);
    s.fourDigitYears = f.value(QStringLiteral("FourDigitYears"), s.fourDigitYears).toBool();
    s.thousandsSeparator = f.value(QStringLiteral("ThousandsSeparator"), s.thousandsSeparator).toString();
    s.decimalSeparator = f.value(QStringLiteral("DecimalSeparator"), s.decimalSeparator).toString();
    s.currency = f.value(QStringLiteral("Currency"), s.currency).toString();
    s.trueText = f.value(QStringLiteral("True"), s.trueText).toString();
    s.falseText = f.value(QStringLiteral("False"), s.falseText).toString();
    s.blankZeros = f.value(QStringLiteral("BlankZeros"), s.blankZeros).toBool();
    // Read inside the group because the key is relative to Export. A missing or unknown id selects
    // the first format.
    SelectFormat(f.value(QStringLiteral("Format")).toString());
    f.endGroup();
    // Applied last: every field on the form is replaced at once, including those the file omits,
    // which take their defaults.
    SetSettings(s);
}

void ExportWizard::saveClicked()
{
    // The folder is created first so the save dialog can open inside it. The title is text 9224
    // without its "...".
    QDir().mkpath(m_folder);
    const QString path = prompts().saveFileName(m_text(9224).remove(QStringLiteral("...")),
                                                QDir(m_folder).filePath(QStringLiteral("export.ini")),
                                                QStringLiteral("*.ini"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        SavePreset(path);
    } catch (const formats::FormatError &e) {
        // Errors are shown here and do not propagate, so the dialog stays open.
        prompts().showError(e.message());
    }
}

void ExportWizard::loadClicked()
{
    // Opens in the preset folder and shows only *.ini files. The title is text 9225 without its
    // "...".
    const QString path =
        prompts().openFileName(m_text(9225).remove(QStringLiteral("...")), m_folder, QStringLiteral("*.ini"));
    if (path.isEmpty())
        return;
    try {
        LoadPreset(path);
    } catch (const formats::FormatError &e) {
        prompts().showError(e.message());
    }
}
