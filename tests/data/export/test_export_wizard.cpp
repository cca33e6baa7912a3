// The data window's export: the button opens the export form, the rows of
// the shown statement are written with the chosen settings, the format is
// remembered, and a failed or cancelled export leaves no file behind.
#include "mainwindow/MainWindowFixture.h"

#include "core/LayerTexts.h"
#include "data/TFDaten.h"
#include "data/export/ExportWizard.h"
#include "formats/TableFormat.h"
#include "support/OldFileStays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Fixture whose table e holds awkward values: a 30-digit decimal, the largest unsigned BIGINT, a
// leap day, an empty string, NULLs, an emoji, and blobs both filled and empty.
class ExportWizardTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Stops if the base fixture already failed, so no table is created against a broken setup.
        if (HasFatalFailure())
            return;
        execOrFail(other, {"CREATE TABLE " + kDbA +
                               ".e (id INT PRIMARY KEY, name VARCHAR(20), amount DECIMAL(30,10), "
                               "big BIGINT UNSIGNED, d DATE, pic BLOB) DEFAULT CHARSET=utf8mb4",
                           "INSERT INTO " + kDbA +
                               ".e VALUES (1, 'say \"hi\"; ok', 12345678901234567890.0123456789, "
                               "18446744073709551615, '2024-02-29', X'00FF'),"
                               "(2, '', -0.5, 0, NULL, NULL),"
                               "(3, 'Grüße 😀', NULL, 7, '1999-12-31', X'')"});
        Connect();
        Click(kDbA, "e");
        // Click opens the table's data window; ASSERT ends the test if none was found, since every
        // test uses daten.
        daten = main->Windows().Find<TFDaten>();
        ASSERT_NE(daten, nullptr);
    }

    // Opens the table's content and, inside the data window, presses
    // "Exportieren"; form fills the export form and returns its result.
    void Export(const std::function<int(ExportWizard &)> &form)
    {
        // The outer handler answers the data window's modal run. Inside it, the handler for the
        // export form is registered before the click, so it is ready for the form that
        // "B_Exportieren" opens. Form's return value stands as the form's result, and 0 is
        // returned when the dialog is no ExportWizard.
        prompts.answerModal([&](QObject *) {
            prompts.answerModal([&](QObject *f) {
                auto *wizard = qobject_cast<ExportWizard *>(f);
                EXPECT_NE(wizard, nullptr);
                return wizard ? form(*wizard) : 0;
            });
            ::Click(*daten, "B_Exportieren");
            return 1;
        });
        main->Commands().Run(Form().M_Inhalt);
    }

    // Selects the list row whose UserRole data equals id. The ASSERT fails when no row has that
    // id, because FormatId then does not follow.
    static void Choose(ExportWizard &w, const QString &id)
    {
        auto *list = Child<QListWidget>(w, "LB_Formate");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == id)
                list->setCurrentRow(i);
        ASSERT_EQ(w.FormatId(), id);
    }

    QByteArray Read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // Shared with the shell: queued file answers and the messages shown during the test.
    ScriptedPrompts &prompts = shell.prompts;
    TFDaten *daten = nullptr;
    // A fresh folder per test, so file listings only show what that test wrote.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ExportWizardTest, ButtonWritesTheRowsWithTheDataWindowsSettingsAndRemembersTheFormat)
{
    const QString path = dir.filePath(QStringLiteral("rows.txt"));
    // Queues path as the answer to the file dialog that the export raises.
    prompts.answerFile(path);
    QString preselected;
    Export([&](ExportWizard &w) {
        preselected = w.FormatId();
        Choose(w, QStringLiteral("text"));
        return 1;
    });
    // First run: Paradox when it is offered, else the first format.
    const QString first = formats::FindWriter(QStringLiteral("paradox")) ? QStringLiteral("paradox")
                                                                         : formats::Writers().front().id;
    EXPECT_EQ(preselected, first);
    // ";" between fields, CR LF, "." for thousands and dates, "," decimals,
    // no title row; UTF-8.
    EXPECT_EQ(QString::fromUtf8(Read(path)),
              QStringLiteral("1;\"say \"\"hi\"\"; ok\";12.345.678.901.234.567.890,0123456789;"
                             "18.446.744.073.709.551.615;2024.02.29;0x00FF\r\n"
                             "2;\"\";-0,5000000000;0;;\r\n"
                             "3;Grüße 😀;;7;1999.12.31;0x\r\n"));
    // The last message is text 9226 with the row count 3 and the path in native separators.
    EXPECT_EQ(prompts.messages().value(prompts.messages().size() - 1),
              LayerTexts::Format(main->GetText(9226), {QStringLiteral("3"), QDir::toNativeSeparators(path)}));

    // The next export starts on the format chosen; cancelled, it asks for
    // no file and writes none.
    Export([&](ExportWizard &w) {
        preselected = w.FormatId();
        return 0;
    });
    EXPECT_EQ(preselected, QStringLiteral("text"));
    // The cancelled run left rows.txt as the only file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("rows.txt")}));
}

