/*
 * Builds a read-only SQL editor into the CREATE tab page and fills it from TreeListing::Definition
 * on each Load. Load empties the editor before it asks the listing, so a failing statement leaves
 * the page blank rather than showing the previous object's text. The copy button and
 * CopyToClipboard both read whatever the editor currently holds.
 */
#include "app/tree/DefinitionPage.h"

#include "shell/Guarded.h"
#include "shell/MainFrame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QPushButton>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

DefinitionPage::DefinitionPage(MainFrame &main, TreeListing &listing) : m_main(main), m_listing(listing)
{
    QWidget *page = main.Control<QWidget>("TabSheetCreate");
    m_editor = new QsciScintilla(page);
    m_editor->setObjectName(QStringLiteral("M_CreateStatement"));
    auto *lexer = new QsciLexerSQL(m_editor);
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLexer(lexer);
    m_editor->setUtf8(true);
    m_editor->setReadOnly(true);
    m_editor->setWrapMode(QsciScintilla::WrapWord);
    // The editor goes first in the page's box layout with stretch 1, so it takes all the height
    // the copy button leaves.
    static_cast<QBoxLayout *>(page->layout())->insertWidget(0, m_editor, 1);

    QObject::connect(main.Control<QPushButton>("B_CopyCreate"), &QPushButton::clicked, page,
                     guarded([this] { CopyToClipboard(); }));
}

void DefinitionPage::Load(const QString &database, const QString &name, NodeKind kind)
{
    Clear();
    QString text = m_listing.Definition(database, name, kind);
    // An empty definition, from a NULL column or a result without a known column, becomes a
    // one-line SQL comment with a message text, so the highlighted view never looks broken.
    if (text.isEmpty())
        text = QStringLiteral("-- ") + m_main.GetText(9475);
    m_editor->setText(text);
}

void DefinitionPage::Clear()
{
    m_editor->clear();
}

QString DefinitionPage::Text() const
{
    return m_editor->text();
}

void DefinitionPage::CopyToClipboard() const
{
    // An empty page leaves the clipboard as it was.
    if (!m_editor->text().isEmpty())
        QApplication::clipboard()->setText(m_editor->text());
}
