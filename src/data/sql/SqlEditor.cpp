/*
 * Sets a QScintilla editor up for SQL. SqlLexer swaps three keyword sets of QsciLexerSQL for its
 * own lists, and SetUpSqlEditor applies the font, palette-based colours and per-style looks.
 * SqlCompletionWords builds the fixed word list once. SqlCompletion restarts a single-shot timer
 * on each word character typed. When the timer fires, it takes the word before the cursor and
 * collects matches from the fixed words and the names callback. It then shows Scintilla's own
 * list, since the editor's built-in completion source is switched off.
 */
#include "data/sql/SqlEditor.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

// Keyword set 1: reserved and other words of the language, lower case as
// the lexer compares them.
const char *const ReservedWords =
    "accessible add all alter analyze and as asc asensitive auto_increment avg_row_length before between "
    "bigint binary bit blob both by cascade case change char character charset check collate column "
    "columns comment constraint continue convert cross current_date current_time current_timestamp "
    "current_user cursor database databases date datetime day_hour day_microsecond day_minute day_second "
    "dec decimal declare default definer delayed deterministic distinct distinctrow div double dual each "
    "else elseif enclosed end engine enum escaped exists exit explain false fetch float float4 float8 for "
    "force foreign from fulltext function general generated group having high_priority hour_microsecond "
    "hour_minute hour_second if ignore in index infile inner inout insensitive int int1 int2 int3 int4 int8 "
    "integer interval into is iterate join json key keys kill leading leave left like limit linear lines "
    "load localtime localtimestamp lock long longblob longtext loop low_priority "
    "master_ssl_verify_server_cert "
    "match maxvalue mediumblob mediumint mediumtext middleint minute_microsecond minute_second mod modifies "
    "natural no_write_to_binlog not null numeric offset on optimize option optionally or order out outer "
    "outfile over partition precision primary procedure purge range read reads real recursive references "
    "regexp release rename repeat require resignal restrict return returns revoke right rlike row rows "
    "schema schemas second_microsecond sensitive separator set signal smallint spatial specific sql "
    "sql_big_result sql_calc_found_rows sql_small_result sqlexception sqlstate sqlwarning ssl starting "
    "stored straight_join table temporary terminated text then time timestamp tinyblob tinyint tinytext to "
    "trailing trigger true type undo union unique unlock unsigned usage using utc_date utc_time "
    "utc_timestamp values varbinary varchar varcharacter varying view virtual when where while window with "
    "write xor year year_month zerofill";

// Keyword set 5: the words a statement starts with, shown bold grey.
const char *const StatementWords =
    "begin call commit create delete deallocate describe desc do drop execute flush grant handler help "
    "insert install optimize prepare replace reset rollback savepoint select show start truncate uninstall "
    "update";

// Keyword set 4 (the lexer's client-command set): commands of the command-line
// client and the statements that act like them, green as preprocessor lines.
const char *const ClientWords = "delimiter source use";

