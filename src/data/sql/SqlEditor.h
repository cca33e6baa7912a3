#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <Qsci/qscilexersql.h>
#include <functional>

class QsciScintilla;

// The SQL highlighting of the SQL window: reserved words, statement words
// and the client's commands (DELIMITER, USE, ...) as keyword sets of the
// SQL lexer, in the window's colours.
class SqlLexer : public QsciLexerSQL
{
    Q_OBJECT

public:
    explicit SqlLexer(QObject *parent = nullptr);
    const char *keywords(int set) const override;
};

// Sets an editor up for SQL: the lexer above with its colours, a monospace
// font, tab stops at columns 3 and 5 (and every two columns after them),
// UTF-8 text and trailing blanks kept as typed.
void SetUpSqlEditor(QsciScintilla &editor);

// The SQL words offered for completion: keywords and functions, upper case.
const QStringList &SqlCompletionWords();

// Word completion for an editor: 800 ms after the last character typed into
// a word, the words that start like it (without regard to case) are offered
// in a list. The words are the SQL keywords and functions and the names a
// source gives (the tables and columns of the current database), asked for
// each time the list is about to show.
class SqlCompletion : public QObject
{
    Q_OBJECT

public:
    static constexpr int DelayMs = 800;

    SqlCompletion(QsciScintilla &editor, std::function<QStringList()> names);

    // The offers for a word start, sorted without regard to case, without
    // repeats; nothing for an empty start.
    QStringList Candidates(const QString &start) const;
    // The part of the word before the cursor.
    QString WordStart() const;
    // What the delay ends in: shows the list for the word at the cursor
    // (when there is anything to offer).
    void ShowList();
    QTimer &Timer() { return m_timer; }

private:
    QsciScintilla &m_editor;
    std::function<QStringList()> m_names;
    QTimer m_timer;
};
