// Sweep over the shipped language file share/lan.ini: both languages carry the same keys, every message id
// the sources ask GetText for and every tag the windows carry has its texts, and format placeholders agree
// between the languages. The file is parsed here on its own, so a broken file is reported even before the
// program reads it.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Plain numeric keys count as text ids only within kFirstTextId..kLastTextId; keys with cap or
// hint take any number.
constexpr int kFirstTextId = 9001;
// 9001..9134 are the original message texts; ours follow from 9135 on.
constexpr int kLastTextId = 9999;
// The order matters: index 0 is read as the German section and index 1 as the English one.
const QStringList kLanguages = {QStringLiteral("Deutsch"), QStringLiteral("English")};

// Empty when the variable is unset; SetUp reports that.
QString sourceDir()
{
    return qEnvironmentVariable("QUARZEL_SOURCE_DIR");
}

// One section of the file. Section and key names compare without regard to case, as the program's reader
// does.
struct LanSection
{
    QString name;
    std::map<QString, QString> values; // lower-cased key -> value
    // Lower-cased keys met again in the same section; the first value is the one kept.
    QStringList duplicates;
};

struct LanFile
{
    bool opened = false;
    bool hasBom = false;
    bool validUtf8 = true;
    QStringList malformedLines; // not a section, not key=value, or key=value before any section
    std::vector<LanSection> sections;

    // Searches by name without regard to case and returns null when the section is absent.
    const LanSection *section(const QString &name) const
    {
        for (const LanSection &s : sections)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
};

// Reads the whole file as bytes, strips and records a leading byte order mark, and decodes the
// rest as UTF-8; a decoding error only clears validUtf8, so the lines are still checked. An
// unreadable file returns with opened false and nothing else filled in.
LanFile parseLanFile(const QString &path)
{
    LanFile file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return file;
    file.opened = true;
    QByteArray bytes = f.readAll();
    // The mark is removed so the first line still parses as a section header.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        file.hasBom = true;
        bytes.remove(0, 3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    file.validUtf8 = !decoder.hasError();

    LanSection *current = nullptr;
    int lineNo = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        // A trailing carriage return is dropped, so CRLF files parse the same as LF ones.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Blank lines and lines starting with ';' are comments.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        // A header repeating an existing section, in any case, reopens it, so its keys merge and a
        // key given in both places shows up as a duplicate.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Blanks inside the brackets are ignored: "[ English ]" names English.
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            current = nullptr;
            for (LanSection &s : file.sections)
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &s;
            if (!current) {
                file.sections.push_back(LanSection{name, {}, {}});
                current = &file.sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq is -1 without '=' and 0 for an empty key; both, and any key line before the first
        // header, are recorded as malformed with their line number.
        if (eq <= 0 || !current) {
            file.malformedLines << QStringLiteral("line %1: %2").arg(lineNo).arg(line);
            continue;
        }
        // The key is trimmed and lower-cased, while the value keeps everything after the first
        // '=', blanks included, so the scheme test can see them.
        const QString key = line.left(eq).trimmed().toLower();
        // emplace leaves the first value in place and reports the repeat through .second.
        if (!current->values.emplace(key, line.mid(eq + 1)).second)
            current->duplicates << key;
    }
    return file;
}

// The key kinds of the file: a text id, or a tag followed by "cap" or "hint".
struct KeyKind
{
    enum Kind { Invalid, TextId, Caption, Hint } kind = Invalid;
    int number = -1;
};

// Digits alone make a text id when in range, and digits followed by "cap" or "hint" make a caption
// or hint of that tag. "9001" is TextId 9001, "10000" is Invalid as out of range, "163hint" is
// Hint 163, and "502caption" fails the pattern.
KeyKind classifyKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)(cap|hint)?$"));
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch())
        return {};
    bool ok = false;
    const int number = m.captured(1).toInt(&ok);
    // A digit run too long for an int fails toInt and counts as Invalid.
    if (!ok)
        return {};
    if (m.captured(2) == QLatin1String("cap"))
        return {KeyKind::Caption, number};
    if (m.captured(2) == QLatin1String("hint"))
        return {KeyKind::Hint, number};
    if (number < kFirstTextId || number > kLastTextId)
        return {};
    return {KeyKind::TextId, number};
}

