#pragma once

#include "access/MySQLRowStore.h"
#include "access/TFieldInfo.h"
#include "access/TMySQLMacros.h"
#include "dataset/TDataSet.h"

#include <QStringList>
#include <functional>
#include <mysql.h>
#include <vector>

class ClientApi;
class TMySQLServer;
// How a record set executes a statement outside its query: with
// expandMacros the text's macros are expanded first; with queue it is
// appended to the statement queue instead of being sent.
// Written as ExecuteSQL(sql, {.expandMacros = true}).
struct ExecuteOptions
{
    bool expandMacros = false;
    bool queue = false;
};

class TMySQLDatasetBase;
class TMySQLBlobStream;

enum TMySQLResultOptions { rtLocal, rtIncremental };

// Called before every statement a record set sends: the record set, the
// statement (may be changed) and Continue (true on entry; false ends the
// operation with a silent abort).
using TMySQLEvent = std::function<void(TMySQLDatasetBase *dataSet, QString &sql, bool &cont)>;
// Called after a statement announced by the statement event has ended:
// whether the server refused it (or it was cancelled or the connection lost).
using TMySQLDoneEvent = std::function<void(TMySQLDatasetBase *dataSet, bool failed)>;

// A record set bound to a TMySQLServer: sends the statements of its SQL
// template (with macros expanded), buffers the rows of the result compactly,
// describes the result's columns as typed fields, writes edited records back
// through the SQLUpdate/SQLInsert/SQLDelete templates, and executes single
// statements for anyone who needs to change something on the server.
//
// Rows are read unbuffered. With rtLocal every row is fetched at open; with
// rtIncremental rows are fetched as navigation needs them, on a handle of the
// record set's own (an unfinished result would be lost on a shared handle).
//
// GUI thread only. Errors are EDatabaseError; EAbort ends silently.
class TMySQLDatasetBase : public TDataSet
{
public:
    TMySQLDatasetBase();
    ~TMySQLDatasetBase() override;

    // --- connection
    TMySQLServer *Server() const { return m_server; }
    void SetServer(TMySQLServer *server);
    const QString &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    bool RawData() const { return m_rawData; }
    void SetRawData(bool value);
    TMySQLResultOptions ResultType() const { return m_resultType; }
    void SetResultType(TMySQLResultOptions value);
    bool ShareConnection() const { return m_shareConnection; }
    void SetShareConnection(bool value);
    bool AllFieldValues() const { return m_allFieldValues; }
    void SetAllFieldValues(bool value) { m_allFieldValues = value; }
    // The client handle in use (null while none is held).
    MYSQL *Handle() const { return m_handle; }

    // How long closing reads the rest of an unfinished result before it asks
    // the server to stop the statement instead. A rest the server sends in
    // that time (a few thousand rows) costs less to read than a KILL; a longer
    // one keeps the server producing rows nobody reads and the user waiting
    // (all of it for a fraction of a second, before the rows already sent
    // are read anyway).
    static constexpr qint64 CloseDrainMs = 2;

