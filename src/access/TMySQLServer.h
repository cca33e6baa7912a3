#pragma once

#include "access/ClientApi.h"
#include "access/SshTunnel.h"
#include "access/StatementRunner.h"
#include "dataset/DatabaseError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum class TMySQLServerOption {
    coCompress,
    coFoundRows,
    coIgnoreSpace,
    coInteractive,
    coNoSchema,
    coODBC,
    coSSL
};

// A set of TMySQLServerOption, as bits 1 << option.
class TMySQLServerOptions
{
public:
    TMySQLServerOptions() = default;
    TMySQLServerOptions(std::initializer_list<TMySQLServerOption> l)
    {
        for (auto o : l)
            include(o);
    }
    bool contains(TMySQLServerOption o) const { return m_bits & bit(o); }
    void include(TMySQLServerOption o) { m_bits |= bit(o); }
    void exclude(TMySQLServerOption o) { m_bits &= ~bit(o); }
    bool operator==(const TMySQLServerOptions &) const = default;
    // The client flags the set adds to the connect call.
    unsigned long clientFlags() const;

private:
    static unsigned bit(TMySQLServerOption o) { return 1u << unsigned(o); }
    unsigned m_bits = 0;
};

// What a registered client (a record set) is told about its connection.
enum class ConnectChange { Connected, Disconnecting, ServerDestroyed };

// One server connection: the settings, one shared client handle, the version,
// the listing queries, name quoting and value escaping. Properties follow the
// convention Name() / SetName(value); events are public callbacks.
// GUI thread only; the blocking client calls run through the statement
// runner (StatementRunner.h).
class TMySQLServer
{
public:
    TMySQLServer();
    ~TMySQLServer();
    TMySQLServer(const TMySQLServer &) = delete;
    TMySQLServer &operator=(const TMySQLServer &) = delete;

    // The client library seam; defaults to the real library. Tests may install
    // a fake before connecting (not owned; must outlive the component).
    void SetClientApi(ClientApi *api) { m_api = api ? api : &realClientApi(); }
    ClientApi &Api() const { return *m_api; }