// printf-style placeholders in order of appearance ("%%" is a literal percent sign, not a placeholder).
QStringList placeholders(const QString &value)
{
    // A match is '%' followed by another '%' or by optional flags, width and precision and then a
    // letter, so "%-5.2f" is one placeholder and "%%" is dropped below. Order and repeats are
    // kept, so "%s %d" and "%d %s" differ.
    static const QRegularExpression re(QStringLiteral("%(%|[-+#0]*\\d*(?:\\.\\d+)?[a-zA-Z])"));
    QStringList result;
    auto it = re.globalMatch(value);
    while (it.hasNext()) {
        const QString p = it.next().captured(0);
        if (p != QLatin1String("%%"))
            result << p;
    }
    return result;
}

// A use found in the sources: the number and where it was found.
using Uses = std::map<int, QStringList>;

// Adds one entry per match to uses[number], so a file using a number twice is listed twice;
// numbers too large for an int are skipped.
void addMatches(const QRegularExpression &re, const QString &text, const QString &where, Uses &uses)
{
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        bool ok = false;
        const int number = it.next().captured(1).toInt(&ok);
        if (ok)
            uses[number] << where;
    }
}

// GetText(9001) and GetText( 9001 ) in C++ text.
void collectTextIds(const QString &text, const QString &where, Uses &uses)
{
    // \b keeps names like MyGetText from matching, GetTextFor fails because '(' must follow, and
    // GetText(id) has no digits, as the scanner test checks.
    static const QRegularExpression re(QStringLiteral("\\bGetText\\s*\\(\\s*(\\d+)\\s*\\)"));
    addMatches(re, text, where, uses);
}

// Tags set in C++ text: setProperty("tag", 583).
void collectCodeTags(const QString &text, const QString &where, Uses &uses)
{
    static const QRegularExpression re(QStringLiteral("setProperty\\s*\\(\\s*\"tag\"\\s*,\\s*(\\d+)\\s*\\)"));
    addMatches(re, text, where, uses);
}

// Tags in Designer files: the dynamic property <property name="tag" stdset="0"><number>N</number></property>.
void collectUiTags(const QString &text, const QString &where, Uses &uses)
{
    // [^>]* lets the stdset attribute through, while name="tag2" fails because the quote must
    // follow tag.
    static const QRegularExpression re(
        QStringLiteral("<property\\s+name=\"tag\"[^>]*>\\s*<number>\\s*(\\d+)\\s*</number>"));
    addMatches(re, text, where, uses);
}

// A file that cannot be opened gives an empty text, so it is scanned as empty but still counted.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

struct SourceUses
{
    int filesScanned = 0;
    Uses textIds;
    Uses tags;
};

// Walks every .cpp, .h and .ui file below srcDir; .ui files are searched only for Designer tags,
// C++ files for GetText ids and setProperty tags. Each use is recorded with its path relative to
// srcDir.
SourceUses scanSources(const QString &srcDir)
{
    SourceUses result;
    QDirIterator it(srcDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    const QDir base(srcDir);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString where = base.relativeFilePath(path);
        const QString text = readText(path);
        ++result.filesScanned;
        if (path.endsWith(QLatin1String(".ui"))) {
            collectUiTags(text, where, result.tags);
        } else {
            collectTextIds(text, where, result.textIds);
            collectCodeTags(text, where, result.tags);
        }
    }
    return result;
}

