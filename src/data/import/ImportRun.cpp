#include "data/import/ImportRun.h"

#include "access/ClientApi.h"
#include "access/StatementRunner.h"
#include "access/TMySQLServer.h"
#include "data/import/ValueFormats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

namespace {

constexpr qsizetype MostStatementBytes = 4 << 20;
// Below the server's max_allowed_packet: the packet's own header and slack.
constexpr quint64 PacketSlack = 1024;

// Client-side failures (2000-2999): the connection is gone.
bool isClientError(unsigned number)
{
    return number >= 2000 && number < 3000;
}

} // namespace

// Rows read from the file and not yet sent: their values back to back,
// converted to what the server reads, not yet escaped (escaping needs the
// connection, which is busy with the batch before).
struct ImportRun::Batch
{
    // Hex: bytes for a binary column, sent as a hex literal (a string
    // literal would go through the connection's character set).
    enum How : char { Null, Quoted, Bare, Hex };
    QByteArray bytes;
    std::vector<qsizetype> ends; // per value: where it ends in bytes
    std::vector<How> how;
    QStringList positions;    // per row
    qsizetype worstBytes = 0; // the tuples' size if every byte needed escaping
    bool end = false;         // the reader has no row after these
    QString error;            // the reader's message about the row after these
    QString rowError;         // the row after these fails with this message; reading goes on
    std::exception_ptr exception;

    qsizetype rows() const { return positions.size(); }
    void clear()
    {
        bytes.truncate(0);
        ends.clear();
        how.clear();
        positions.clear();
        worstBytes = 0;
        end = false;
        error.clear();
        rowError.clear();
        exception = nullptr;
    }
};

ImportRun::ImportRun(TMySQLServer &server, ImportPlan plan) : m_server(server), m_plan(std::move(plan))
{
    m_rules.convertFormats = m_plan.convertFormats;
    m_rules.formats = m_plan.formats;
    m_rules.binaryForm = m_plan.binaryForm;
    m_rules.typedValues = m_plan.typedValues;
    for (size_t c = 0; c < m_plan.kinds.size(); ++c)
        m_targets.push_back({m_plan.kinds[c], c < m_plan.bits.size() && m_plan.bits[c]});
}

ImportRun::~ImportRun()
{
    m_server.FreeConnection(m_handle);
}

ImportRun::Sent ImportRun::send(const QByteArray &sql, const std::function<void()> &build)
{
    ClientApi &api = m_server.Api();
    Sent s;
    bool failed = false;
    const bool cancel = m_server.Run(m_handle, [&] {
        if (build)
            build();
        failed = api.realQuery(m_handle, sql.constData(), sql.size()) != 0;
        if (!failed)
            s.warnings = api.warningCount(m_handle);
    });
    if (failed) {
        const unsigned number = api.errNo(m_handle);
        s.message = QStringLiteral("%1 - %2").arg(number).arg(QString::fromUtf8(api.error(m_handle)));
        s.cancelled = cancel && StatementRunner::IsInterruption(number);
        s.fatal = isClientError(number);
        return s;
    }
    s.ok = true;
    s.cancelled = cancel;
    s.affected = quint64(api.affectedRows(m_handle));
    // Nothing comes back from an INSERT; a result would block the handle.
    if (MYSQL_RES *r = api.useResult(m_handle)) {
        while (api.fetchRow(r)) {
        }
        api.freeResult(r);
    }
    return s;
}
// Whether a failed statement leaves the table as it was: only then may the
// rows of a failed batch be sent again.
bool ImportRun::transactional()
{
    if (m_server.IntVer() < 50000)
        return false;
    ClientApi &api = m_server.Api();
    const QByteArray sql =
        "SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
        "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = '" +
        m_server.EscapeString(m_handle, m_plan.database).toUtf8() + "' AND t.TABLE_NAME = '" +
        m_server.EscapeString(m_handle, m_plan.table).toUtf8() + "'";
    QByteArray answer;
    bool failed = false;
    m_server.Run(
        m_handle,
        [&] {
            if (api.realQuery(m_handle, sql.constData(), sql.size()) != 0) {
                failed = true;
                return;
            }
            if (MYSQL_RES *r = api.useResult(m_handle)) {
                if (MYSQL_ROW row = api.fetchRow(r); row && row[0])
                    answer = row[0];
                while (api.fetchRow(r)) {
                }
                api.freeResult(r);
            }
        },
        TMySQLServer::Cancel::No);
    return !failed && answer == "YES";
}

