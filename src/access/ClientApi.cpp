/*
 * Connects the abstract ClientApi to libmariadb. RealClientApi implements the pure virtual calls,
 * mostly by forwarding to the matching C function, while the base class's non-pure methods call
 * the library directly, so a fake that overrides only the pure ones inherits them. Four free
 * callbacks serve LOAD DATA LOCAL from one caller-owned LocalData buffer, whatever file the server
 * names; allowLocalData registers them with that buffer. realClientApi hands out a single static
 * instance for the whole process.
 */
#include "access/ClientApi.h"

#include "access/ConnectSettings.h"

#include <errmsg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The library keeps *ptr, the LocalData given to allowLocalData, and passes it to later read
// calls. A null data pointer returns nonzero, which fails the request.
int localInit(void **ptr, const char *, void *userdata)
{
    auto *source = static_cast<ClientApi::LocalData *>(userdata);
    *ptr = source;
    if (!source->data)
        return 1;
    // Each request starts from the first byte, so a second LOAD DATA LOCAL on the same handle
    // sends the whole buffer again.
    source->pos = 0;
    return 0;
}

int localRead(void *ptr, char *buf, unsigned int length)
{
    auto *source = static_cast<ClientApi::LocalData *>(ptr);
    // Copies at most the bytes left. With size 10, pos 8 and length 4096 it copies 2; once pos
    // equals size it returns 0, which ends the transfer.
    const size_t n = std::min<size_t>(length, source->size - source->pos);
    std::memcpy(buf, source->data + source->pos, n);
    source->pos += n;
    return int(n);
}

// Nothing to release, because the buffer is the caller's and must outlive every request on the
// handle.
void localEnd(void *) {}

int localError(void *, char *message, unsigned int length)
{
    // snprintf cuts the message to length, terminator included.
    std::snprintf(message, length, "No data to send for LOAD DATA LOCAL");
    return CR_UNKNOWN_ERROR;
}

class RealClientApi final : public ClientApi
{
public:
    MYSQL *init() override { return mysql_init(nullptr); }
    void prepare(MYSQL *h) override
    {
        // utf8mb4 makes the names and messages the library hands out arrive as UTF-8, which is
        // what clientText decodes.
        mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // A hostile server could otherwise ask for any local file.
        unsigned int off = 0;
        mysql_options(h, MYSQL_OPT_LOCAL_INFILE, &off);
    }
    MYSQL *realConnect(MYSQL *h, const char *host, const char *user, const char *password, const char *db,
                       unsigned int port, const char *socket, unsigned long flags) override
    {
        return mysql_real_connect(h, host, user, password, db, port, socket, flags);
    }
    void setReconnect(MYSQL *h) override
    {
        my_bool on = 1;
        mysql_options(h, MYSQL_OPT_RECONNECT, &on);
    }
    const char *hostInfo(MYSQL *h) override { return mysql_get_host_info(h); }
    const char *serverInfo(MYSQL *h) override { return mysql_get_server_info(h); }
    unsigned int protoInfo(MYSQL *h) override { return mysql_get_proto_info(h); }
    const char *clientInfo() override { return mysql_get_client_info(); }
    int selectDb(MYSQL *h, const char *db) override { return mysql_select_db(h, db); }
    int refresh(MYSQL *h, unsigned int options) override { return mysql_refresh(h, options); }
    int realQuery(MYSQL *h, const char *q, unsigned long n) override { return mysql_real_query(h, q, n); }
    // Only the real library supports sendQuery and readQueryResult in place of realQuery.
    bool splitsQueries() const override { return true; }
    MYSQL_RES *useResult(MYSQL *h) override { return mysql_use_result(h); }
    MYSQL_FIELD *fetchField(MYSQL_RES *r) override { return mysql_fetch_field(r); }
    MYSQL_ROW fetchRow(MYSQL_RES *r) override { return mysql_fetch_row(r); }
    unsigned long *fetchLengths(MYSQL_RES *r) override { return mysql_fetch_lengths(r); }
    unsigned int numFields(MYSQL_RES *r) override { return mysql_num_fields(r); }
    void freeResult(MYSQL_RES *r) override { mysql_free_result(r); }
    my_ulonglong affectedRows(MYSQL *h) override { return mysql_affected_rows(h); }
    my_ulonglong insertId(MYSQL *h) override { return mysql_insert_id(h); }
    const char *info(MYSQL *h) override { return mysql_info(h); }
    unsigned int errNo(MYSQL *h) override { return mysql_errno(h); }
    const char *error(MYSQL *h) override { return mysql_error(h); }
    unsigned long realEscapeString(MYSQL *h, char *to, const char *from, unsigned long n) override
    {
        return mysql_real_escape_string(h, to, from, n);
    }
    void close(MYSQL *h) override { mysql_close(h); }
    // Turns local infile back on for this handle alone, after prepare switched it off, and routes
    // every read to source instead of a file.
    bool allowLocalData(MYSQL *h, LocalData *source) override
    {
        unsigned int on = 1;
        mysql_options(h, MYSQL_OPT_LOCAL_INFILE, &on);
        mysql_set_local_infile_handler(h, localInit, localRead, localEnd, localError, source);
        return true;
    }
    unsigned int warningCount(MYSQL *h) override { return mysql_warning_count(h); }
};

} // namespace