    // --- templates and macros
    const QStringList &SQL() const { return m_sql; }
    void SetSQL(const QStringList &lines);
    void SetSQL(const QString &text) { SetSQL(QStringList{text}); }
    const QStringList &SQLUpdate() const { return m_sqlUpdate; }
    void SetSQLUpdate(const QStringList &lines);
    const QStringList &SQLInsert() const { return m_sqlInsert; }
    void SetSQLInsert(const QStringList &lines);
    const QStringList &SQLDelete() const { return m_sqlDelete; }
    void SetSQLDelete(const QStringList &lines);
    const QStringList &SQLBatch() const { return m_sqlBatch; }
    void SetSQLBatch(const QStringList &lines);
    bool MacrosEnabled() const { return m_macrosEnabled; }
    void SetMacrosEnabled(bool value) { m_macrosEnabled = value; }
    // Start marker + "," + end marker ("[,]" for a new instance).
    QString MacroDel() const { return m_macroStart + QLatin1Char(',') + m_macroEnd; }
    void SetMacroDel(const QString &text);
    TMySQLMacros &Macros() { return m_macros; }
    const TMySQLMacros &Macros() const { return m_macros; }
    // Copies the values of the given items into the items of the same names.
    void SetMacros(const TMySQLMacros &macros) { m_macros.AssignValues(macros); }
    const QString &TableName() const { return m_tableName; }
    void SetTableName(const QString &name) { m_tableName = name; }
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &names) { m_fieldName = names; }

    // Empties Macros and collects the macro names of the five templates.
    void RebuildMacros();
    // Raises EDatabaseError when no item has that name.
    TMySQLMacro &MacroByName(const QString &name) { return m_macros.MacroByName(name); }
    // Every item's value becomes empty.
    void ClearMacros() { m_macros.ClearValues(); }
    // The text with every macro reference replaced and, for a SELECT, the
    // filter/master condition inserted (in the second pass, which a first
    // pass with a non-empty condition runs by itself).
    QString ExpandSQL(const QString &text, bool firstPass = true);
    QString ExpandMacro(const QString &name);
    // The filter and master-detail condition.
    QString ConditionText();
    // The select list of $FIELDS: "*" unless the record set has persistent fields.
    QString FieldListText() const;

    // --- editing
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool value);
    // Statements waiting to be sent (CachedUpdates).
    const QStringList &UpdateQueue() const { return m_queue; }
    bool CanModify() const override { return !m_readOnly; }
    std::unique_ptr<TBlobStream> CreateBlobStream(TField *field, TBlobStreamMode mode) override;

    // --- statements outside the query
    // Executes one statement that returns no rows (a result is read and
    // dropped). A text of at most 2 characters is not sent: false then, true
    // when the statement was sent or queued; failures raise.
    bool ExecuteSQL(const QString &text, ExecuteOptions options = {});
    // Splits the text into statements and executes each; false when there is none.
    bool ExecuteSQLList(const QStringList &lines, ExecuteOptions options = {});
    // Of the last statement sent: the affected-row count (decimal text, "-1"
    // for a SELECT read unbuffered), and for ExecuteSQL the text and the
    // insert id (decimal text; "0" below server version 3.21.12).
    const QString &AffectedRows() const { return m_affectedRows; }
    const QString &LastSQL() const { return m_lastSQL; }
    const QString &InsertId() const { return m_insertId; }

    // --- result description
    int FieldInfoCount() const { return int(m_infos.size()); }
    const TFieldInfo &FieldInfo(int column) const { return m_infos[size_t(column)]; }
    // Index of the descriptor keyed name (without regard to case), -1 when none.
    int FieldInfoIndex(const QString &key) const;
    // Source tables of the result, sorted, without repeats.
    const QStringList &TableNames() const { return m_tables; }
    // The column names of the primary key, unique key and multiple key
    // columns, in column order; a name may hold "," or ";" and a join may
    // name a column twice.
    QStringList PrimaryKeyNames() const { return namesOf(m_primaryKeys); }
    QStringList UniqueKeyNames() const { return namesOf(m_uniqueKeys); }
    QStringList MultipleKeyNames() const { return namesOf(m_multipleKeys); }
    // The database the result's columns come from when they all name the
    // same one, else empty. Posting and deleting work in it (falling back
    // to DatabaseName), so a query that changed the database still writes
    // back to the table it read.
    const QString &ResultDatabase() const { return m_resultDatabase; }
    // Whether a field's column belongs to a multiple-key index.
    bool IsIndexField(const TField *field) const;
    // Row results of the last statement besides the one the record set
    // holds (a CALL of a procedure with several SELECTs): read whole at
    // open, the record set holds the last one; read incrementally, the
    // first. The others were read and dropped.
    int MoreResultSets() const { return m_moreResultSets; }
    // The result still has rows to fetch.
    bool RowsPending() const { return m_result != nullptr && !m_noMoreRows; }
    // The result ended early, by a lost connection or a cancel: the rows
    // read are kept, but they are not the whole result.
    bool ResultCut() const { return m_resultCut; }

    // --- filter and master link: setting them refreshes an open record set
    void SetFilter(const QString &text) override;
    void SetFiltered(bool value) override;
    void SetMasterFields(const QString &text) override;

    TMySQLEvent OnExecSQL;
    TMySQLDoneEvent OnSQLDone;

    // Column store of the buffered rows (read-only access for measurements).
    const MySQLRowStore &Rows() const { return m_store; }

