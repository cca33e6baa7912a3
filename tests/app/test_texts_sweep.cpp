// Every window and dialog in both interface languages: a text the user reads
// that stays the same in German and English was left untranslated, and a
// German word in the English interface was missed. Texts that rightly read
// the same in both languages stand on a short allow list below.
#include "mainwindow/MainWindowFixture.h"

#include "admin/users/PasswordDialog.h"
#include "data/TFDaten.h"
#include "data/export/ExportWizard.h"
#include "data/import/ImportWizard.h"
#include "data/sql/TFSQL.h"
#include "dataset/DataSetModel.h"
#include "shell/TMySQLLoginDialog.h"
#include "shell/WindowRegistry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <memory>

namespace {

// Texts that read the same in both languages on purpose.
const QStringList kSameInBoth = {
    // Names and words that German uses as they are.
    QStringLiteral("OK"),
    QStringLiteral("SQL"),
    QStringLiteral("MySQL"),
    QStringLiteral("Quarzel 4.1"), // the main window's title
    QStringLiteral("Version 4.1"),
    QStringLiteral("Name"),
    QStringLiteral("Host"),
    QStringLiteral("Port"),
    QStringLiteral("Server"),
    QStringLiteral("Status"),
    QStringLiteral("Index"),
    QStringLiteral("Key"),
    QStringLiteral("Filter"),
    QStringLiteral("Export"),
    QStringLiteral("Import"),
    QStringLiteral("Monitor"),
    QStringLiteral("Info"),
    QStringLiteral("Limit"),
    QStringLiteral("Default"),
    QStringLiteral("Extra"),
    QStringLiteral("Typ"),
    QStringLiteral("Hosts"),
    QStringLiteral("Position"),
    QStringLiteral("Format"),
    QStringLiteral("Administration"),
    QStringLiteral("Home"),    // the help viewer's button, as the design names it
    QStringLiteral("Log ..."), // the import log's caption
    // The formats' own names, as the format library gives them.
    QStringLiteral("Text"),
    QStringLiteral("dBase"),
    QStringLiteral("Excel (XLSX)"),
    QStringLiteral("OpenDocument spreadsheet"),
    QStringLiteral("Word (DOCX)"),
    QStringLiteral("JSON Lines"),
    QStringLiteral("SQLite"),
    QStringLiteral("Paradox"),
    QStringLiteral("Excel (XLS)"),
    QStringLiteral("Lotus 1-2-3 (WKS, WK1)"),
    QStringLiteral("Quattro Pro (WQ1)"),
    QStringLiteral("Access"),
    QStringLiteral("Windows-1252"),
    // Names of the server: engines, column names of the privilege tables,
    // column options as they are written in SQL.
    QStringLiteral("MyISAM"),
    QStringLiteral("InnoDB"),
    QStringLiteral("Gemini"),
    QStringLiteral("Timestamp"),
    QStringLiteral("Grantor"),
    QStringLiteral("Default NULL"),
    QStringLiteral("auto_increment"),
    // Fixed by the design whatever the language: the options' language
    // buttons and the first forbidden name character.
    QStringLiteral("Sprache / Language:"),
    QStringLiteral("Deutsch"),
    QStringLiteral("English"),
    QStringLiteral("[Space]"),
};

// Windows whose texts are fixed whatever the language: the language choice
// (no language is known yet) and the client library's login dialog.
const QStringList kFixedWindows = {QStringLiteral("TFLan"), QStringLiteral("TMySQLLoginDialog")};

// Words that betray German in the English interface.
const QRegularExpression kGerman(QStringLiteral(
    "[äöüÄÖÜß]|\\b(und|oder|der|die|das|nicht|mit|für|bitte|Spalte|Spalten|Tabelle|Tabellen|Datenbank|"
    "Abbrechen|Schließen|Hilfe|Datei|Fehler|Neu|Löschen|Benutzer|Verbindung|Zeile|Zeilen|Wert|Feld|"
    "Felder|Speichern|Laden|Ändern|Anzeigen|Einstellungen|Vorschau|Sprache|Schlüssel|Rechte|Datensatz|"
    "Kurzhilfe|Suche|Suchen|Weiter|Zurück|Beenden|Inhalt|Passwort|Kennwort)\\b"));

// No words to translate: digits, signs and blanks, one letter (a forbidden
// name character), capitals only (SQL keywords and privilege names), or a
// name with an underscore (a column of the server's listings).
const QRegularExpression kNoWords(QStringLiteral("^([^\\p{L}]*|\\p{L}|[^\\p{Ll}]+|\\w*_\\w*)$"));

// A text that reads the same in both languages on purpose; a label's colon
// does not count.
bool sameInBoth(const QString &text)
{
    const QString bare = text.endsWith(QLatin1Char(':')) ? text.chopped(1) : text;
    return kSameInBoth.contains(text) || kSameInBoth.contains(bare) || kNoWords.match(text).hasMatch();
}

QString plain(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.trimmed();
}

// Every text a user reads on a window, keyed by where it stands (the chain of
// object names, so the same control matches in both passes).
class TextCollector
{
public:
    std::map<QString, QString> texts;