void ClientApi::setTimeouts(MYSQL *h, unsigned int connectSeconds, unsigned int readSeconds,
                            unsigned int writeSeconds)
{
    // A zero is skipped, so the library keeps its own default for that bound.
    if (connectSeconds)
        mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds);
    if (readSeconds)
        mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &readSeconds);
    if (writeSeconds)
        mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &writeSeconds);
}

bool ClientApi::allowLocalData(MYSQL *, LocalData *)
{
    return false;
}

unsigned int ClientApi::warningCount(MYSQL *)
{
    return 0;
}

int ClientApi::ping(MYSQL *h)
{
    return mysql_ping(h);
}

bool ClientApi::moreResults(MYSQL *h)
{
    return mysql_more_results(h);
}

int ClientApi::nextResult(MYSQL *h)
{
    return mysql_next_result(h);
}

int ClientApi::discardMoreResults(MYSQL *h)
{
    int withRows = 0;
    while (moreResults(h)) {
        // Nonzero means an error, or that no result follows, and stops the loop.
        if (nextResult(h) != 0)
            break;
        // Example: a CALL with two SELECTs, with the caller having read the first. The second
        // SELECT gives rows, is drained and counted; the final status gives null and is not
        // counted, so the method returns 1. Rows are read to the end because mysql_use_result
        // leaves them pending on the connection.
        if (MYSQL_RES *r = useResult(h)) {
            ++withRows;
            while (fetchRow(r)) {
            }
            freeResult(r);
        }
        // A null result can also mean reading it failed; errNo tells the two apart.
        if (errNo(h) != 0)
            break;
    }
    return withRows;
}

unsigned long ClientApi::threadId(MYSQL *h)
{
    return mysql_thread_id(h);
}

int ClientApi::socketOf(MYSQL *h)
{
    return int(mysql_get_socket(h));
}

bool ClientApi::splitsQueries() const
{
    return false;
}

int ClientApi::sendQuery(MYSQL *h, const char *q, unsigned long n)
{
    return mysql_send_query(h, q, n);
}

int ClientApi::readQueryResult(MYSQL *h)
{
    return mysql_read_query_result(h);
}

void ClientApi::setTls(MYSQL *h, const TlsSettings &tls)
{
    // An empty path becomes null, so the library gets no file for that item.
    auto fileOrNull = [](const QByteArray &path) { return path.isEmpty() ? nullptr : path.constData(); };
    const bool verify = tls.mode == TlsMode::VerifyCa || tls.mode == TlsMode::VerifyIdentity;
    // Without a CA file of its own a verifying connection trusts the
    // system's CAs (a server with a certificate from a public CA).
    const char *caPath = verify && tls.caFile.isEmpty() ? "/etc/ssl/certs" : nullptr;
    // The library checks the chain whenever it has CAs; without them it
    // takes any certificate, which is what Preferred and Required mean.
    const char *caFile = verify ? fileOrNull(tls.caFile) : nullptr;
    // The last argument is the cipher list; null leaves it to the library.
    mysql_ssl_set(h, fileOrNull(tls.keyFile), fileOrNull(tls.certFile), caFile, caPath, nullptr);
    // Setting either option to false would switch TLS off again. Enforcing
    // alone does not make the library refuse a server without TLS; verifying
    // the host name or a pinned certificate (pinCertificate) does, before
    // the login goes out.
    my_bool on = 1;
    // Traced by mode: Preferred sets only files, Required adds enforce, VerifyCa adds the CA file
    // or the system directory, VerifyIdentity also checks the host name.
    if (tls.mode != TlsMode::Preferred)
        mysql_options(h, MYSQL_OPT_SSL_ENFORCE, &on);
    if (tls.mode == TlsMode::VerifyIdentity)
        mysql_options(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
}

void ClientApi::pinCertificate(MYSQL *h, const QByteArray &sha1Hex)
{
    // constData is NUL-terminated, as the C option expects.
    mysql_options(h, MARIADB_OPT_TLS_PEER_FP, sha1Hex.constData());
}

const char *ClientApi::sslCipher(MYSQL *h)
{
    return mysql_get_ssl_cipher(h);
}

ClientApi &realClientApi()
{
    // Built on first use, with initialization that C++ guarantees thread-safe, and shared by every
    // caller; the class holds no state.
    static RealClientApi api;
    return api;
}