QString ImportRun::addRow(Batch &batch, formats::Row row, const QString &position)
{
    const qsizetype bytesBefore = batch.bytes.size();
    const size_t valuesBefore = batch.ends.size();
    qsizetype worst = 0;
    for (size_t c = 0; c < m_plan.sourceColumns.size(); ++c) {
        const int source = m_plan.sourceColumns[c];
        const formats::Cell cell =
            source >= 0 && size_t(source) < row.size() ? row[size_t(source)] : formats::Cell{{}, true};
        if (cell.null) {
            batch.ends.push_back(batch.bytes.size());
            batch.how.push_back(Batch::Null);
            worst += 5;
            continue;
        }
        const ServerValue value =
            ToServerValue(m_targets[c], cell.bytes, m_rules, m_plan.targetColumns[int(c)]);
        if (!value.error.isEmpty()) {
            batch.bytes.truncate(bytesBefore);
            batch.ends.resize(valuesBefore);
            batch.how.resize(valuesBefore);
            return value.error;
        }
        batch.bytes += value.bytes;
        batch.ends.push_back(batch.bytes.size());
        const bool hex = m_targets[c].kind == formats::ValueKind::Binary && !m_targets[c].bit;
        batch.how.push_back(value.bare ? Batch::Bare : hex ? Batch::Hex : Batch::Quoted);
        worst += 2 * value.bytes.size() + 3;
    }
    batch.worstBytes += worst + 3;
    batch.positions << position;
    return {};
}

void ImportRun::fetch(formats::TableReader &reader, Batch &batch, qsizetype maxRows)
{
    batch.clear();
    if (m_spill) {
        std::swap(batch, *m_spill);
        m_spill.reset();
    }
    const size_t columns = m_plan.sourceColumns.size();
    formats::Row row;
    try {
        while (batch.rows() < maxRows) {
            if (!reader.next(row)) {
                batch.end = true;
                break;
            }
            const qsizetype bytesBefore = batch.bytes.size();
            const qsizetype worstBefore = batch.worstBytes;
            if (QString error = addRow(batch, row, reader.position()); !error.isEmpty()) {
                // The rows before go first, then this one fails: file order.
                batch.rowError = reader.position() + QStringLiteral(": ") + error;
                break;
            }
            if (batch.rows() > 1 && m_head.size() + batch.worstBytes > m_maxBytes) {
                // The statement would be too large with this row: it starts
                // the next one.
                m_spill = std::make_unique<Batch>();
                const qsizetype first = batch.ends.size() - columns;
                for (size_t v = first; v < batch.ends.size(); ++v) {
                    m_spill->ends.push_back(batch.ends[v] - bytesBefore);
                    m_spill->how.push_back(batch.how[v]);
                }
                m_spill->bytes = batch.bytes.mid(bytesBefore);
                m_spill->worstBytes = batch.worstBytes - worstBefore;
                m_spill->positions << batch.positions.takeLast();
                batch.bytes.truncate(bytesBefore);
                batch.ends.resize(first);
                batch.how.resize(first);
                batch.worstBytes = worstBefore;
                break;
            }
        }
    } catch (const formats::FormatError &e) {
        // The rows before the bad one are good: they go in, then the import stops.
        batch.error = e.message();
        batch.end = true;
    } catch (...) {
        batch.exception = std::current_exception();
        batch.end = true;
    }
}