    // --- published properties
    bool Connected() const { return m_handle != nullptr; }
    void SetConnected(bool value);
    const QString &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    const QString &Host() const { return m_host; }
    void SetHost(const QString &v);
    quint16 Port() const { return m_port; }
    void SetPort(quint16 v);
    quint32 IdleTimer() const { return m_idleTimer; }
    void SetIdleTimer(quint32 v);
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool v) { m_loginPrompt = v; }
    const QString &UserName() const { return m_userName; }
    void SetUserName(const QString &v);
    const QString &Password() const { return m_password; }
    void SetPassword(const QString &v);
    const QStringList &Params() const { return m_params; }
    void SetParams(const QStringList &v);
    const QStringList &ReservedWords() const { return m_reservedWords; }
    void SetReservedWords(const QStringList &v) { m_reservedWords = v; }
    bool Compression() const { return m_options.contains(TMySQLServerOption::coCompress); }
    void SetCompression(bool v);
    TMySQLServerOptions Options() const { return m_options; }
    void SetOptions(TMySQLServerOptions v);

    // TLS of the connection (and of every further handle it opens).
    const TlsSettings &Tls() const { return m_tls; }
    void SetTls(const TlsSettings &v);
    // An SSH tunnel the connection goes through: opened on connect (Host and
    // Port are then seen from the SSH server), closed on disconnect.
    const SshSettings &Ssh() const { return m_ssh; }
    void SetSsh(const SshSettings &v);
    // Asked on the GUI thread when the SSH server's host key is not in the
    // known-hosts file yet; without it such a key is refused.
    SshTunnel::HostKeyQuestion OnUnknownHostKey;
    // The TLS cipher of the open connection; empty when it is not encrypted.
    const QString &SslCipher() const { return m_sslCipher; }

    const QString &ServerVersion() const { return m_serverVersion; }
    // The server's product and version for people, e.g. "MariaDB 10.11.19"
    // or "MySQL 8.0.36"; empty while not connected.
    QString ProductVersion() const;
    const QString &ClientVersion() const { return m_clientVersion; }
    const QString &Protocol() const { return m_protocol; }
    const QString &Info() const { return m_info; }
    quint16 Major() const { return m_major; }
    quint16 Minor() const { return m_minor; }
    quint16 Build() const { return m_build; }
    quint32 IntVer() const { return m_intVer; }
    // The server's reason when the last connect failed ("number - text"; the
    // error of Open keeps its fixed text); empty after a successful connect.
    const QString &LastConnectError() const { return m_lastConnectError; }

    // Bounds in seconds for connecting (up to the server's greeting) and for
    // each network read and write of a handle, taken when a handle is
    // opened; 0 means no bound. A statement that runs longer than the read
    // timeout ends with the library's lost-connection error.
    static constexpr unsigned DefaultConnectTimeout = 10;
    static constexpr unsigned DefaultReadTimeout = 3600;
    static constexpr unsigned DefaultWriteTimeout = 60;
    unsigned ConnectTimeout() const { return m_connectTimeout; }
    void SetConnectTimeout(unsigned seconds) { m_connectTimeout = seconds; }
    unsigned ReadTimeout() const { return m_readTimeout; }
    void SetReadTimeout(unsigned seconds) { m_readTimeout = seconds; }
    unsigned WriteTimeout() const { return m_writeTimeout; }
    void SetWriteTimeout(unsigned seconds) { m_writeTimeout = seconds; }

    // Makes this component a further connection of main: every setting of
    // main's (client library seam, host, port, login, client options such as
    // compression, TLS, SSH tunnel, timeouts, the host-key question) is
    // taken, and the SSH tunnel main has open is shared rather than a second
    // one opened (one of its own is opened when main's is closed). Disconnects
    // first when anything changes; returns whether anything did.
    bool TakeConnectionSettings(const TMySQLServer &main);

    // --- events
    std::function<void(TMySQLServer &)> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    std::function<void(TMySQLServer &)> OnIdleTimer; // kept, never raised
    // Replaces the login dialog: receives a copy of Params, which replaces Params afterwards.
    std::function<void(TMySQLServer &, QStringList &loginParams)> OnLogin;

    // --- operations
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    void EnsureConnected();
    MYSQL *Handle() const { return m_handle; }
    bool SelectDatabase(MYSQL *handle, const QString &name);
    void CreateDatabase(const QString &name);
    void DropDatabase(const QString &name);
    void ReloadGrants();
    // Stops the statement running on another connection of this server (by
    // the client library's thread id), sent on the shared handle; servers
    // before 5.0 know no KILL QUERY and are not asked.
    void KillQuery(unsigned long threadId);
    void GetDatabaseNames(QStringList &list);
    void GetTableNames(const QString &databaseName, QStringList &list);
    void GetFieldNames(const QString &databaseName, const QString &tableName, QStringList &list);
    // Escapes a value for a literal on the shared handle (connecting first);
    // the result goes between single quotes.
    QString EscapeString(const QString &text);
    // Escapes on a given handle (the one the statement is sent on).
    QString EscapeString(MYSQL *handle, const QString &text);
    // A name as it goes into SQL (see QuoteName); unchanged up to server 3.23.5.
    QString QuoteIdentifier(const QString &name) const;
    // A further handle with the settings of this connection (Settings), made
    // by the one connection factory (ConnectionFactory.h); beforeConnect sets
    // options of the handle's own (after the usual ones).
    MYSQL *NewConnection(const std::function<void(MYSQL *)> &beforeConnect = {});
    void FreeConnection(MYSQL *&handle);
    [[noreturn]] void RaiseServerError(MYSQL *handle, const QString &message, quint32 version) const;
    [[noreturn]] void RaiseServerError(MYSQL *handle) const { RaiseServerError(handle, {}, m_intVer); }

    // The largest statement the server accepts (its max_allowed_packet, read
    // at connect); 0 when unknown. CheckStatementSize raises, naming the
    // limit, for a statement of that many bytes that the server would refuse
    // (it drops the connection for a packet larger than the limit).
    quint64 MaxAllowedPacket() const { return m_maxAllowedPacket; }
    void CheckStatementSize(qsizetype statementBytes) const;

    // The database current on each handle, as far as this component knows:
    // set by SelectDatabase, forgotten when a statement that may change it
    // is sent (StatementSent) or the handle is closed. EnsureDatabase selects
    // the name unless it is known to be current, so a record set sharing the
    // handle with one of another database never works in the wrong one. An
    // empty name selects nothing.
    void EnsureDatabase(MYSQL *handle, const QString &name);
    // To be told of every statement sent on a handle outside SelectDatabase.
    void StatementSent(MYSQL *handle, const QByteArray &statement);

    // Runs the blocking client calls on handle through the statement runner
    // (the GUI keeps painting; the working window offers Cancel when
    // cancellable). Returns whether a cancel was requested meanwhile. When
    // the server does not answer the cancel, the handle's connection is shut
    // down (the call ends at once), the user is told, and the handle connects
    // again at its next Run.
    enum class Cancel { No, Yes };
    bool Run(MYSQL *handle, const std::function<void()> &blocking, Cancel cancel = Cancel::Yes);
    // The error of a failed call on handle: EStatementCancelled when a cancel
    // was requested and the server reports the interruption, otherwise as
    // RaiseServerError.
    [[noreturn]] void RaiseStatementError(MYSQL *handle, bool cancelRequested) const;
    // The settings a further handle is opened with.
    ConnectSettings Settings() const;

    // Client registration: a record set registers a callback told about
    // connection changes; it unregisters when its Server changes or it dies.
    void RegisterClient(const void *client, std::function<void(ConnectChange)> callback);
    void UnregisterClient(const void *client);

    // A handle carries at most one unfinished result. Whoever leaves a result
    // unfinished on a handle registers how to discard it; before anything is
    // sent on a handle, DiscardUnfinished(handle) drains and frees it.
    void SetUnfinished(MYSQL *handle, const void *owner, std::function<void()> discard);
    void ClearUnfinished(MYSQL *handle, const void *owner);
    void DiscardUnfinished(MYSQL *handle);

    // The version parse of the connect sequence, public for testing.
    struct Version
    {
        quint16 major = 3, minor = 21, build = 0;
        quint32 intVer = 32100;
    };
    static Version ParseVersion(const QString &serverVersion);