TEST_F(ExportWizardTest, AValueTheCharacterSetLacksIsReportedAndTheOldFileStays)
{
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    prompts.answerFile(path);
    Export([&](ExportWizard &w) {
        Choose(w, QStringLiteral("csv"));
        // Windows-1252 has no character for the emoji in row 3's name, so the export cannot
        // finish.
        Child<QComboBox>(w, "CB_Encoding")->setCurrentText(QStringLiteral("Windows-1252"));
        return 1;
    });
    // Text 9200 is filled with the row 3, the column name, the character, its code point 1F600 and
    // the encoding in lower case.
    EXPECT_EQ(prompts.messages().value(prompts.messages().size() - 1),
              LayerTexts::Format(main->GetText(9200),
                                 {QStringLiteral("3"), QStringLiteral("name"), QStringLiteral("😀"),
                                  QStringLiteral("1F600"), QStringLiteral("windows-1252")}));
    EXPECT_EQ(Read(path), QByteArray("old"));
    // Hidden files are listed too, so a hidden temporary file left by the failed export would make
    // the list differ.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("rows.csv")}));
}

TEST_F(ExportWizardTest, PresetsKeepEverySetting)
{
    // The second argument is the presets folder; this form is used directly, without the data
    // window.
    ExportWizard w([this](int id) { return main->GetText(id); }, dir.filePath(QStringLiteral("presets")));
    Choose(w, QStringLiteral("html"));
    formats::Settings s;
    s.delimiter = u'\t';
    // A null QChar means no quote character; it must still be null after the preset is loaded.
    s.quote = QChar();
    s.recordSeparator = "\n";
    s.encoding = QStringLiteral("Windows-1252");
    s.titleRow = true;
    s.dateSeparator = u'/';
    s.fourDigitYears = false;
    s.thousandsSeparator = QStringLiteral("'");
    s.decimalSeparator = QStringLiteral(".");
    s.currency = QStringLiteral("EUR");
    s.trueText = QStringLiteral("ja");
    s.falseText = QStringLiteral("nein");
    s.blankZeros = true;
    w.SetSettings(s);
    const QString file = dir.filePath(QStringLiteral("preset.ini"));
    w.show();
    prompts.answerFile(file);
    ::Click(w, "B_SpecSave");

    ExportWizard loaded([this](int id) { return main->GetText(id); },
                        dir.filePath(QStringLiteral("presets")));
    loaded.show();
    prompts.answerFile(file);
    ::Click(loaded, "B_SpecLoad");
    EXPECT_EQ(loaded.FormatId(), QStringLiteral("html"));
    const formats::Settings t = loaded.Settings();
    EXPECT_EQ(t.delimiter, s.delimiter);
    EXPECT_EQ(t.quote, s.quote);
    EXPECT_EQ(t.recordSeparator, s.recordSeparator);
    EXPECT_EQ(t.encoding, s.encoding);
    EXPECT_EQ(t.titleRow, s.titleRow);
    EXPECT_EQ(t.dateSeparator, s.dateSeparator);
    EXPECT_EQ(t.fourDigitYears, s.fourDigitYears);
    EXPECT_EQ(t.thousandsSeparator, s.thousandsSeparator);
    EXPECT_EQ(t.decimalSeparator, s.decimalSeparator);
    EXPECT_EQ(t.currency, s.currency);
    EXPECT_EQ(t.trueText, s.trueText);
    EXPECT_EQ(t.falseText, s.falseText);
    EXPECT_EQ(t.blankZeros, s.blankZeros);
    // Neither the save nor the load may have shown any message.
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
}

TEST_F(ExportWizardTest, APresetSavedOnAFullDiskIsReportedAndTheOldFileStays)
{
    ExportWizard w([this](int id) { return main->GetText(id); }, dir.filePath(QStringLiteral("presets")));
    // A text for true as long as a user may type makes the preset larger
    // than the disk has room for (the currency field takes 8 characters).
    formats::Settings s;
    // 5000 characters are far more than the currency field's 8, and make the preset too large for
    // the room the disk has.
    s.trueText = QString(5000, 't');
    w.SetSettings(s);
    // Checks the form kept the full text; a shortened one would give a small preset that could
    // still be written.
    ASSERT_EQ(w.Settings().trueText, s.trueText);
    w.show();
    const QString file = dir.filePath(QStringLiteral("preset.ini"));
    // The save runs inside ExpectOldFileStays, and it must show exactly one message, the failure
    // report.
    ExpectOldFileStays(file, [&] {
        prompts.answerFile(file);
        ::Click(w, "B_SpecSave");
        EXPECT_EQ(prompts.messages().size(), 1);
    });
}
