/*
 * Implements the SQL window: a Scintilla editor with word completion, buttons that append
 * statement skeletons or run a query builder, loading and saving of the script, and the outcome
 * list of a run. The script stays as bytes throughout: LoadFile strips a UTF-8 byte order mark and
 * passes the bytes to setBytes, TextUtf8 hands out a view of the editor's own buffer, and SaveFile
 * writes that view. Text and SetText convert through LosslessText and LosslessBytes. Help and the
 * texts fetched through text() need Attach first; before it they do nothing or yield empty
 * strings. The outcome list stays hidden until ShowOutcomes has at least one line to show.
 */
#include "data/sql/TFSQL.h"

#include "access/ClientText.h"
#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "core/WaitCursor.h"
#include "data/sql/SqlEditor.h"
#include "shell/CommandContext.h"
#include "shell/Guarded.h"
#include "ui_TFSQL.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>

namespace {

// Texts of the outcome list (own range, English when the language file
// lacks them).
enum OutcomeText {
    // These ids are keys for LayerTexts; each must also have an entry in the table of outcomeText,
    // or outcomeText returns an empty string instead of looking it up.
    ColumnStatement = 9160,
    ColumnOutcome = 9161,
    ColumnWarnings = 9162,
    ColumnTime = 9163,
    RowsAffected = 9164,
    RowsReturned = 9165,
    ResultRead = 9166,
    Cancelled = 9167,
    NotSent = 9168,
    MoreRows = 9169,
    MoreResultSets = 9318,
};

// Finds the English fallback for id by a linear search of the table and passes both to
// LayerTexts::TextOr; args supply the values for the "%s" marks of the template.
QString outcomeText(int id, const QStringList &args = {})
{
    static const struct
    {
        int id;
        const char *english;
    } texts[] = {
        {ColumnStatement, "Statement"},
        {ColumnOutcome, "Outcome"},
        {ColumnWarnings, "Warnings"},
        {ColumnTime, "Time (ms)"},
        {RowsAffected, "%s rows affected"},
        {RowsReturned, "%s rows returned"},
        {ResultRead, "rows read and not kept"},
        {Cancelled, "cancelled"},
        {NotSent, "%s of %s statements sent"},
        {MoreRows, "%s rows read, more to come"},
        {MoreResultSets, "%s further result sets read and not kept"},
    };
    for (const auto &t : texts)
        if (t.id == id)
            return LayerTexts::TextOr(id, t.english, args);
    // An id missing from the table gives an empty text, not a lookup.
    return {};
}

// Adds ".sql" only when the chosen file has no suffix: "scripts/load" becomes "scripts/load.sql",
// while "load.txt" stays as it is. An empty path, which is what a cancelled file dialog gives,
// stays empty so that callers can test for it.
QString withDefaultSuffix(const QString &path)
{
    return path.isEmpty() || !QFileInfo(path).suffix().isEmpty() ? path : path + QStringLiteral(".sql");
}

} // namespace