// Runs on the runner's worker thread, which owns the connection meanwhile.
void ImportRun::build(const Batch &batch)
{
    ClientApi &api = m_server.Api();
    m_statement.truncate(0);
    m_statement.reserve(m_head.size() + batch.worstBytes);
    m_statement += m_head;
    m_rowStarts.clear();
    const size_t columns = m_plan.sourceColumns.size();
    const char *bytes = batch.bytes.constData();
    size_t v = 0;
    qsizetype from = 0;
    for (qsizetype r = 0; r < batch.rows(); ++r) {
        if (r)
            m_statement += ',';
        m_rowStarts.push_back(m_statement.size());
        m_statement += '(';
        for (size_t c = 0; c < columns; ++c, ++v) {
            if (c)
                m_statement += ',';
            const qsizetype to = batch.ends[v];
            switch (batch.how[v]) {
            case Batch::Null:
                m_statement += "NULL";
                break;
            case Batch::Bare:
                m_statement.append(bytes + from, to - from);
                break;
            case Batch::Hex:
                if (to == from) {
                    m_statement += "''";
                } else {
                    m_statement += "0x";
                    m_statement += QByteArray::fromRawData(bytes + from, to - from).toHex();
                }
                break;
            case Batch::Quoted: {
                // Every value is a quoted literal escaped on the connection it
                // is sent on: whatever the file holds, it stays a value.
                const qsizetype at = m_statement.size();
                m_statement.resize(at + 2 * (to - from) + 2);
                char *p = m_statement.data() + at;
                *p++ = '\'';
                const unsigned long n =
                    api.realEscapeString(m_handle, p, bytes + from, (unsigned long)(to - from));
                p[n] = '\'';
                m_statement.resize(at + qsizetype(n) + 2);
                break;
            }
            }
            from = to;
        }
        m_statement += ')';
    }
}

ImportResult ImportRun::Run(formats::TableReader &reader)
{
    ImportResult result;
    bool localData = false;
    m_handle =
        m_server.NewConnection([&](MYSQL *h) { localData = m_server.Api().allowLocalData(h, &m_local); });
    if (!m_server.SelectDatabase(m_handle, m_plan.database))
        m_server.RaiseServerError(m_handle);
    const bool batches = m_mode == Mode::Batched && transactional();
    if (m_server.IntVer() >= 40100) {
        // Strict for every engine: a value the column cannot hold is the
        // row's error, never a warning with a changed value.
        const Sent s = send("SET SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, 'STRICT_ALL_TABLES')");
        if (!s.ok)
            m_server.RaiseServerError(m_handle);
    }
    const quint64 packet = m_server.MaxAllowedPacket();
    if (m_maxBytes <= 0)
        m_maxBytes = qsizetype(packet > PacketSlack ? qMin<quint64>(packet - PacketSlack, MostStatementBytes)
                                                    : MostStatementBytes);

    m_head = "INSERT INTO " + m_server.QuoteIdentifier(m_plan.table).toUtf8() + " (";
    for (qsizetype i = 0; i < m_plan.targetColumns.size(); ++i)
        m_head += (i ? "," : "") + m_server.QuoteIdentifier(m_plan.targetColumns[i]).toUtf8();
    m_head += ") VALUES ";

    // A flag's 0 or 1 goes into a BIT column as a number, and so do a BIT
    // column's values and the YEAR of a number cell, which LOAD DATA cannot
    // say; such tables take INSERTs only.
    const bool numbersOnly = std::any_of(m_targets.begin(), m_targets.end(), [&](const ImportTarget &t) {
        return t.bit || t.kind == formats::ValueKind::Boolean ||
               (t.kind == formats::ValueKind::Year && m_plan.typedValues);
    });
    m_loadData = batches && localData && m_server.IntVer() >= 50503 && !numbersOnly;
    m_loadHead = "LOAD DATA LOCAL INFILE 'rows' INTO TABLE " +
                 m_server.QuoteIdentifier(m_plan.table).toUtf8() + " CHARACTER SET utf8mb4 (";
    for (qsizetype i = 0; i < m_plan.targetColumns.size(); ++i)
        m_loadHead += (i ? "," : "") + m_server.QuoteIdentifier(m_plan.targetColumns[i]).toUtf8();
    m_loadHead += ")";

    // One row per statement unless the engine undoes a failed one whole.
    const qsizetype maxRows = batches ? std::numeric_limits<qsizetype>::max() : 1;
    Batch current, next;
    fetch(reader, current, maxRows);
    for (;;) {
        // The next batch is read while this one is escaped and inserted.
        std::thread ahead;
        if (!current.end && batches)
            ahead = std::thread([&] { fetch(reader, next, maxRows); });
        bool goOn = false;
        try {
            goOn = flush(current, result);
        } catch (...) {
            if (ahead.joinable())
                ahead.join();
            throw;
        }
        const bool readAhead = ahead.joinable();
        if (readAhead)
            ahead.join();
        if (current.exception)
            std::rethrow_exception(current.exception);
        if (!goOn)
            return result;
        if (!current.rowError.isEmpty()) {
            ++result.failed;
            if (OnRowError)
                OnRowError(current.rowError);
        }
        if (!current.error.isEmpty()) {
            result.stopReason = current.error;
            return result;
        }
        if (current.end)
            return result;
        if (!readAhead)
            fetch(reader, next, maxRows);
        std::swap(current, next);
    }
}

