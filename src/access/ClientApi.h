#pragma once

#include <QByteArray>
#include <mysql.h>

struct TlsSettings;

// The one narrow seam between the access layer and the MySQL C client library.
// The real implementation forwards each call to libmariadb; tests install a
// scripted fake only to play old-server behaviour (versions, error numbers,
// insert ids) that the real server here cannot show.
class ClientApi
{
public:
    virtual ~ClientApi() = default;

    virtual MYSQL *init() = 0;
    // Applies the connection options that every handle gets before connecting:
    // utf8mb4 character set, LOAD DATA LOCAL INFILE off (allowLocalData
    // turns it on for one handle, with bytes of the program's own).
    virtual void prepare(MYSQL *handle) = 0;
    virtual MYSQL *realConnect(MYSQL *handle, const char *host, const char *user, const char *password,
                               const char *db, unsigned int port, const char *socket,
                               unsigned long flags) = 0;
    // Makes the library reconnect a dropped handle by itself.
    virtual void setReconnect(MYSQL *handle) = 0;
    virtual const char *hostInfo(MYSQL *handle) = 0;
    virtual const char *serverInfo(MYSQL *handle) = 0;
    virtual unsigned int protoInfo(MYSQL *handle) = 0;
    virtual const char *clientInfo() = 0;
    virtual int selectDb(MYSQL *handle, const char *db) = 0;
    virtual int refresh(MYSQL *handle, unsigned int options) = 0;
    virtual int realQuery(MYSQL *handle, const char *query, unsigned long length) = 0;
    virtual MYSQL_RES *useResult(MYSQL *handle) = 0;
    virtual MYSQL_FIELD *fetchField(MYSQL_RES *result) = 0;
    virtual MYSQL_ROW fetchRow(MYSQL_RES *result) = 0;
    virtual unsigned long *fetchLengths(MYSQL_RES *result) = 0;
    virtual unsigned int numFields(MYSQL_RES *result) = 0;
    virtual void freeResult(MYSQL_RES *result) = 0;
    virtual my_ulonglong affectedRows(MYSQL *handle) = 0;
    virtual my_ulonglong insertId(MYSQL *handle) = 0;
    // mysql_info: "Rows matched: N  Changed: N  Warnings: N" after an UPDATE.
    virtual const char *info(MYSQL *handle) = 0;
    virtual unsigned int errNo(MYSQL *handle) = 0;
    virtual const char *error(MYSQL *handle) = 0;
    virtual unsigned long realEscapeString(MYSQL *handle, char *to, const char *from,
                                           unsigned long length) = 0;
    virtual void close(MYSQL *handle) = 0;

    // Bounds, in seconds, for connecting (also the wait for the server's
    // greeting) and for each network read and write; 0 leaves the library's
    // default (no bound). Forwarding fakes need not override these.
    virtual void setTimeouts(MYSQL *handle, unsigned int connectSeconds, unsigned int readSeconds,
                             unsigned int writeSeconds);
    // Checks the connection; a handle set to reconnect connects again when
    // its connection was lost. 0 when it answers.
    virtual int ping(MYSQL *handle);
    // The server's id of the connection, the target of KILL QUERY.
    virtual unsigned long threadId(MYSQL *handle);
    // The connection's socket (-1 when none), to see whether bytes wait.
    virtual int socketOf(MYSQL *handle);
    // realQuery in two halves: sendQuery hands the statement to the server,
    // readQueryResult waits for its answer (0 on success, as realQuery).
    // splitsQueries says whether they may be used instead of realQuery; a
    // fake that plays statements through realQuery keeps the default, no.
    virtual bool splitsQueries() const;
    virtual int sendQuery(MYSQL *handle, const char *query, unsigned long length);
    virtual int readQueryResult(MYSQL *handle);
    // Sets the TLS options of a handle before connecting (mode not Off).
    virtual void setTls(MYSQL *handle, const TlsSettings &tls);
    // Before connecting (TLS set): the connection takes only a server whose
    // certificate has this SHA-1 fingerprint (40 hex digits), and refuses,
    // before it sends the login, a server that offers no TLS.
    virtual void pinCertificate(MYSQL *handle, const QByteArray &sha1Hex);
    // The cipher of an encrypted connection; null or empty when not encrypted.
    virtual const char *sslCipher(MYSQL *handle);

    // The bytes LOAD DATA LOCAL reads on a handle that allows it: whatever
    // file name the server asks for, it gets these and nothing else (no
    // bytes set: the request fails), so no local file is ever read.
    struct LocalData
    {
        const char *data = nullptr;
        size_t size = 0;
        size_t pos = 0;
    };
    // Before connecting: lets LOAD DATA LOCAL on this handle read source.
    // False where it cannot (the default, for fakes).
    virtual bool allowLocalData(MYSQL *handle, LocalData *source);
    // Warnings of the handle's last statement.
    virtual unsigned int warningCount(MYSQL *handle);
    // A statement may give more than one result (a CALL gives one per row
    // result of the procedure and a status at the end): whether another one
    // follows the one just read, and stepping to it (0, -1 when there is
    // none, above 0 on an error, which errNo tells).
    virtual bool moreResults(MYSQL *handle);
    virtual int nextResult(MYSQL *handle);

    // Reads and drops every result still to come of the handle's last
    // statement, so the next statement finds the handle ready. The rows of
    // the result already read must be read and freed before. Returns how
    // many of those results held rows; an error of one of them stops there
    // (errNo tells).
    int discardMoreResults(MYSQL *handle);
};

// The process-wide real implementation (forwards to libmariadb).
ClientApi &realClientApi();