    void Window(QWidget *window)
    {
        const QString name = QString::fromLatin1(window->metaObject()->className());
        if (kFixedWindows.contains(name))
            return;
        take(window, name);
        for (QObject *o : window->findChildren<QObject *>())
            take(o, path(o, window, name));
    }

private:
    static QString path(QObject *o, QObject *root, const QString &rootName)
    {
        QStringList parts;
        for (QObject *p = o; p && p != root; p = p->parent()) {
            QString part = p->objectName();
            if (part.isEmpty() && p->parent()) {
                // unnamed: its class and place among its siblings
                const int at = int(p->parent()->children().indexOf(p));
                part = QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') +
                       QString::number(at);
            }
            parts.prepend(part);
        }
        parts.prepend(rootName);
        return parts.join(QLatin1Char('/'));
    }

    void add(const QString &where, const QString &what, const QString &text)
    {
        const QString t = plain(text);
        if (!t.isEmpty())
            texts[where + QLatin1Char('.') + what] = t;
    }

    // Parts of composite widgets (spin boxes, calendars, scroll bars) are Qt's own.
    static bool insideQtPart(QObject *o)
    {
        for (QObject *p = o->parent(); p; p = p->parent())
            if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QCalendarWidget *>(p) ||
                qobject_cast<QScrollBar *>(p) || qobject_cast<QHeaderView *>(p) ||
                qobject_cast<QComboBox *>(p))
                return true;
        return false;
    }

    void take(QObject *o, const QString &where)
    {
        if (o->objectName().startsWith(QLatin1String("qt_")) ||
            o->objectName().startsWith(QLatin1String("_q_")))
            return;
        if (auto *action = qobject_cast<QAction *>(o)) {
            if (action->isSeparator())
                return;
            add(where, QStringLiteral("text"), action->text());
            if (plain(action->toolTip()) != plain(action->text()))
                add(where, QStringLiteral("toolTip"), action->toolTip());
            add(where, QStringLiteral("statusTip"), action->statusTip());
            return;
        }
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || insideQtPart(w))
            return;
        if (w->isWindow())
            add(where, QStringLiteral("windowTitle"), w->windowTitle());
        add(where, QStringLiteral("toolTip"), w->toolTip());
        const bool dataBound = w->property("dataBound").toBool();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!dataBound && label->pixmap().isNull())
                add(where, QStringLiteral("text"), label->text());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            add(where, QStringLiteral("text"), button->text());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            add(where, QStringLiteral("title"), group->title());
        } else if (auto *panel = qobject_cast<TPanel *>(w)) {
            add(where, QStringLiteral("caption"), panel->Caption());
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            add(where, QStringLiteral("title"), menu->title());
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(where, QStringLiteral("tab%1").arg(i), tabs->tabText(i));
                add(where, QStringLiteral("tabToolTip%1").arg(i), tabs->tabToolTip(i));
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (!dataBound && !combo->isEditable())
                for (int i = 0; i < combo->count(); ++i)
                    add(where, QStringLiteral("item%1").arg(i), combo->itemText(i));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            add(where, QStringLiteral("placeholder"), edit->placeholderText());
        } else if (auto *plainEdit = qobject_cast<QPlainTextEdit *>(w)) {
            add(where, QStringLiteral("placeholder"), plainEdit->placeholderText());
        } else if (auto *textEdit = qobject_cast<QTextEdit *>(w)) {
            add(where, QStringLiteral("placeholder"), textEdit->placeholderText());
        } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            if (!tree->isHeaderHidden())
                for (int i = 0; i < tree->columnCount(); ++i)
                    add(where, QStringLiteral("header%1").arg(i), tree->headerItem()->text(i));
        } else if (auto *table = qobject_cast<QTableWidget *>(w)) {
            for (int i = 0; i < table->columnCount(); ++i)
                if (QTableWidgetItem *item = table->horizontalHeaderItem(i))
                    add(where, QStringLiteral("header%1").arg(i), item->text());
        }
    }
};