private:
    void connect();
    void disconnect();
    void resetVersion();
    bool login();
    void notifyClients(ConnectChange change);
    void runListing(const QByteArray &statement, QStringList &list);
    // The shared handle, connecting first; raises when there is still none
    // (a declined login) instead of handing the library a null handle.
    MYSQL *liveHandle();
    void readMaxAllowedPacket();
    void openTunnel();
    void forgetDatabase(MYSQL *handle);
    // Everything known about a handle that is being closed.
    void forgetHandle(MYSQL *handle);
    // A handle whose connection a cancel shut down connects again here.
    void reopenIfCut(MYSQL *handle);
    void runSimple(const QByteArray &sql);

    ClientApi *m_api;
    MYSQL *m_handle = nullptr;
    QString m_databaseName;
    QString m_host = QStringLiteral("localhost");
    quint16 m_port = 3306;
    quint32 m_idleTimer = 30;
    bool m_loginPrompt = false;
    QString m_userName = QStringLiteral("root");
    QString m_password;
    QStringList m_params;
    QStringList m_reservedWords;
    TMySQLServerOptions m_options{TMySQLServerOption::coInteractive};
    QString m_serverVersion, m_clientVersion, m_protocol, m_info;
    quint16 m_major = 3, m_minor = 21, m_build = 0;
    quint32 m_intVer = 32100;
    quint64 m_maxAllowedPacket = 0;
    QString m_lastConnectError;
    TlsSettings m_tls;
    SshSettings m_ssh;
    // The tunnel this component opened, and the one of the connection whose
    // settings it took, used while that one is open (never closed here).
    std::shared_ptr<SshTunnel> m_tunnel;
    std::weak_ptr<SshTunnel> m_sharedTunnel;
    // The tunnel handles go through: the own one or the shared one; null
    // without a tunnel.
    std::shared_ptr<SshTunnel> activeTunnel() const;
    QString m_sslCipher;

    struct CurrentDatabase
    {
        MYSQL *handle;
        QString name;
    };
    std::vector<CurrentDatabase> m_currentDatabases;
    // Handles whose connection a cancel shut down (see Run).
    std::vector<MYSQL *> m_cutHandles;
    unsigned m_connectTimeout = DefaultConnectTimeout;
    unsigned m_readTimeout = DefaultReadTimeout;
    unsigned m_writeTimeout = DefaultWriteTimeout;

    struct Client
    {
        const void *client;
        std::function<void(ConnectChange)> callback;
    };
    std::vector<Client> m_clients;
    struct Unfinished
    {
        MYSQL *handle;
        const void *owner;
        std::function<void()> discard;
    };
    std::vector<Unfinished> m_unfinished;
};