TFSQL::TFSQL(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFSQL>()), m_ctx(ctx)
{
    // setupUi must run first, because every line below reaches the widgets through ui.
    ui->setupUi(this);
    SetUpSqlEditor(*ui->M_SQL);
    // The completion calls m_names each time it needs names, so names given later by Attach take
    // effect; until then it gets an empty list.
    m_completion = new SqlCompletion(*ui->M_SQL, [this] { return m_names ? m_names() : QStringList(); });
    // Of the splitter's spare space, the first pane gets four parts for every one part of the
    // second.
    ui->S_Editor->setStretchFactor(0, 4);
    ui->S_Editor->setStretchFactor(1, 1);
    // Only column 1, the statement start, stretches; ShowOutcomes sizes the other columns to their
    // contents.
    ui->L_Outcomes->header()->setStretchLastSection(false);
    ui->L_Outcomes->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The labels are set here for the first showing, and ShowOutcomes sets them again for each
    // run.
    ui->L_Outcomes->setHeaderLabels({QStringLiteral("#"), outcomeText(ColumnStatement),
                                     outcomeText(ColumnOutcome), outcomeText(ColumnWarnings),
                                     outcomeText(ColumnTime)});
    ui->L_Outcomes->hide(); // until there is a run to show

    connect(ui->SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(ui->SpeedButton2, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(ui->SpeedButton3, &QPushButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    connect(ui->SpeedButton4, &QPushButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(ui->B_Builder1, &QPushButton::clicked, this, guarded([this] { B_BuilderClick(); }));
    connect(ui->B_Builder2, &QPushButton::clicked, this, guarded([this] { B_BuilderClick(); }));
    connect(ui->B_Laden, &QPushButton::clicked, this, guarded([this] { B_LadenClick(); }));
    connect(ui->B_Speichern, &QPushButton::clicked, this, guarded([this] { B_SpeichernClick(); }));
    // Help opens only once Attach has set m_main.
    connect(ui->BitBtn3, &QPushButton::clicked, this, guarded([this] {
                if (m_main)
                    m_main->ShowHilfe(QStringLiteral("sql"));
            }));
    connect(ui->B_OK, &QPushButton::clicked, this, guarded([this] { accept(); }));
    connect(ui->B_Abort, &QPushButton::clicked, this, guarded([this] { reject(); }));
    // Starts with no builder, so both builder buttons stay disabled until SetQueryBuilder is given
    // one.
    SetQueryBuilder({});
}

TFSQL::~TFSQL() = default;

void TFSQL::Attach(CommandContext &main, std::function<QStringList()> names)
{
    m_main = &main;
    m_names = std::move(names);
}

void TFSQL::SetQueryBuilder(std::function<bool(QStringList &lines)> builder)
{
    m_builder = std::move(builder);
    ui->B_Builder1->setEnabled(bool(m_builder));
    ui->B_Builder2->setEnabled(bool(m_builder));
}

QString TFSQL::text(int id) const
{
    // Before Attach there is no main window to ask, so every text is empty.
    return m_main ? m_main->GetText(id) : QString();
}

void TFSQL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the window is shown, the editor takes focus so that typing goes straight into the
    // SQL.
    ui->M_SQL->setFocus();
}

QString TFSQL::Text() const
{
    // The view points into the editor's buffer and is used at once, before anything can change the
    // text.
    const std::string_view bytes = TextUtf8();
    return LosslessText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

void TFSQL::SetText(const QString &text)
{
    // A text that HoldsRawBytes marks as carrying escaped bytes is turned back into bytes and
    // loaded raw, so that SetText(Text()) gives back the same bytes.
    if (HoldsRawBytes(text))
        setBytes(LosslessBytes(text));
    else
        ui->M_SQL->setText(text);
}

void TFSQL::AppendLines(const QStringList &lines)
{
    QString added;
    const QString current = Text();
    // A separating line break is added only when the text does not already end one. For example,
    // "SELECT 1" with lines {"A", "B"} gets "\nA\nB\n" appended, while an empty editor gets
    // "A\nB\n".
    if (!current.isEmpty() && !current.endsWith(QLatin1Char('\n')) && !current.endsWith(QLatin1Char('\r')))
        added += QLatin1Char('\n');
    for (const QString &line : lines)
        added += line + QLatin1Char('\n');
    // append adds at the end and leaves the existing text in place.
    ui->M_SQL->append(added);
}

void TFSQL::SpeedButton1Click()
{
    // Each "<>" marks a place the user fills in.
    AppendLines({QStringLiteral("DELETE FROM <>"), QStringLiteral("WHERE <>")});
}

void TFSQL::SpeedButton2Click()
{
    AppendLines({QStringLiteral("SELECT <>"), QStringLiteral("FROM <>"), QStringLiteral("WHERE <>"),
                 QStringLiteral("ORDER BY <>"), QStringLiteral("GROUP BY <>")});
}

void TFSQL::SpeedButton3Click()
{
    AppendLines({QStringLiteral("UPDATE <>"), QStringLiteral("SET <>=<>"), QStringLiteral("WHERE <>")});
}

void TFSQL::SpeedButton4Click()
{
    AppendLines({QStringLiteral("INSERT INTO <>"), QStringLiteral("(<>)"), QStringLiteral("VALUES (<>)")});
}

void TFSQL::B_BuilderClick()
{
    QStringList lines;
    // The builder fills lines and returns true when it produced a query. When it returns false, or
    // when there is no builder, the editor is left as it is; otherwise the whole text is replaced.
    if (m_builder && m_builder(lines))
        SetText(lines.join(QLatin1Char('\n')));
}

bool TFSQL::LoadFile(const QString &path, QString *error)
{
    QFile file(path);
    // On failure, the reason is passed back only when the caller asked for it.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // The three bytes of a UTF-8 byte order mark are dropped so that they do not become part of
    // the first statement.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    setBytes(bytes);
    return true;
}

// The editor holds the bytes as they are (it reads them as UTF-8 and shows
// a byte that is no UTF-8 as a mark with its value), so that what is sent
// and saved is the file itself; a script of many megabytes is not converted
// to a QString and back either.
void TFSQL::setBytes(QByteArrayView bytes)
{
    // A new text is no edit to undo, and nobody listens for the changes of
    // loading: without the undo copy and the change notices a script of
    // many megabytes goes in about three times as fast.
    QsciScintilla &editor = *ui->M_SQL;
    using S = QsciScintillaBase;
    // The current mask is saved so that the change notices come back on at the end; if it were not
    // restored, later edits would go unreported.
    const long eventMask = editor.SendScintilla(S::SCI_GETMODEVENTMASK);
    editor.SendScintilla(S::SCI_SETMODEVENTMASK, 0L);
    editor.SendScintilla(S::SCI_SETUNDOCOLLECTION, 0L);
    editor.SendScintilla(S::SCI_CLEARALL);
    // Reserves the buffer at its final size, one byte over the text, so that the append does not
    // grow it step by step.
    editor.SendScintilla(S::SCI_ALLOCATE, (unsigned long)bytes.size() + 1);
    editor.SendScintilla(S::SCI_APPENDTEXT, (unsigned long)bytes.size(), bytes.constData());
    editor.SendScintilla(S::SCI_SETUNDOCOLLECTION, 1L);
    // Drops every earlier undo step as well, so a load can never be undone into the previous
    // script.
    editor.SendScintilla(S::SCI_EMPTYUNDOBUFFER);
    editor.SendScintilla(S::SCI_SETMODEVENTMASK, eventMask);
    // The caret goes to the start of the newly loaded script.
    editor.SendScintilla(S::SCI_GOTOPOS, 0L);
}

std::string_view TFSQL::TextUtf8() const
{
    QsciScintilla &editor = *ui->M_SQL;
    // GETCHARACTERPOINTER makes Scintilla's buffer contiguous and returns it; the view stays valid
    // only until the next change to the text.
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto *text =
        reinterpret_cast<const char *>(editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // If the editor returns no pointer, the result is an empty view rather than a view of a null
    // pointer.
    return text ? std::string_view(text, std::size_t(length)) : std::string_view();
}

bool TFSQL::SaveFile(const QString &path, QString *error) const
{
    const std::string_view bytes = TextUtf8();
    // The bytes are copied into a QByteArray and written as they are, with no conversion to text.
    return AtomicFile::Write(path, QByteArray(bytes.data(), qsizetype(bytes.size())),
                             AtomicFile::NewFileMode::Default, error);
}

void TFSQL::B_LadenClick()
{
    // The default suffix is added before the existence check, so typing "query" opens "query.sql".
    const QString path = withDefaultSuffix(prompts().openFileName(QString(), QString(), text(9701)));
    if (path.isEmpty())
        return;
    // A missing file gets its own message instead of the read error that LoadFile would report.
    if (!QFileInfo::exists(path)) {
        prompts().showError(text(9109));
        return;
    }
    QString error;
    bool loaded = false;
    {
        // The wait cursor is scoped to the read, so it is gone before any error message appears.
        WaitCursor wait;
        loaded = LoadFile(path, &error);
    }
    if (!loaded)
        prompts().showError(LayerTexts::Text(LayerTexts::Id::FileNotRead, {path, error}));
}

void TFSQL::B_SpeichernClick()
{
    const QString path = withDefaultSuffix(prompts().saveFileName(QString(), QString(), text(9701)));
    QString error;
    // A cancelled dialog gives an empty path and saves nothing.
    if (!path.isEmpty() && !SaveFile(path, &error))
        prompts().showError(m_ctx.SaveFailedText(path, error));
}

void TFSQL::ShowOutcomes(const std::vector<StatementOutcome> &outcomes, std::size_t statementCount)
{
    QTreeWidget *list = ui->L_Outcomes;
    // Repainting is off while the list is rebuilt and comes back on at the last line.
    list->setUpdatesEnabled(false);
    list->clear();
    // The labels are fetched again for each run, through outcomeText.
    list->setHeaderLabels({QStringLiteral("#"), outcomeText(ColumnStatement), outcomeText(ColumnOutcome),
                           outcomeText(ColumnWarnings), outcomeText(ColumnTime)});
    QList<QTreeWidgetItem *> items;
    // The extra slot is for the "not sent" line that an early stop adds.
    items.reserve(qsizetype(outcomes.size()) + 1);
    int number = 0;
    for (const StatementOutcome &o : outcomes) {
        QString what;
        using K = StatementOutcome::Kind;
        switch (o.kind) {
        case K::Affected:
            what = outcomeText(RowsAffected, {QString::number(o.rows)});
            break;
        case K::Returned:
            // A result with more rows still to read says so: rows 500 with rowsPending gives "500
            // rows read, more to come".
            what = outcomeText(o.rowsPending ? MoreRows : RowsReturned, {QString::number(o.rows)});
            break;
        case K::ResultRead:
            what = outcomeText(ResultRead);
            break;
        case K::Failed:
            // A failed statement shows the server's message itself.
            what = o.error;
            break;
        case K::Cancelled:
            what = outcomeText(Cancelled);
            break;
        }
        // For example, a CALL that returned 3 rows and 2 more results shows "3 rows returned; 2
        // further result sets read and not kept".
        if (o.moreResultSets > 0)
            what += QStringLiteral("; ") + outcomeText(MoreResultSets, {QString::number(o.moreResultSets)});
        // Outcome lines are numbered from 1 in the order they were run.
        auto *item = new QTreeWidgetItem({QString::number(++number), o.start, what,
                                          QString::number(o.warnings), QString::number(o.milliseconds)});
        // The tooltip shows the whole outcome text when the column is too narrow for it.
        item->setToolTip(2, what);
        if (o.kind == K::Failed || o.kind == K::Cancelled)
            item->setForeground(2, QColor(Qt::red));
        for (int column : {0, 3, 4})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    // Fewer outcomes than statements means the run stopped early: 3 outcomes of 5 statements adds
    // "3 of 5 statements sent".
    if (outcomes.size() < statementCount)
        items << new QTreeWidgetItem({QString(), outcomeText(NotSent, {QString::number(outcomes.size()),
                                                                       QString::number(statementCount)})});
    list->addTopLevelItems(items);
    // A run with no outcomes and nothing unsent leaves the list hidden.
    list->setVisible(!items.isEmpty());
    if (!items.isEmpty())
        list->scrollToItem(items.last());
    // Column 1 is left out because it stretches to fill the remaining width.
    for (int column : {0, 2, 3, 4})
        list->resizeColumnToContents(column);
    list->setUpdatesEnabled(true);
}