bool ImportRun::flush(const Batch &batch, ImportResult &result)
{
    const qsizetype rows = batch.rows();
    if (rows == 0)
        return true;
    const auto done = [&](bool goOn) {
        if (OnProgress)
            OnProgress(result.imported);
        return goOn;
    };
    const auto stop = [&](const Sent &s) {
        if (s.cancelled)
            result.cancelled = true;
        else
            result.stopReason = s.message;
        return done(false);
    };
    if (CancelRequested && CancelRequested()) {
        result.cancelled = true;
        return done(false);
    }
    if (m_loadData) {
        const Loaded loaded = load(batch, result);
        if (loaded != Loaded::Refused)
            return done(loaded == Loaded::Done);
    }
    const Sent whole = send(m_statement, [&] { build(batch); });
    if (Log)
        Log(rows > 1 ? QString::fromUtf8(m_head) + QStringLiteral("... (%1)").arg(rows)
                     : QString::fromUtf8(m_statement),
            QString::number(whole.affected));
    if (whole.ok) {
        result.imported += qint64(whole.affected);
        if (whole.cancelled)
            result.cancelled = true;
        return done(!whole.cancelled);
    }
    if (whole.cancelled || whole.fatal)
        return stop(whole);
    if (rows == 1) {
        ++result.failed;
        if (OnRowError)
            OnRowError(batch.positions[0] + QStringLiteral(": ") + whole.message);
        return done(true);
    }
    // The statement was undone as a whole: its halves once more, each in
    // turn, halved again where one fails, down to the rows that fail alone.
    // Every row goes in once or fails alone, in file order, as it would
    // row by row, and a bad row costs a few statements, not one per row.
    const auto rowEnd = [&](qsizetype i) {
        return i + 1 < rows ? m_rowStarts[size_t(i) + 1] - 1 : m_statement.size();
    };
    std::vector<std::pair<qsizetype, qsizetype>> ranges{{rows / 2, rows}, {0, rows / 2}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (CancelRequested && CancelRequested()) {
            result.cancelled = true;
            return done(false);
        }
        QByteArray sql = m_head;
        const qsizetype from = m_rowStarts[size_t(first)];
        sql.append(m_statement.constData() + from, rowEnd(last - 1) - from);
        const Sent s = send(sql);
        if (Log)
            Log(last - first > 1 ? QString::fromUtf8(m_head) + QStringLiteral("... (%1)").arg(last - first)
                                 : QString::fromUtf8(sql),
                QString::number(s.affected));
        if (s.ok) {
            result.imported += qint64(s.affected);
            if (s.cancelled) {
                result.cancelled = true;
                return done(false);
            }
            continue;
        }
        if (s.cancelled || s.fatal)
            return stop(s);
        if (last - first > 1) {
            const qsizetype middle = first + (last - first) / 2;
            ranges.emplace_back(middle, last);
            ranges.emplace_back(first, middle);
            continue;
        }
        ++result.failed;
        if (OnRowError)
            OnRowError(batch.positions[first] + QStringLiteral(": ") + s.message);
    }
    return done(true);
}

