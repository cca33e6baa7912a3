#pragma once

#include "access/ClientApi.h"
#include "data/import/ValueFormats.h"
#include "formats/TableReader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <mysql.h>

class TMySQLServer;

// What goes where: the target table, and for each of its columns that is
// filled the column of the file it takes its value from.
struct ImportPlan
{
    QString database;
    QString table;
    QStringList targetColumns;
    std::vector<int> sourceColumns;        // per target column: the reader's column
    std::vector<formats::ValueKind> kinds; // per target column
    std::vector<bool> bits;                // per target column: a BIT column (none: no BIT column)
    bool convertFormats = false;           // read numbers, dates, booleans in the settings' formats
    formats::Settings formats;
    formats::BinaryForm binaryForm = formats::BinaryForm::AsRead; // how binary values are spelled
    bool typedValues = false;                                     // the reader's numbers are number cells
};

struct ImportResult
{
    qint64 imported = 0;
    qint64 failed = 0;
    bool cancelled = false;
    QString stopReason; // a file or connection failure that ended the import early
};

// Appends the rows of a reader to a table, on a connection of its own whose
// session is strict (a value the column cannot hold is an error, never
// changed). Rows go in multi-row INSERTs up to the server's packet size
// where the table's engine undoes a failed statement as a whole; when such
// a statement fails, its halves are sent again (halved again where one
// fails), so every bad row fails alone and gets its own message, in file
// order, and every good row is imported, as a row-by-row import would. A
// value that cannot be read as the plan says (a number the chosen format
// reads either way, binary text that is not what the file's form spells)
// fails its row with a message in its place in file order. Tables of other engines get one row
// per statement. Each statement runs through the server's runner (the working window's Cancel stops it).
//
// Where the server takes it (and no column is a flag), a batch goes first
// as LOAD DATA LOCAL in a transaction of its own, which the server reads
// without parsing SQL: the connection lets LOAD DATA LOCAL read only the
// batch's own bytes, never a file the server names. A batch that warns is
// rolled back and goes as INSERTs, so the outcome is the same.
//
// Batched, the file is read one batch ahead on a thread of the run's own
// while the server inserts the batch before it, and a batch's values are
// escaped into its statement on the runner's worker thread, just before
// the statement is sent; the reader is touched by one thread at a time.
// GUI thread only.
class ImportRun
{
public:
    ImportRun(TMySQLServer &server, ImportPlan plan);
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    enum class Mode { Batched, RowByRow };
    void SetMode(Mode mode) { m_mode = mode; }
    // The largest statement; 0: the server's max_allowed_packet, at most 4 MB.
    void SetMaxStatementBytes(qsizetype bytes) { m_maxBytes = bytes; }

    // A failing row: the reader's position and the server's "%d - %s".
    std::function<void(const QString &message)> OnRowError;
    // After each statement: the rows imported so far.
    std::function<void(qint64 imported)> OnProgress;
    // Asked before each statement; true ends the import there.
    std::function<bool()> CancelRequested;
    // Each statement as the SQL monitor shows it, with its row count.
    std::function<void(const QString &sql, const QString &rows)> Log;

    // Connects, reads every row and sends them. Raises the server's error
    // when the connection or the table cannot be used at all.
    ImportResult Run(formats::TableReader &reader);

    struct Batch;

private:
    struct Sent
    {
        bool ok = false;
        bool cancelled = false;
        bool fatal = false; // the connection is lost: nothing more can be sent
        QString message;
        quint64 affected = 0;
        unsigned int warnings = 0;
    };
    Sent send(const QByteArray &sql, const std::function<void()> &build = {});
    enum class Loaded { Done, Stop, Refused };
    Loaded load(const Batch &batch, ImportResult &result);
    void buildRows(const Batch &batch);
    bool transactional();
    void fetch(formats::TableReader &reader, Batch &batch, qsizetype maxRows);
    // Adds the row's values, or returns why one of them cannot be read
    // (the batch is left as it was then).
    QString addRow(Batch &batch, formats::Row row, const QString &position);
    void build(const Batch &batch);
    bool flush(const Batch &batch, ImportResult &result); // false: stop

    TMySQLServer &m_server;
    ImportPlan m_plan;
    MYSQL *m_handle = nullptr;
    Mode m_mode = Mode::Batched;
    qsizetype m_maxBytes = 0;
    QByteArray m_head;
    // The statement of the batch being sent: m_head, then the rows' tuples
    // separated by commas; each row's tuple begins at its m_rowStarts
    // offset, so a failed batch can send its rows one by one.
    QByteArray m_statement;
    std::vector<qsizetype> m_rowStarts;
    std::vector<ImportTarget> m_targets;
    ValueRules m_rules;
    std::unique_ptr<Batch> m_spill; // the row read that did not fit into its batch
    // LOAD DATA LOCAL of a batch's rows as tab-separated text (the server
    // reads it without parsing SQL; its strict-mode errors come as warnings
    // then, so a batch that warns is rolled back and sent as INSERTs).
    bool m_loadData = false;
    QByteArray m_loadHead;
    QByteArray m_rows;
    ClientApi::LocalData m_local;
};