// Already upper case; used only for completion, since keywords() returns no set with these names,
// so functions are not highlighted.
const char *const Functions =
    "ABS ACOS ADDDATE ADDTIME AES_DECRYPT AES_ENCRYPT ASCII ASIN ATAN ATAN2 AVG BENCHMARK BIN BIT_AND "
    "BIT_COUNT BIT_LENGTH BIT_OR BIT_XOR CAST CEIL CEILING CHAR_LENGTH CHARACTER_LENGTH COALESCE "
    "COERCIBILITY COLLATION COMPRESS CONCAT CONCAT_WS CONNECTION_ID CONV CONVERT_TZ COS COT COUNT CRC32 "
    "CURDATE CURRENT_ROLE CURTIME DATABASE DATE_ADD DATE_FORMAT DATE_SUB DATEDIFF DAYNAME DAYOFMONTH "
    "DAYOFWEEK DAYOFYEAR DEGREES ELT EXP EXPORT_SET EXTRACT FIELD FIND_IN_SET FLOOR FORMAT FOUND_ROWS "
    "FROM_BASE64 FROM_DAYS FROM_UNIXTIME GET_LOCK GREATEST GROUP_CONCAT HEX HOUR IFNULL INET_ATON INET_NTOA "
    "INSERT INSTR IS_FREE_LOCK IS_USED_LOCK ISNULL JSON_ARRAY JSON_EXTRACT JSON_OBJECT JSON_VALUE LAST_DAY "
    "LAST_INSERT_ID LCASE LEAST LENGTH LN LOAD_FILE LOCATE LOG LOG10 LOG2 LOWER LPAD LTRIM MAKE_SET MAKEDATE "
    "MAKETIME MAX MD5 MICROSECOND MID MIN MINUTE MONTH MONTHNAME NOW NULLIF OCT OCTET_LENGTH ORD PERIOD_ADD "
    "PERIOD_DIFF PI POSITION POW POWER QUARTER QUOTE RADIANS RAND RELEASE_LOCK REPLACE REVERSE ROUND "
    "ROW_COUNT ROW_NUMBER RPAD RTRIM SEC_TO_TIME SECOND SESSION_USER SHA1 SHA2 SIGN SIN SLEEP SOUNDEX SPACE "
    "SQRT STD STDDEV STR_TO_DATE STRCMP SUBDATE SUBSTR SUBSTRING SUBSTRING_INDEX SUBTIME SUM SYSDATE "
    "SYSTEM_USER TAN TIME_FORMAT TIME_TO_SEC TIMEDIFF TIMESTAMPADD TIMESTAMPDIFF TO_BASE64 TO_DAYS TRIM "
    "TRUNCATE UCASE UNCOMPRESS UNHEX UNIX_TIMESTAMP UPPER USER UUID UUID_SHORT VAR_POP VAR_SAMP VARIANCE "
    "VERSION WEEK WEEKDAY WEEKOFYEAR YEARWEEK";

// The same test decides both when the completion delay restarts and how far back the word start
// reaches, so the two agree.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

SqlLexer::SqlLexer(QObject *parent) : QsciLexerSQL(parent) {}

const char *SqlLexer::keywords(int set) const
{
    // Only sets 1, 4 and 5 are replaced; every other set keeps the base lexer's words.
    switch (set) {
    case 1:
        return ReservedWords;
    case 4:
        return ClientWords;
    case 5:
        return StatementWords;
    default:
        return QsciLexerSQL::keywords(set);
    }
}

void SetUpSqlEditor(QsciScintilla &editor)
{
    // Parented to the editor, which therefore owns and deletes it.
    auto *lexer = new SqlLexer(&editor);
    // Liberation Mono has the metrics of Courier New; DejaVu Sans Mono and the
    // system's fixed font stand in where it is missing.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    // The colours come from the application palette, so the editor follows the desktop's light or
    // dark scheme.
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::WindowText), paper = palette.color(QPalette::Window);
    lexer->setDefaultFont(font);
    // Style -1 applies to all styles. These blanket calls must come before the per-style settings
    // below, or they would overwrite them.
    lexer->setFont(font, -1);
    lexer->setDefaultColor(text);
    lexer->setDefaultPaper(paper);
    lexer->setColor(text, -1);
    lexer->setPaper(paper, -1);
    QFont bold = font, italic = font;
    bold.setBold(true);
    italic.setItalic(true);
    using L = QsciLexerSQL;
    const QColor olive(128, 128, 0), navy(0, 0, 128), purple(128, 0, 128), blue(0, 0, 255),
        grey(128, 128, 128), green(0, 128, 0);
    // All comment styles, including doc-comment keywords, are olive italic.
    for (int style : {L::Comment, L::CommentLine, L::CommentDoc, L::CommentLineHash, L::PlusComment,
                      L::CommentDocKeyword, L::CommentDocKeywordError}) {
        lexer->setColor(olive, style);
        lexer->setFont(italic, style);
    }
    lexer->setColor(navy, L::Number);
    for (int style : {L::SingleQuotedString, L::DoubleQuotedString})
        lexer->setColor(purple, style);
    for (int style : {L::Operator, L::QuotedOperator})
        lexer->setColor(blue, style);
    // Keyword set 1 (ReservedWords) keeps the text colour and is only made bold.
    lexer->setColor(text, L::Keyword);
    lexer->setFont(bold, L::Keyword);
    // The style for keyword set 5, StatementWords.
    lexer->setColor(grey, L::KeywordSet5);
    lexer->setFont(bold, L::KeywordSet5);
    // The styles used for set 4, the client words, are green.
    for (int style : {L::PlusKeyword, L::PlusPrompt})
        lexer->setColor(green, style);
    lexer->setFoldComments(true);
    editor.setUtf8(true);
    editor.setLexer(lexer);
    editor.setPaper(paper);
    editor.setColor(text);
    editor.setTabWidth(2);
    editor.setIndentationsUseTabs(true);
    // The margin is sized to the width of five digits, so line numbers up to 99999 fit.
    editor.setMarginWidth(0, QStringLiteral("00000"));
    editor.setMarginLineNumbers(0, true);
    editor.setEolMode(QsciScintilla::EolUnix);
    editor.setAutoCompletionSource(QsciScintilla::AcsNone); // the list is shown by SqlCompletion
    // Makes the list match case-insensitively, so a typed "sel" finds the upper-case "SELECT".
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1);
}