class TextsSweep : public MainWindowTest
{
protected:
    // The language as the options dialog sets it: stored for the messages,
    // applied to every window's captions.
    void Use(const QString &language)
    {
        ASSERT_TRUE(shell.Context().settings.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"),
                                                         language));
        main->ChangeLan(language);
    }

    // Every window of the program in the language now set, with the dialogs
    // that the commands make when they are shown.
    std::map<QString, QString> Collect()
    {
        TextCollector c;
        // the SQL window as it shows after a run, with its outcome list
        main->Windows().Find<TFSQL>()->ShowOutcomes({}, 0);
        for (QWidget *window : main->Windows().All())
            c.Window(window);
        AppContext &ctx = shell.Context();
        const auto text = [&ctx](int id) { return ctx.GetText(id); };
        std::vector<std::unique_ptr<QWidget>> dialogs;
        dialogs.push_back(std::make_unique<ExportWizard>(text, dir.path()));
        dialogs.push_back(std::make_unique<ImportWizard>(
            ctx, QStringLiteral("t1"),
            std::vector<ImportWizard::Field>{{QStringLiteral("id"), formats::ValueKind::Integer},
                                             {QStringLiteral("name"), formats::ValueKind::Text}},
            dir.path()));
        dialogs.push_back(std::make_unique<PasswordDialog>(ctx.GetText(9093), ctx.GetText(9094),
                                                           ctx.GetText(9274), ctx.GetText(9278)));
        dialogs.push_back(std::make_unique<TMySQLLoginDialog>());
        for (const auto &d : dialogs)
            c.Window(d.get());
        return c.texts;
    }

    QTemporaryDir dir;
};

TEST_F(TextsSweep, EveryTextFollowsTheLanguage)
{
    Use(QStringLiteral("Deutsch"));
    const std::map<QString, QString> german = Collect();
    Use(QStringLiteral("English"));
    const std::map<QString, QString> english = Collect();
    ASSERT_GT(english.size(), 500u); // the sweep reached the windows

    QStringList same, germanInEnglish;
    for (const auto &[where, text] : english) {
        if (sameInBoth(text))
            continue;
        if (kGerman.match(text).hasMatch())
            germanInEnglish << where + QStringLiteral(": ") + text;
        const auto de = german.find(where);
        if (de != german.end() && de->second == text)
            same << where + QStringLiteral(": ") + text;
    }
    EXPECT_TRUE(same.isEmpty()) << same.size() << " the same in both languages:\n"
                                << same.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(germanInEnglish.isEmpty()) << germanInEnglish.size() << " German in English:\n"
                                           << germanInEnglish.join(QLatin1Char('\n')).toStdString();
}