class LanFileTest : public ::testing::Test
{
protected:
    // The language file and the sources are read once for the whole suite and shared by its tests.
    static void SetUpTestSuite()
    {
        s_lan = new LanFile(parseLanFile(sourceDir() + QStringLiteral("/share/lan.ini")));
        s_sources = new SourceUses(scanSources(sourceDir() + QStringLiteral("/src")));
    }
    static void TearDownTestSuite()
    {
        delete s_lan;
        delete s_sources;
        s_lan = nullptr;
        s_sources = nullptr;
    }
    // Each test stops here unless the source directory is set, the file opened and both language
    // sections exist, so the tests below use section() without checking for null.
    void SetUp() override
    {
        ASSERT_FALSE(sourceDir().isEmpty()) << "QUARZEL_SOURCE_DIR is not set";
        ASSERT_TRUE(s_lan->opened) << "cannot read share/lan.ini";
        for (const QString &language : kLanguages)
            ASSERT_NE(s_lan->section(language), nullptr) << "section missing: " << language.toStdString();
    }

    // Keys among `wanted` that a language section lacks, as "language: key (where used)".
    static QStringList missingKeys(const std::vector<std::pair<QString, QString>> &wanted)
    {
        // Every pair is checked in both languages. The file's keys are lower-cased and looked up
        // as given, so wanted keys must be lower case, as the digit and cap/hint keys built here
        // are.
        QStringList missing;
        for (const QString &language : kLanguages) {
            const LanSection *section = s_lan->section(language);
            for (const auto &[key, where] : wanted)
                if (section->values.count(key) == 0)
                    missing << QStringLiteral("%1: %2 (%3)").arg(language, key, where);
        }
        return missing;
    }

    static LanFile *s_lan;
    static SourceUses *s_sources;
};

LanFile *LanFileTest::s_lan = nullptr;
SourceUses *LanFileTest::s_sources = nullptr;