const QStringList &SqlCompletionWords()
{
    // Built on first use only, as a function-local static.
    static const QStringList words = [] {
        QStringList all;
        // The lower-case keyword lists are upper-cased and split on single blanks.
        for (const char *list : {ReservedWords, StatementWords, ClientWords})
            all += QString::fromLatin1(list).toUpper().split(QLatin1Char(' '));
        all += QString::fromLatin1(Functions).split(QLatin1Char(' '));
        // Words in more than one list appear once. "optimize" is in both ReservedWords and
        // StatementWords, and "insert" from StatementWords matches INSERT in Functions.
        all.removeDuplicates();
        return all;
    }();
    return words;
}

SqlCompletion::SqlCompletion(QsciScintilla &editor, std::function<QStringList()> names)
    : QObject(&editor), m_editor(editor), m_names(std::move(names))
{
    // Single-shot, so a pause in typing shows the list once.
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { ShowList(); });
    // Typing a word character starts the delay again; anything else ends it.
    connect(&editor, &QsciScintilla::SCN_CHARADDED, this, [this](int c) {
        // A blank or punctuation stops a pending timer. Typing "sel" then a space within 800 ms
        // shows no list.
        if (c > 0 && isWordChar(QChar(c)))
            m_timer.start();
        else
            m_timer.stop();
    });
}

QString SqlCompletion::WordStart() const
{
    int line = 0, index = 0;
    m_editor.getCursorPosition(&line, &index);
    const QString text = m_editor.text(line);
    // index counts characters of the line up to the cursor
    int end = std::min<int>(index, int(text.size())), start = end;
    // For the line "SELECT na" with the cursor at its end (index 9), start moves back to 7 and
    // "na" is returned.
    while (start > 0 && isWordChar(text[start - 1]))
        --start;
    return text.mid(start, end - start);
}

QStringList SqlCompletion::Candidates(const QString &start) const
{
    // An empty start would match every word, so nothing is offered.
    if (start.isEmpty())
        return {};
    QStringList out;
    const auto take = [&](const QStringList &words) {
        for (const QString &w : words)
            if (w.size() > start.size() && w.startsWith(start, Qt::CaseInsensitive) &&
                !w.contains(QLatin1Char('\x1e')))
                out << w;
    };
    take(SqlCompletionWords());
    // The callback is called on each showing, so changed names appear without rebuilding anything
    // here.
    if (m_names)
        take(m_names());
    // Equal ignoring case, the case-sensitive order breaks the tie. That puts "NAME" next to and
    // before "Name", so std::unique drops only exact repeats and keeps both.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void SqlCompletion::ShowList()
{
    // Also stops a pending delay when ShowList is called directly.
    m_timer.stop();
    const QString start = WordStart();
    const QStringList words = Candidates(start);
    if (words.isEmpty())
        return;
    // Scintilla's list: one string with a separator that no name holds.
    constexpr char separator = '\x1e';
    // Set before each showing, so the list string is split on the separator and never on a blank.
    m_editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, long(separator));
    m_editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, 2L); // Scintilla sorts it
    const QByteArray list = words.join(QLatin1Char(separator)).toUtf8();
    // The length typed is given in UTF-8 bytes, matching the UTF-8 editor. For "né" that is 3, not
    // 2, so Scintilla replaces the right text.
    m_editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, (unsigned long)start.toUtf8().size(),
                           list.constData());
}