protected:
    // The handle this record set works on: the server's shared handle with
    // ShareConnection, otherwise a new one of its own.
    virtual void OpenConnection();
    virtual void CloseConnection();

    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void InternalInitFieldDefs() override;
    qint64 InternalRowCount() const override { return m_store.count(); }
    bool InternalRowsPending() const override { return RowsPending(); }
    void InternalFetchRows(qint64 wanted) override;
    FieldData GetFieldData(qint64 row, int column) const override;
    void InternalInitRecord() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    bool InternalSetFieldValue(TField &field, const QVariant &value) override;
    std::unique_ptr<TField> CreateFieldFor(const TFieldDef &def) override;
    // Values are kept in the server's text (bytes for binary columns): the
    // typed value is derived from it where the typed form can hold it (a TIME
    // beyond 24 h, a zero date or microseconds read as the server's text),
    // the text of a value is the stored text itself, and only NULL is null.
    QVariant ValueFromData(const TField &field, const FieldData &data) const override;
    QString TextFromData(const TField &field, const FieldData &data) const override;
    bool IsDataNull(const TField &field, const FieldData &data) const override;
    // Input checked against the column and written in the server's form;
    // input the column cannot take raises EConvertError naming the value.
    StoredValue DataFromValue(const TField &field, const QVariant &value) const override;
    void MasterChanged() override;
    void MasterDisabled() override;
    void MasterFieldsChanged() override;