std::string joined(const QStringList &list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

// Section names must match kLanguages exactly, case included, although lookups elsewhere ignore
// case.
TEST_F(LanFileTest, IsWellFormedUtf8WithoutBom)
{
    EXPECT_FALSE(s_lan->hasBom) << "the program reads the file as UTF-8 without a byte order mark";
    EXPECT_TRUE(s_lan->validUtf8);
    EXPECT_TRUE(s_lan->malformedLines.isEmpty()) << joined(s_lan->malformedLines);
    for (const LanSection &section : s_lan->sections) {
        EXPECT_TRUE(kLanguages.contains(section.name))
            << "unexpected section: " << section.name.toStdString();
        EXPECT_TRUE(section.duplicates.isEmpty()) << section.name.toStdString() << " has keys twice:\n"
                                                  << joined(section.duplicates);
    }
}

// Each key of each language is classified and its value checked against the scheme; all problems
// are gathered so one run lists them all.
TEST_F(LanFileTest, KeysAndValuesFollowTheScheme)
{
    QStringList problems;
    for (const QString &language : kLanguages) {
        const LanSection *section = s_lan->section(language);
        for (const auto &[key, value] : section->values) {
            const QString where = language + QStringLiteral(": ") + key;
            const KeyKind kind = classifyKey(key);
            if (kind.kind == KeyKind::Invalid) {
                problems << where + QStringLiteral(" is neither a text id 9001..9999 nor a tag + cap/hint");
                continue;
            }
            // A tag's caption and hint come as a pair: ChangeLan sets both.
            if (kind.kind == KeyKind::Caption &&
                section->values.count(QString::number(kind.number) + QStringLiteral("hint")) == 0)
                problems << where + QStringLiteral(" has no hint key");
            if (kind.kind == KeyKind::Hint &&
                section->values.count(QString::number(kind.number) + QStringLiteral("cap")) == 0)
                problems << where + QStringLiteral(" has no cap key");
            if (kind.kind == KeyKind::TextId && value.isEmpty())
                problems << where + QStringLiteral(" is an empty message");
            // The reader's handling of surrounding blanks and enclosing quotes is not part of the file's
            // contract.
            if (value != value.trimmed())
                problems << where + QStringLiteral(" starts or ends with blanks");
            // A value that starts and ends with the same quote mark, such as 'OK', is reported.
            if (value.size() >= 2 &&
                (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                value.back() == value.front())
                problems << where + QStringLiteral(" is enclosed in quotes");
            // A hint is "short|long"; a second bar would leak into the quick help text.
            if (kind.kind == KeyKind::Hint && value.count(QLatin1Char('|')) > 1)
                problems << where + QStringLiteral(" has more than one '|'");
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << joined(problems);
}

// Keys are compared both ways, so a key that only one language has is reported under that
// language.
TEST_F(LanFileTest, BothLanguagesHaveTheSameKeys)
{
    const LanSection *de = s_lan->section(kLanguages[0]);
    const LanSection *en = s_lan->section(kLanguages[1]);
    QStringList onlyOne;
    for (const auto &entry : de->values)
        if (en->values.count(entry.first) == 0)
            onlyOne << QStringLiteral("only in Deutsch: ") + entry.first;
    for (const auto &entry : en->values)
        if (de->values.count(entry.first) == 0)
            onlyOne << QStringLiteral("only in English: ") + entry.first;
    EXPECT_TRUE(onlyOne.isEmpty()) << joined(onlyOne);
}

TEST_F(LanFileTest, PlaceholdersAgreeBetweenLanguages)
{
    const LanSection *de = s_lan->section(kLanguages[0]);
    const LanSection *en = s_lan->section(kLanguages[1]);
    QStringList differing;
    for (const auto &[key, value] : de->values) {
        const auto other = en->values.find(key);
        // Keys English lacks are skipped here; the previous test reports them.
        if (other == en->values.end())
            continue;
        const QStringList dePh = placeholders(value);
        const QStringList enPh = placeholders(other->second);
        // The lists must agree in order and count as well as in kind.
        if (dePh != enPh)
            differing << QStringLiteral("%1: Deutsch [%2] English [%3]")
                             .arg(key, dePh.join(QLatin1Char(' ')), enPh.join(QLatin1Char(' ')));
    }
    EXPECT_TRUE(differing.isEmpty()) << joined(differing);
}

TEST_F(LanFileTest, EveryTextIdTheSourcesUseHasItsText)
{
    ASSERT_GT(s_sources->filesScanned, 0) << "no source files found under src";
    std::vector<std::pair<QString, QString>> wanted;
    // Each id becomes a key paired with the files using it, for the failure message.
    for (const auto &[id, where] : s_sources->textIds)
        wanted.emplace_back(QString::number(id), where.join(QStringLiteral(", ")));
    const QStringList missing = missingKeys(wanted);
    EXPECT_TRUE(missing.isEmpty()) << "GetText ids without a text:\n" << joined(missing);
}

TEST_F(LanFileTest, EveryTagTheWindowsCarryHasCaptionAndHint)
{
    ASSERT_GT(s_sources->filesScanned, 0) << "no source files found under src";
    std::vector<std::pair<QString, QString>> wanted;
    for (const auto &[tag, where] : s_sources->tags) {
        if (tag == 0) // tag 0: the control keeps its design text
            continue;
        const QString files = where.join(QStringLiteral(", "));
        // A tag needs both its cap and its hint key, in both languages.
        wanted.emplace_back(QString::number(tag) + QStringLiteral("cap"), files);
        wanted.emplace_back(QString::number(tag) + QStringLiteral("hint"), files);
    }
    const QStringList missing = missingKeys(wanted);
    EXPECT_TRUE(missing.isEmpty()) << "tags without texts:\n" << joined(missing);
}

// The sweep is only as good as its scanners: they must find the uses in the forms the sources write them.
TEST(LanFileScanners, FindUsesInTheirUsualForms)
{
    struct Case
    {
        const char *text;
        void (*collect)(const QString &, const QString &, Uses &);
        std::set<int> expected;
    };
    // Each scanner gets positive cases in the forms the sources use, and look-alikes such as
    // GetTextFor, a "tag" string value and a tag2 property that must yield nothing.
    const Case cases[] = {
        {"prompts().Info(m_main->GetText(9004));\nconst QString q = GetText( 9001 );",
         collectTextIds,
         {9001, 9004}},
        {"GetTextFor(9005); MyGetText(9006); GetText(id);", collectTextIds, {}},
        {"action->setProperty(\"tag\", 583);\nw->setProperty( \"tag\" , 17 );", collectCodeTags, {17, 583}},
        {"<widget class=\"QPushButton\" name=\"B_OK\">\n <property name=\"tag\" stdset=\"0\">\n  "
         "<number>1</number>\n "
         "</property>\n</widget>\n<action name=\"M_TabNeu\"><property name=\"tag\" "
         "stdset=\"0\"><number>515</number></property></action>",
         collectUiTags,
         {1, 515}},
        {"<property name=\"text\"><string>tag</string></property><property name=\"tag2\" "
         "stdset=\"0\"><number>7</number></property>",
         collectUiTags,
         {}},
    };
    for (const Case &c : cases) {
        Uses uses;
        c.collect(QString::fromUtf8(c.text), QStringLiteral("sample"), uses);
        std::set<int> found;
        // Only the numbers found are compared, not where they were found.
        for (const auto &entry : uses)
            found.insert(entry.first);
        EXPECT_EQ(found, c.expected) << c.text;
    }
}

TEST(LanFileScanners, PlaceholdersAndKeyKinds)
{
    EXPECT_EQ(placeholders(QStringLiteral("Tabelle %s löschen, 100%% sicher, %d Zeilen")),
              QStringList({QStringLiteral("%s"), QStringLiteral("%d")}));
    EXPECT_EQ(classifyKey(QStringLiteral("9001")).kind, KeyKind::TextId);
    EXPECT_EQ(classifyKey(QStringLiteral("10000")).kind, KeyKind::Invalid);
    EXPECT_EQ(classifyKey(QStringLiteral("502cap")).kind, KeyKind::Caption);
    EXPECT_EQ(classifyKey(QStringLiteral("163hint")).number, 163);
    EXPECT_EQ(classifyKey(QStringLiteral("502caption")).kind, KeyKind::Invalid);
}

// Texts asked for by a computed number, which the GetText scan cannot see:
// the lower layers' messages (9300 and on) and the profile window's lines.
TEST_F(LanFileTest, TextsLookedUpByComputedNumbersExist)
{
    // These ranges are required in full in both languages.
    std::vector<std::pair<QString, QString>> wanted;
    for (int id = 9300; id <= 9307; ++id)
        wanted.emplace_back(QString::number(id), QStringLiteral("core/LayerTexts"));
    for (int id = 9310; id <= 9317; ++id)
        wanted.emplace_back(QString::number(id), QStringLiteral("app/profiles"));
    for (int id = 9230; id <= 9239; ++id)
        wanted.emplace_back(QString::number(id), QStringLiteral("formats/library"));
    const QStringList missing = missingKeys(wanted);
    EXPECT_TRUE(missing.isEmpty()) << joined(missing);
}

// The main window's menus as the Designer file builds them: for each menu, its
// entries in order (sub-menus and actions; separators left out), each with its
// tag (0: none) and design text.
struct MenuEntry
{
    QString name;
    int tag = 0;
    QString designText;
};

// Reads the Designer file twice. The first pass records each widget's and action's tag and its
// text or title, giving each property to the innermost open widget or action. The second pass
// tracks which open widgets are menus and appends, in order, the record of each object a menu
// adds. An unreadable file gives no menus.
std::map<QString, std::vector<MenuEntry>> mainMenus(const QString &uiPath)
{
    QFile f(uiPath);
    std::map<QString, std::vector<MenuEntry>> menus;
    if (!f.open(QIODevice::ReadOnly))
        return menus;
    // First pass: every action's and menu's tag and text.
    std::map<QString, MenuEntry> objects;
    {
        QXmlStreamReader xml(&f);
        QStringList stack; // names of the open widget/action elements
        QString property;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString el = xml.name().toString();
                if (el == QLatin1String("widget") || el == QLatin1String("action")) {
                    stack << xml.attributes().value(QLatin1String("name")).toString();
                    objects[stack.last()].name = stack.last();
                } else if (el == QLatin1String("property")) {
                    property = xml.attributes().value(QLatin1String("name")).toString();
                } else if (!stack.isEmpty() && property == QLatin1String("tag") &&
                           el == QLatin1String("number")) {
                    // readElementText consumes the number's closing tag, so property stays set
                    // until its own end tag clears it.
                    objects[stack.last()].tag = xml.readElementText().toInt();
                } else if (!stack.isEmpty() && property == QLatin1String("text") &&
                           el == QLatin1String("string")) {
                    objects[stack.last()].designText = xml.readElementText();
                } else if (!stack.isEmpty() && property == QLatin1String("title") &&
                           el == QLatin1String("string")) {
                    // Menus carry a title rather than a text, so both fill designText.
                    objects[stack.last()].designText = xml.readElementText();
                }
            } else if (xml.isEndElement()) {
                const QString el = xml.name().toString();
                if ((el == QLatin1String("widget") || el == QLatin1String("action")) && !stack.isEmpty())
                    stack.removeLast();
                else if (el == QLatin1String("property"))
                    property.clear();
            }
        }
    }
    // Second pass: which entries each menu adds.
    f.seek(0);
    QXmlStreamReader xml(&f);
    QStringList menuStack; // "" for a widget that is no menu
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
            const QString cls = xml.attributes().value(QLatin1String("class")).toString();
            const bool menu = cls == QLatin1String("QMenu") || cls == QLatin1String("QMenuBar");
            // A widget that is no menu pushes an empty name, keeping the stack in step with the
            // end tags so an addaction under it is ignored.
            menuStack << (menu ? xml.attributes().value(QLatin1String("name")).toString() : QString());
        } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            menuStack.removeLast();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("addaction") && !menuStack.isEmpty() &&
                   !menuStack.last().isEmpty()) {
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            // objects[name] creates an empty record, tag 0 and no name, for an action the first
            // pass never saw.
            if (name != QLatin1String("separator"))
                menus[menuStack.last()].push_back(objects[name]);
        }
    }
    return menus;
}