// The file dialogs' filters and the printed structure report, which no
// window shows until a command asks for them.
TEST_F(TextsSweep, FileDialogFiltersAndThePrintedReportFollowTheLanguage)
{
    execOrFail(other, {"CREATE TABLE " + kDbA + ".pics (id INT PRIMARY KEY, pic BLOB)",
                       "INSERT INTO " + kDbA + ".pics VALUES (1, NULL)"});
    Connect();
    ScriptedPrompts &prompts = shell.prompts;
    TFDaten *daten = main->Windows().Find<TFDaten>();
    TFSQL *sql = main->Windows().Find<TFSQL>();
    ASSERT_TRUE(daten && sql);
    // Each command up to its file dialog, which the user cancels.
    const std::vector<std::pair<QString, std::function<void()>>> dialogs = {
        {"structure export",
         [&] {
             // Its own dialog (what to export) comes first; OK leads on to the file dialog.
             prompts.answerModal([](QObject *) { return int(QDialog::Accepted); });
             main->MenuItem("M_ExportDBStrukt")->trigger();
         }},
        {"SQL window load", [&] { sql->B_LadenClick(); }},
        {"SQL window save", [&] { sql->B_SpeichernClick(); }},
        {"monitor save", [&] { Popups().Savetofile1->trigger(); }},
        {"memo load", [&] { daten->B_LoadTextClick(); }},
        {"memo save", [&] { daten->BitBtn1Click(); }},
        {"blob load",
         [&] {
             Click(kDbA, "pics");
             prompts.answerModal([&](QObject *) {
                 daten->show();
                 const TField *pic = main->Q_2().FieldByName("pic");
                 daten->findChild<QTableView *>("DB_Daten")
                     ->setCurrentIndex(daten->Model().index(0, daten->Model().ColumnOfField(pic)));
                 ::Click(*daten, "B_LoadBlob");
                 daten->hide();
                 return 1;
             });
             main->Commands().Run(Form().M_Inhalt);
             Click(kDbA);
         }},
    };
    const auto filters = [&] {
        Click(kDbA);
        std::map<QString, QString> seen;
        for (const auto &[name, run] : dialogs) {
            prompts.clear();
            run();
            QString filter;
            for (const ScriptedPrompts::Asked &a : prompts.asked())
                if (a.kind == "open" || a.kind == "save")
                    filter = a.text;
            EXPECT_FALSE(filter.isEmpty()) << name.toStdString() << ": no file dialog";
            seen[name] = filter;
        }
        return seen;
    };
    // The report as printed to PDF, read back by a PDF text extractor.
    const bool pdfReader = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    const auto report = [&](const QString &name) {
        if (!pdfReader)
            return QString();
        const QString path = dir.filePath(name + ".pdf");
        Click(kDbA, "t2");
        prompts.answerModal([&](QObject *form) {
            if (auto *save = form->findChild<QAction *>(QStringLiteral("A_SavePdf"))) {
                prompts.answerFile(path);
                save->trigger();
            }
            return 0;
        });
        Form().M_DruckStrukt->trigger();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        p.waitForFinished(-1);
        // Without the table's own title and values, which are the server's.
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        text.remove(main->GetText(9054).replace(QLatin1String("%s"), QLatin1String("t2")));
        text.remove(QRegularExpression(QStringLiteral("\\bx\\b|int\\(11\\)|\\bYES\\b|NULL|[0-9:./, -]+")));
        return text.simplified();
    };

    Use(QStringLiteral("Deutsch"));
    // No button is a blank square: each has a text or a picture.
    QWidget *users = main->Windows().Find(QStringLiteral("TFBenutzer"));
    ASSERT_NE(users, nullptr);
    for (QAbstractButton *button : users->findChildren<QAbstractButton *>())
        if (button->objectName().startsWith(QLatin1String("SpeedButton")))
            EXPECT_FALSE(button->text().isEmpty() && button->icon().isNull())
                << button->objectName().toStdString();

    const std::map<QString, QString> german = filters();
    const QString germanReport = report(QStringLiteral("de"));
    Use(QStringLiteral("English"));
    const std::map<QString, QString> english = filters();
    const QString englishReport = report(QStringLiteral("en"));
    for (const auto &[name, filter] : english) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NE(filter, german.at(name));
        EXPECT_FALSE(kGerman.match(filter).hasMatch()) << filter.toStdString();
    }
    if (!pdfReader)
        return; // the extractor (poppler-utils) is not installed
    EXPECT_FALSE(englishReport.isEmpty());
    EXPECT_NE(englishReport, germanReport);
    EXPECT_FALSE(kGerman.match(englishReport).hasMatch()) << englishReport.toStdString();
    EXPECT_FALSE(englishReport.contains(QStringLiteral("Feldname")) ||
                 englishReport.contains(QStringLiteral("Stand")) ||
                 englishReport.contains(QStringLiteral("Seite")))
        << englishReport.toStdString();
}

} // namespace