// A batch's rows through LOAD DATA LOCAL in a transaction of its own, kept
// only when the server took every row without a warning (with LOCAL it
// turns strict-mode errors and duplicate keys into warnings). Otherwise the
// batch is undone and goes the INSERT way, which names each bad row.
ImportRun::Loaded ImportRun::load(const Batch &batch, ImportResult &result)
{
    // Ending the transaction must run even after a Cancel.
    const auto end = [this](const char *sql) {
        ClientApi &api = m_server.Api();
        bool failed = false;
        m_server.Run(
            m_handle, [&] { failed = api.realQuery(m_handle, sql, (unsigned long)std::strlen(sql)) != 0; },
            TMySQLServer::Cancel::No);
        return failed ? QStringLiteral("%1 - %2")
                            .arg(api.errNo(m_handle))
                            .arg(QString::fromUtf8(api.error(m_handle)))
                      : QString();
    };
    const qsizetype rows = batch.rows();
    if (const QString failed = end("START TRANSACTION"); !failed.isEmpty()) {
        m_loadData = false;
        return Loaded::Refused;
    }
    const Sent s = send(m_loadHead, [&] {
        buildRows(batch);
        m_local = {m_rows.constData(), size_t(m_rows.size()), 0};
    });
    m_local = {};
    if (Log)
        Log(QString::fromUtf8(m_loadHead) + QStringLiteral(" (%1)").arg(rows), QString::number(s.affected));
    if (s.ok && s.warnings == 0 && s.affected == quint64(rows)) {
        if (const QString failed = end("COMMIT"); !failed.isEmpty()) {
            result.stopReason = failed;
            return Loaded::Stop;
        }
        result.imported += rows;
        if (s.cancelled) {
            result.cancelled = true;
            return Loaded::Stop;
        }
        return Loaded::Done;
    }
    const QString undone = end("ROLLBACK");
    if (s.cancelled) {
        result.cancelled = true;
        return Loaded::Stop;
    }
    if (s.fatal || !undone.isEmpty()) {
        result.stopReason = s.fatal ? s.message : undone;
        return Loaded::Stop;
    }
    if (!s.ok)
        m_loadData = false; // the server does not take LOAD DATA LOCAL: INSERTs from here on
    return Loaded::Refused;
}

// LOAD DATA's default layout: fields by tabs, rows by line feeds, a
// backslash before a backslash, tab, line feed, CR or NUL of a value, \N
// for NULL.
void ImportRun::buildRows(const Batch &batch)
{
    static constexpr std::array<bool, 256> special = [] {
        std::array<bool, 256> t{};
        t['\\'] = t['\t'] = t['\n'] = t['\r'] = t[0] = true;
        return t;
    }();
    m_rows.truncate(0);
    m_rows.reserve(batch.bytes.size() + batch.bytes.size() / 8 + qsizetype(batch.ends.size()) * 3);
    const size_t columns = m_plan.sourceColumns.size();
    const char *bytes = batch.bytes.constData();
    size_t v = 0;
    qsizetype from = 0;
    for (qsizetype r = 0; r < batch.rows(); ++r) {
        for (size_t c = 0; c < columns; ++c, ++v) {
            if (c)
                m_rows += '\t';
            const qsizetype to = batch.ends[v];
            if (batch.how[v] == Batch::Null) {
                m_rows += "\\N";
            } else {
                qsizetype run = from;
                for (qsizetype i = from; i < to; ++i) {
                    const unsigned char ch = uchar(bytes[i]);
                    if (!special[ch])
                        continue;
                    m_rows.append(bytes + run, i - run);
                    m_rows += '\\';
                    m_rows += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch == 0 ? '0' : '\\';
                    run = i + 1;
                }
                m_rows.append(bytes + run, to - run);
            }
            from = to;
        }
        m_rows += '\n';
    }
}