// The character after a single "&" ("&&" stands for an ampersand), lower-cased; null when none.
QChar accelerator(const QString &caption)
{
    // Stops one short of the end, so a trailing '&' gives null. "&&" skips both characters: in
    // "Struktur && &Daten" the pair is passed over and "&D" gives 'd', while "A && B" gives null.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return QChar();
}

// For each language and menu, each entry's caption comes from the file by its tag, or from its
// design text when untagged, and its accelerator must exist and be unique within that menu.
TEST_F(LanFileTest, EveryMenuEntryHasAnAcceleratorUniqueInItsMenu)
{
    const auto menus = mainMenus(sourceDir() + QStringLiteral("/src/shell/TFMain.ui"));
    ASSERT_GT(menus.size(), 5u) << "no menus found in TFMain.ui";
    QStringList problems;
    for (const QString &language : kLanguages) {
        const LanSection *section = s_lan->section(language);
        for (const auto &[menu, entries] : menus) {
            // Profile items and table types are captioned at run time with
            // their data (a profile's name, an engine's name).
            if (menu == QLatin1String("M_Typ") || menu == QLatin1String("M_SingleTyp"))
                continue;
            std::map<QChar, QString> taken;
            for (const MenuEntry &e : entries) {
                // Untagged entries whose names start with P_ are skipped.
                if (e.tag == 0 && e.name.startsWith(QLatin1String("P_")))
                    continue;
                QString caption = e.designText;
                if (e.tag != 0) {
                    const auto it = section->values.find(QString::number(e.tag) + QStringLiteral("cap"));
                    // A tag with no cap key in this language gives an empty caption, which is
                    // reported as lacking an accelerator.
                    caption = it == section->values.end() ? QString() : it->second;
                }
                const QChar key = accelerator(caption);
                const QString where =
                    QStringLiteral("%1 / %2 / %3 \"%4\"").arg(language, menu, e.name, caption);
                if (key.isNull()) {
                    problems << where + QStringLiteral(": no accelerator");
                } else if (!taken.emplace(key, e.name).second) {
                    problems << where + QStringLiteral(": accelerator also used by ") + taken[key];
                }
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << joined(problems);
    EXPECT_EQ(accelerator(QStringLiteral("Struktur && &Daten")), QLatin1Char('d'));
    EXPECT_TRUE(accelerator(QStringLiteral("A && B")).isNull());
}

} // namespace