private:
    friend class TMySQLBlobStream;
    enum class SendResult { NotSent, Queued, Sent };
    enum class RowCheck { None, Update, Delete };

    ClientApi &api() const;
    void checkConnection();
    void selectDatabase();
    void executeQuery();
    void reexecuteQuery();
    void buildDescriptors();
    void buildFieldDefs();
    // Fetches of at most this many rows read what has arrived on the GUI
    // thread before handing the rest to the runner.
    static constexpr qint64 InlineFetchRows = 256;
    void fetchRows(qint64 wanted);
    void fetchAll();
    void finishResult(bool cancelRequested = false);
    bool takeNextResult();
    void drainResult(MYSQL_RES *result);
    // Where each name of m_tables comes from, as the result reports it: the
    // database and the table's own name behind an alias. Empty for derived
    // tables, whose columns have no definition to read.
    struct SourceTable
    {
        QString database, table;
    };
    void readFieldValues();
    void readExpressionDefaults(const SourceTable &source, const QList<int> &columns);
    bool readRows(const QByteArray &statement,
                  const std::function<void(MYSQL_ROW, const unsigned long *)> &take);
    void discardOwnResult();
    // Sends one statement on the handle through the runner: cuts a trailing
    // ";" for servers before 3.22, drains whatever result the handle still
    // carries, raises "%d - %s" on failure (EStatementCancelled when the user
    // cancelled it). With Open, returns the unbuffered result (null for a
    // statement without rows); with Leave the caller reads it.
    enum class ReadResult { Open, Leave };
    // cancelRequested tells (with Leave) whether a cancel came meanwhile.
    MYSQL_RES *sendStatement(QString sql, ReadResult read, bool *cancelRequested = nullptr);
    void freeRecords();
    void flushQueue();
    void templateChanged(bool isQuery);
    void refreshIfActive();
    bool fireExecSQL(QString &text);
    SendResult send(QString text, ExecuteOptions options, RowCheck check);
    bool executeTemplate(const QStringList &lines, RowCheck check);
    void checkRowFound(RowCheck check);
    void connectChanged(int change);
    QString escape(const QString &text);
    QString masterValueFor(const QString &key) const;

    // Values for the macros: the current buffer (edit buffer or current row)
    // and the old values.
    bool hasCurrentBuffer() const;
    StoredValue currentValue(int column);
    StoredValue oldOrCurrentValue(int column);
    // The SQL literal of a stored value: NULL, a hex literal for bytes (''
    // when empty), else the escaped text in quotes.
    QString valueLiteral(const TField &field, const StoredValue &value);
    const TFieldInfo *infoOf(const TField &field) const;
    QString conditionItem(int column, const TField &field, const StoredValue &value);
    // The writable columns that are (or are not) modified, as "name=value"
    // items, names or values, comma-separated.
    enum class FieldChoice { Modified, Unmodified };
    enum class FieldText { NamesAndValues, Names, Values };
    QString fieldValuesText(FieldChoice choice, FieldText form);
    QString conditionOverColumns(const std::vector<int> &columns);
    QString conditionOverNames(const QString &names);
    std::vector<int> allColumns() const;
    // The columns of the table that TableName names, when the result has
    // any; otherwise the columns as given (a join updates one table).
    std::vector<int> ofTargetTable(const std::vector<int> &columns) const;
    QStringList namesOf(const std::vector<int> &columns) const;
    TField *fieldOfColumn(int column) const;
    // Selects the database on the handle for the statements that follow,
    // unless it is current already; see DatabaseScope in TMySQLDatasetSQL.cpp.
    void useDatabase(const QString &name);
    QString templateDatabase() const;
    friend class DatabaseScope;
    bool isKeyName(const QString &name) const;
    bool nonKeyChanged() const;
    void markAllModified();
    void addRecord();
    int columnOfField(const TField &field) const;

    TMySQLServer *m_server = nullptr;
    QString m_databaseName;
    bool m_rawData = false;
    TMySQLResultOptions m_resultType = rtLocal;
    bool m_shareConnection = true;
    bool m_allFieldValues = true;
    bool m_macrosEnabled = true;
    bool m_readOnly = false;
    bool m_cachedUpdates = false;

    QStringList m_sql, m_sqlUpdate, m_sqlInsert, m_sqlDelete, m_sqlBatch;
    QString m_macroStart = QStringLiteral("[");
    QString m_macroEnd = QStringLiteral("]");
    TMySQLMacros m_macros;
    QString m_tableName;
    QString m_fieldName;

    MYSQL *m_handle = nullptr;
    MYSQL_RES *m_result = nullptr;
    bool m_noMoreRows = true;
    bool m_resultCut = false;
    bool m_recordsExist = false;
    MySQLRowStore m_store;
    std::vector<TFieldInfo> m_infos;
    QStringList m_tables;
    std::vector<std::pair<QString, SourceTable>> m_sources; // by name of m_tables
    // Key columns by column number.
    std::vector<int> m_primaryKeys, m_uniqueKeys, m_multipleKeys;
    QString m_resultDatabase;
    int m_databaseScopes = 0; // nesting of DatabaseScope
    QStringList m_queue;
    std::vector<RowCheck> m_queueChecks; // beside m_queue: the check of each statement
    QString m_affectedRows = QStringLiteral("0");
    QString m_lastSQL;
    QString m_insertId = QStringLiteral("0");
    bool m_insertDefaults = false;     // the INSERT being expanded has no value given
    bool m_allColumnCondition = false; // the last expansion built a condition over every column
    bool m_readingWhole = false;       // fetchAll is reading the query's result to its end
    int m_moreResultSets = 0;
    bool m_inRowTemplate = false; // expanding UPDATE/INSERT/DELETE: $TABLENAME names the database
};

// One operation of a record set (a query with its statements, a template, a
// statement list): its first statement runs in the given database, selected
// on the handle unless it is current already; the statements after it run
// where those before left them, so a USE inside a script holds for the rest
// of that script. Nested scopes select nothing; an empty name selects
// nothing.
class DatabaseScope
{
public:
    DatabaseScope(TMySQLDatasetBase &dataSet, const QString &database);
    ~DatabaseScope() { --m_dataSet.m_databaseScopes; }
    DatabaseScope(const DatabaseScope &) = delete;
    DatabaseScope &operator=(const DatabaseScope &) = delete;

private:
    TMySQLDatasetBase &m_dataSet;
};
