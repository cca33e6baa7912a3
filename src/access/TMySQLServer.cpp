/*
 * Implements one MySQL server connection: it holds the settings, opens the shared handle in
 * connect() (login, Params overrides, SSH tunnel, NewConnection, version parse, packet limit,
 * database select) and closes it in disconnect(). Every blocking client call goes through Run,
 * which wraps StatementRunner. When a cancel goes unanswered and the socket is shut down, Run
 * records the handle so that reopenIfCut pings it back to life before its next use. Three
 * per-handle lists are kept: m_currentDatabases (the known current database), m_unfinished (at
 * most one result to drain before the next send) and m_cutHandles. forgetHandle clears these when
 * a handle closes. Setters of connection settings disconnect first, so a change takes effect on
 * the next connect, and registered clients hear of connect, disconnect and destruction.
 */
#include "access/TMySQLServer.h"

#include "core/LayerTexts.h"

#include "access/AccessTexts.h"
#include "access/ClientText.h"
#include "access/ConnectionFactory.h"
#include "access/Identifiers.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"

#include <algorithm>
#include <cctype>

namespace {

// The first word of a statement after blanks and comments, upper-cased.
// An executable comment (/*! ... */) counts as the word "/*!", since the
// server runs what it holds.
QByteArray leadingWord(const QByteArray &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && static_cast<unsigned char>(sql[i]) <= ' ')
            ++i;
        if (sql.mid(i, 3) == "/*!" || sql.mid(i, 3) == "/*M")
            return "/*!";
        if (sql.mid(i, 2) == "/*") {
            const qsizetype end = sql.indexOf("*/", i + 2);
            // An unterminated comment gives an empty word, which StatementSent treats as possibly
            // changing the database.
            if (end < 0)
                return {};
            i = end + 2;
        } else if (sql.mid(i, 1) == "#" || sql.mid(i, 3) == "-- " || sql.mid(i, 3) == "--\t" ||
                   sql.mid(i, 3) == "--\n") {
            const qsizetype end = sql.indexOf('\n', i);
            if (end < 0)
                return {};
            i = end + 1;
        } else {
            break;
        }
    }
    // A word is letters, digits and underscores. A statement opening with another character, such
    // as "(SELECT 1)", gives an empty word.
    qsizetype e = i;
    while (e < n && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_'))
        ++e;
    return sql.mid(i, e - i).toUpper();
}

// Maximal runs of characters outside the delimiter set, as the version parse needs.
QStringList tokens(const QString &text, const QString &delims)
{
    // Adjacent delimiters yield no empty token. Example: tokens("5.7.44-log", ".- ") gives
    // ["5","7","44","log"].
    QStringList out;
    QString cur;
    for (QChar c : text) {
        if (delims.contains(c)) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

quint16 tokenAsInt(const QStringList &t, int index, quint16 fallback)
{
    // The fallback is used when the index is past the end, the token is not a plain number, or the
    // value does not fit 0..65535. Example: "18a" fails toInt.
    if (index >= t.size())
        return fallback;
    bool ok = false;
    const int v = t[index].toInt(&ok);
    return ok && v >= 0 && v <= 0xFFFF ? quint16(v) : fallback;
}

// Value of NAME=VALUE in a params list; found tells whether the key exists.
QString paramValue(const QStringList &params, const QString &name, bool *found = nullptr)
{
    // The first line whose key matches, ignoring case, wins. A line without '=' counts as found,
    // with an empty value.
    for (const QString &line : params) {
        const int eq = line.indexOf('=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

quint32 strictInteger(const QString &text)
{
    bool ok = false;
    // The text is trimmed and must fit 0..4294967295; "-1" and "abc" both raise EDatabaseError
    // with the text quoted.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFFFFll)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return quint32(v);
}

} // namespace

unsigned long TMySQLServerOptions::clientFlags() const
{
    // In the order of TMySQLServerOption.
    static const unsigned long flags[] = {CLIENT_COMPRESS,    CLIENT_FOUND_ROWS, CLIENT_IGNORE_SPACE,
                                          CLIENT_INTERACTIVE, CLIENT_NO_SCHEMA,  CLIENT_ODBC,
                                          CLIENT_SSL};
    // Bit i of m_bits is option value i, and flags[i] is that option's client flag. The default
    // set {coInteractive} has only bit 3 set, which yields CLIENT_INTERACTIVE.
    unsigned long sum = 0;
    for (unsigned i = 0; i < 7; ++i)
        if (m_bits & (1u << i))
            sum += flags[i];
    return sum;
}

// Starts on the real client library; SetClientApi can replace it before connecting.
TMySQLServer::TMySQLServer() : m_api(&realClientApi()) {}

TMySQLServer::~TMySQLServer()
{
    // Disconnecting here runs the disconnect events and the Disconnecting notice. Any exception is
    // swallowed because a destructor must not throw.
    try {
        SetConnected(false);
    } catch (...) {
    }
    // Copy: a client may unregister from inside its callback.
    const auto clients = m_clients;
    for (const Client &c : clients)
        c.callback(ConnectChange::ServerDestroyed);
}

void TMySQLServer::SetConnected(bool value)
{
    // Nothing happens when the state already matches, so Close on a closed server fires no
    // disconnect events.
    if (value == Connected())
        return;
    if (value)
        connect();
    else
        disconnect();
}

void TMySQLServer::SetDatabaseName(const QString &name)
{
    // The name is always kept. While connected it is selected on the shared handle at once;
    // otherwise connect selects it. An empty name selects nothing, so the server's current
    // database stays as it was.
    m_databaseName = name;
    if (Connected())
        SelectDatabase(m_handle, name);
}

void TMySQLServer::SetHost(const QString &v)
{
    // Disconnecting first makes the new value take effect on the next connect. There is no
    // automatic reconnect.
    SetConnected(false);
    m_host = v;
}
void TMySQLServer::SetPort(quint16 v)
{
    SetConnected(false);
    m_port = v;
}
void TMySQLServer::SetIdleTimer(quint32 v)
{
    SetConnected(false);
    m_idleTimer = v;
}
void TMySQLServer::SetUserName(const QString &v)
{
    SetConnected(false);
    m_userName = v;
}
void TMySQLServer::SetPassword(const QString &v)
{
    SetConnected(false);
    m_password = v;
}
void TMySQLServer::SetParams(const QStringList &v)
{
    SetConnected(false);
    m_params = v;
}

void TMySQLServer::SetCompression(bool v)
{
    SetConnected(false);
    // Only the coCompress bit changes; the other options stay as they are.
    if (v)
        m_options.include(TMySQLServerOption::coCompress);
    else
        m_options.exclude(TMySQLServerOption::coCompress);
}

void TMySQLServer::SetOptions(TMySQLServerOptions v)
{
    SetConnected(false);
    m_options = v;
}

QString TMySQLServer::ProductVersion() const
{
    // resetVersion clears the version text while disconnected, so this returns empty then. The
    // product is chosen by a case-insensitive "MariaDB" in the text, and the numbers come from the
    // parse. Example: "10.11.6-MariaDB-log" gives "MariaDB 10.11.6".
    if (m_serverVersion.isEmpty())
        return QString();
    const QString product = m_serverVersion.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
                                ? QStringLiteral("MariaDB")
                                : QStringLiteral("MySQL");
    return product + QLatin1Char(' ') + QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_build);
}

void TMySQLServer::SetTls(const TlsSettings &v)
{
    SetConnected(false);
    m_tls = v;
}

void TMySQLServer::SetSsh(const SshSettings &v)
{
    SetConnected(false);
    m_ssh = v;
}

std::shared_ptr<SshTunnel> TMySQLServer::activeTunnel() const
{
    // This component's own open tunnel comes first. A tunnel taken from main is used only while it
    // still exists (the weak pointer locks), is open, and has identical SSH settings and target
    // host and port. Otherwise the result is null, and openTunnel then opens an own one.
    if (!m_ssh.Enabled())
        return nullptr;
    if (m_tunnel && m_tunnel->IsOpen())
        return m_tunnel;
    std::shared_ptr<SshTunnel> shared = m_sharedTunnel.lock();
    if (shared && shared->IsOpen() && shared->Settings() == m_ssh && shared->TargetHost() == m_host &&
        shared->TargetPort() == m_port)
        return shared;
    return nullptr;
}

void TMySQLServer::openTunnel()
{
    // The own tunnel object is reused across connects. A failure's message is kept in
    // m_lastConnectError before the exception goes on.
    if (!m_ssh.Enabled() || activeTunnel())
        return;
    if (!m_tunnel)
        m_tunnel = std::make_shared<SshTunnel>();
    try {
        m_tunnel->Open(m_ssh, m_host, m_port, OnUnknownHostKey);
    } catch (const EDatabaseError &e) {
        m_lastConnectError = e.message();
        throw;
    }
}

bool TMySQLServer::TakeConnectionSettings(const TMySQLServer &main)
{
    // The comparison covers every field that is copied below.
    const bool same = m_api == main.m_api && m_host == main.m_host && m_port == main.m_port &&
                      m_userName == main.m_userName && m_password == main.m_password &&
                      m_options == main.m_options && m_tls == main.m_tls && m_ssh == main.m_ssh &&
                      m_connectTimeout == main.m_connectTimeout && m_readTimeout == main.m_readTimeout &&
                      m_writeTimeout == main.m_writeTimeout;
    // The host-key question and the shared tunnel are refreshed even when nothing else differs, so
    // a tunnel main opened since the last call is picked up. Main's own open tunnel is preferred,
    // otherwise whatever main itself shares.
    OnUnknownHostKey = main.OnUnknownHostKey;
    m_sharedTunnel = main.m_tunnel && main.m_tunnel->IsOpen() ? main.m_tunnel : main.m_sharedTunnel.lock();
    if (same)
        return false;
    // The open handle is closed before copying, so no handle stays open with the old settings.
    // Database name, Params and the login prompt are not copied.
    SetConnected(false);
    m_api = main.m_api;
    m_host = main.m_host;
    m_port = main.m_port;
    m_userName = main.m_userName;
    m_password = main.m_password;
    m_options = main.m_options;
    m_tls = main.m_tls;
    m_ssh = main.m_ssh;
    m_connectTimeout = main.m_connectTimeout;
    m_readTimeout = main.m_readTimeout;
    m_writeTimeout = main.m_writeTimeout;
    return true;
}

void TMySQLServer::EnsureConnected()
{
    // A declined login leaves m_handle null, so callers still check it after this.
    if (!m_handle)
        SetConnected(true);
}

TMySQLServer::Version TMySQLServer::ParseVersion(const QString &serverVersion)
{
    // Example "5.7.44-log": the first split gives 5 and 7. The second split also drops letters,
    // giving build 44, and intVer = 5*10000 + 7*100 + 44 = 50744. For "4.0.18a" the second split
    // turns "18a" into 18, giving 40018. Missing numbers fall back to 3.21.0, which is 32100.
    Version v;
    const QStringList first = tokens(serverVersion, QStringLiteral(".- "));
    v.major = tokenAsInt(first, 0, 3);
    v.minor = tokenAsInt(first, 1, 21);
    static const QString withLetters =
        QStringLiteral(".- abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    v.build = tokenAsInt(tokens(serverVersion, withLetters), 2, 0);
    v.intVer = quint32(v.major) * 10000 + quint32(v.minor) * 100 + v.build;
    return v;
}

bool TMySQLServer::login()
{
    // The handler edits a copy of Params, which then replaces them, and the connect always goes
    // on. Without a handler, a USER NAME or PASSWORD key in Params overrides the property even
    // when its value is empty.
    if (OnLogin) {
        QStringList copy = m_params;
        OnLogin(*this, copy);
        m_params = copy;
        return true;
    }
    bool found = false;
    QString user = paramValue(m_params, QStringLiteral("USER NAME"), &found);
    if (!found)
        user = m_userName;
    QString password = paramValue(m_params, QStringLiteral("PASSWORD"), &found);
    if (!found)
        password = m_password;
    // An empty host is asked for first, proposing "localhost". If that is declined, the host stays
    // empty for the login dialog.
    if (m_host.isEmpty()) {
        QString host = QStringLiteral("localhost");
        if (prompts().inputQuery(QStringLiteral("MySQL Server"), QStringLiteral("Server (DNS or IP)"), host))
            m_host = host;
    }
    LoginRequest request{m_host, m_port, user, password};
    // A cancelled dialog returns false, and connect then stops without a handle and without an
    // error.
    if (!prompts().login(request))
        return false;
    // The accepted values replace the properties, so later connects reuse them.
    m_host = request.host;
    m_port = request.port;
    m_userName = request.user;
    m_password = request.password;
    return true;
}

ConnectSettings TMySQLServer::Settings() const
{
    // Host, user and password go to the library as UTF-8 bytes, and the flags come from the
    // options.
    ConnectSettings c;
    c.host = m_host.toUtf8();
    c.user = m_userName.toUtf8();
    c.password = m_password.toUtf8();
    c.port = m_port;
    c.clientFlags = m_options.clientFlags();
    c.connectTimeout = m_connectTimeout;
    c.readTimeout = m_readTimeout;
    c.writeTimeout = m_writeTimeout;
    c.tls = m_tls;
    // Every handle, the cancel's too, goes through the tunnel's local end.
    if (const std::shared_ptr<SshTunnel> tunnel = activeTunnel()) {
        c.host = QByteArrayLiteral("127.0.0.1");
        c.port = tunnel->LocalPort();
    }
    return c;
}

bool TMySQLServer::Run(MYSQL *handle, const std::function<void()> &blocking, Cancel cancel)
{
    // A handle a cancel cut is reconnected before anything is sent on it. A null handle (the
    // connect itself) can be neither reopened nor cancelled.
    if (handle)
        reopenIfCut(handle);
    if (cancel == Cancel::No || !handle)
        return StatementRunner::Run(handle, blocking, nullptr);
    // The target carries its own copy of the settings, the server's thread id and the socket, so
    // the cancel works apart from the blocked handle. The shared flag is read afterwards to learn
    // whether the socket was shut down.
    CancelTarget target;
    target.api = m_api;
    target.settings = Settings();
    target.threadId = m_api->threadId(handle);
    target.socket = m_api->socketOf(handle);
    target.cut = std::make_shared<std::atomic<bool>>(false);
    const bool cancelled = StatementRunner::Run(handle, blocking, &target);
    if (target.cut->load()) {
        // The server did not answer the cancel: the handle's socket was shut
        // down. Whatever was known about its state is gone with it.
        forgetDatabase(handle);
        // The pending result went with the connection, so its entry is dropped without calling its
        // discard function.
        std::erase_if(m_unfinished, [handle](const Unfinished &u) { return u.handle == handle; });
        m_cutHandles.push_back(handle);
        prompts().showInfo(LayerTexts::TextOr(
            9484,
            "The server %s did not answer the cancel in time. The connection was closed and is opened "
            "again when it is next used.",
            {m_host + QLatin1Char(':') + QString::number(m_port)}));
    }
    // The result reports whether a cancel was requested, whether or not the socket was cut.
    return cancelled;
}

void TMySQLServer::reopenIfCut(MYSQL *handle)
{
    // Only handles recorded by Run are pinged; any other handle returns at once.
    const auto it = std::find(m_cutHandles.begin(), m_cutHandles.end(), handle);
    if (it == m_cutHandles.end())
        return;
    // The library opens a lost connection again by itself (the handle is set
    // to reconnect), with the handle's own options; a ping makes it do so
    // now, so that the statement's cancel knows the new connection's id.
    int rc = 0;
    // The ping cannot be cancelled. If it fails, the handle stays recorded and is tried again at
    // its next Run.
    StatementRunner::Run(
        handle, [&] { rc = m_api->ping(handle); }, nullptr);
    if (rc != 0)
        RaiseServerError(handle);
    // The handle is searched again instead of reusing the iterator, since the vector may change
    // while the runner keeps the GUI going.
    m_cutHandles.erase(std::find(m_cutHandles.begin(), m_cutHandles.end(), handle));
}

void TMySQLServer::RaiseStatementError(MYSQL *handle, bool cancelRequested) const
{
    // A statement the user cancelled ends as cancelled, also when the
    // connection had to be shut down for it (lost connection, gone away).
    if (cancelRequested && handle) {
        const unsigned number = m_api->errNo(handle);
        if (StatementRunner::IsInterruption(number) || number == 2013 || number == 2006)
            throw EStatementCancelled();
    }
    // Without a requested cancel, even a lost connection comes out as an ordinary "number - text"
    // error.
    RaiseServerError(handle);
}

MYSQL *TMySQLServer::NewConnection(const std::function<void(MYSQL *)> &beforeConnect)
{
    // The settings are taken before the run. Cancel::No with a null handle means the connect can
    // neither be cancelled nor marked as cut.
    const ConnectSettings c = Settings();
    m_lastConnectError.clear();
    ConnectionFactory::Result r;
    // Connecting (and the certificate probe before it) through the runner, on
    // a handle of its own that nothing else may use meanwhile.
    Run(
        nullptr, [&] { r = ConnectionFactory::Open(*m_api, c, beforeConnect); }, Cancel::No);
    // Every path below throws. For the TLS failures, m_lastConnectError holds the message raised
    // at the end. For the library's own failure, it holds just the library's reason, while the
    // exception also names user@host.
    if (r.handle)
        return r.handle;
    const QString where = m_host + QLatin1Char(':') + QString::number(m_port);
    switch (r.failure) {
    case ConnectionFactory::Failure::NoHandle:
        RaiseServerError(nullptr, QStringLiteral("Could not initialize LibMySQL.dll"), m_intVer);
    case ConnectionFactory::Failure::NoTls:
        m_lastConnectError = LayerTexts::TextOr(
            9456, "The server %s offers no encryption (TLS), which the connection requires.", {where});
        break;
    case ConnectionFactory::Failure::TlsProbe:
        m_lastConnectError =
            LayerTexts::TextOr(9483, "The encryption (TLS) with the server %s could not be set up: %s",
                               {where, QString::fromUtf8(r.detail)});
        break;
    default:
        // The library's reason (wrong password, no route, unknown host) comes
        // after the settings that were tried.
        m_lastConnectError = QString::fromUtf8(r.detail);
        RaiseServerError(nullptr,
                         QStringLiteral("Could not connect using: ") + m_userName + "@" + m_host + "\n" +
                             m_lastConnectError,
                         m_intVer);
    }
    RaiseServerError(nullptr, m_lastConnectError, m_intVer);
}

void TMySQLServer::FreeConnection(MYSQL *&handle)
{
    // Null and the shared handle are ignored; the shared one is closed only by disconnect. Nulling
    // the caller's pointer makes a second call a no-op.
    if (!handle || handle == m_handle)
        return;
    // A pending result must be drained before the handle closes.
    DiscardUnfinished(handle);
    forgetHandle(handle);
    m_api->close(handle);
    handle = nullptr;
}

void TMySQLServer::connect()
{
    // Order: BeforeConnect, then the optional login. A declined login returns here, leaving the
    // server disconnected without an error.
    if (BeforeConnect)
        BeforeConnect(*this);
    if (m_loginPrompt && !login())
        return;

    bool found = false;
    // User, password and host come from Params only when the property is empty. PORT, IDLETIMER
    // and COMPRESSION override whenever their key is present.
    if (m_userName.isEmpty())
        m_userName = paramValue(m_params, QStringLiteral("USER NAME"));
    if (m_password.isEmpty())
        m_password = paramValue(m_params, QStringLiteral("PASSWORD"));
    if (m_host.isEmpty())
        m_host = paramValue(m_params, QStringLiteral("HOST"));
    QString v = paramValue(m_params, QStringLiteral("PORT"), &found);
    // A value that is not a valid integer raises here, before any tunnel or handle is opened.
    if (found)
        m_port = quint16(strictInteger(v));
    v = paramValue(m_params, QStringLiteral("IDLETIMER"), &found);
    if (found)
        m_idleTimer = strictInteger(v);
    v = paramValue(m_params, QStringLiteral("COMPRESSION"), &found);
    if (found) {
        // Only the exact value "1" turns compression on; any other value turns it off.
        if (v == QLatin1String("1"))
            m_options.include(TMySQLServerOption::coCompress);
        else
            m_options.exclude(TMySQLServerOption::coCompress);
    }

    m_lastConnectError.clear();
    // The tunnel must exist first, because Settings, and with it NewConnection, reads the tunnel's
    // local address. On failure only the own tunnel is closed; a shared one is left alone.
    openTunnel();
    MYSQL *h = nullptr;
    try {
        h = NewConnection();
    } catch (const EDatabaseError &) {
        if (m_tunnel)
            m_tunnel->Close();
        throw;
    }
    if (!h)
        RaiseServerError(nullptr, QStringLiteral("Could not allocate new connection"), m_intVer);
    // m_handle is set before the version reads, so readMaxAllowedPacket and SelectDatabase below
    // run on it.
    m_handle = h;
    try {
        m_info = QString::fromUtf8(m_api->hostInfo(h));
        m_serverVersion = QString::fromUtf8(m_api->serverInfo(h));
        const Version ver = ParseVersion(m_serverVersion);
        m_major = ver.major;
        m_minor = ver.minor;
        m_build = ver.build;
        m_intVer = ver.intVer;
        m_clientVersion = QString::fromUtf8(m_api->clientInfo());
        m_protocol = QString::number(m_api->protoInfo(h));
        m_sslCipher = QString::fromUtf8(m_api->sslCipher(h));
        // 32100 is 3.21.0 under the intVer formula. disconnect clears m_handle, so the catch below
        // skips its own close.
        if (m_intVer < 32100) {
            const QString message =
                QStringLiteral("Only compatible with MySQL Server 3.21.xx and higher. Your version: ") +
                m_serverVersion;
            disconnect();
            throw EDatabaseError(message);
        }
        readMaxAllowedPacket();
        if (!m_databaseName.isEmpty())
            SelectDatabase(m_handle, m_databaseName);
    } catch (const EDatabaseError &) {
        // This cleanup closes the handle and the own tunnel and resets the version without firing
        // any event, then rethrows.
        if (m_handle) {
            forgetHandle(m_handle);
            m_api->close(m_handle);
            m_handle = nullptr;
        }
        if (m_tunnel)
            m_tunnel->Close();
        resetVersion();
        throw;
    }
    // Clients hear Connected only after every step has succeeded; AfterConnect comes last.
    notifyClients(ConnectChange::Connected);
    if (AfterConnect)
        AfterConnect(*this);
}

void TMySQLServer::resetVersion()
{
    // The fields go back to the same 3.21.0 defaults as Version, and the packet limit to unknown.
    // m_info is set by disconnect instead.
    m_serverVersion.clear();
    m_clientVersion.clear();
    m_protocol.clear();
    m_major = 3;
    m_minor = 21;
    m_build = 0;
    m_intVer = 32100;
    m_maxAllowedPacket = 0;
    m_sslCipher.clear();
}

void TMySQLServer::disconnect()
{
    // Clients are told Disconnecting while the handle is still open, so they can free results on
    // it before it closes.
    if (BeforeDisconnect)
        BeforeDisconnect(*this);
    notifyClients(ConnectChange::Disconnecting);
    if (m_handle) {
        DiscardUnfinished(m_handle);
        forgetHandle(m_handle);
        m_api->close(m_handle);
        m_handle = nullptr;
    }
    // Only the own tunnel is closed; a tunnel taken from main stays open.
    if (m_tunnel)
        m_tunnel->Close();
    m_info = QStringLiteral("Disconnected.");
    resetVersion();
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

bool TMySQLServer::SelectDatabase(MYSQL *handle, const QString &name)
{
    // An empty name succeeds without sending anything.
    if (name.isEmpty())
        return true;
    // A request for the shared handle connects first, and this includes a null handle while
    // disconnected, since m_handle is then null too. A handle that is still null afterwards (a
    // declined login) gets the error message.
    if (handle == m_handle) {
        EnsureConnected();
        handle = m_handle;
    }
    if (!handle) {
        prompts().message(QString(), QStringLiteral("Connection must be live to select database"),
                          Prompts::Icon::Error, {Prompts::Button::Ok});
        return false;
    }
    // The recorded database is forgotten before the select, so a failed select leaves it unknown.
    // It is recorded again only after success, since RaiseStatementError throws.
    DiscardUnfinished(handle);
    forgetDatabase(handle);
    const QByteArray db = name.toUtf8();
    int rc = 0;
    const bool cancelled = Run(handle, [&] { rc = m_api->selectDb(handle, db.constData()); });
    if (rc != 0)
        RaiseStatementError(handle, cancelled);
    m_currentDatabases.push_back({handle, name});
    return true;
}

void TMySQLServer::EnsureDatabase(MYSQL *handle, const QString &name)
{
    if (name.isEmpty())
        return;
    // The name must match exactly, so a name that differs only in case is selected again.
    for (const CurrentDatabase &c : m_currentDatabases)
        if (c.handle == handle && c.name == name)
            return;
    SelectDatabase(handle, name);
}

void TMySQLServer::StatementSent(MYSQL *handle, const QByteArray &statement)
{
    // USE changes the current database; DROP DATABASE of the current one
    // leaves none; an executable comment may hold either.
    const QByteArray word = leadingWord(statement);
    if (word == "USE" || word == "DROP" || word == "/*!" || word.isEmpty())
        forgetDatabase(handle);
}

void TMySQLServer::forgetHandle(MYSQL *handle)
{
    forgetDatabase(handle);
    // The cut mark goes too, so a later handle at the same address is not taken for a cut one.
    // Pending results are discarded by the callers before this.
    std::erase(m_cutHandles, handle);
}

void TMySQLServer::forgetDatabase(MYSQL *handle)
{
    std::erase_if(m_currentDatabases, [handle](const CurrentDatabase &c) { return c.handle == handle; });
}

MYSQL *TMySQLServer::liveHandle()
{
    EnsureConnected();
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("Server could not connect"));
    return m_handle;
}

void TMySQLServer::readMaxAllowedPacket()
{
    // The limit is reset first, so an old server or a failed read leaves no stale limit from an
    // earlier connection.
    m_maxAllowedPacket = 0;
    // System variables can be read this way from 4.0 on.
    if (m_intVer < 40000)
        return;
    // Through the runner like every statement; a failure leaves the limit
    // unknown (no check) rather than failing the connect.
    QStringList values;
    try {
        runListing("SELECT @@max_allowed_packet", values);
    } catch (const EAbort &) {
        return;
    } catch (const EDatabaseError &) {
        return;
    }
    if (!values.isEmpty())
        m_maxAllowedPacket = values.first().toULongLong();
}

void TMySQLServer::CheckStatementSize(qsizetype statementBytes) const
{
    // The packet holds one command byte before the statement, and the server
    // takes only a packet shorter than the limit.
    if (m_maxAllowedPacket < 2 || quint64(statementBytes) <= m_maxAllowedPacket - 2)
        return;
    throw EDatabaseError(AccessTexts::Format(
        AccessTexts::StatementTooLarge, {QString::number(statementBytes), QString::number(m_maxAllowedPacket),
                                         QString::number(m_maxAllowedPacket - 2)}));
}

void TMySQLServer::CreateDatabase(const QString &name)
{
    // liveHandle connects or raises. A pending result is drained because runSimple sends on the
    // shared handle.
    MYSQL *h = liveHandle();
    DiscardUnfinished(h);
    const QByteArray sql = (QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(name)).toUtf8();
    runSimple(sql);
}

void TMySQLServer::DropDatabase(const QString &name)
{
    MYSQL *h = liveHandle();
    DiscardUnfinished(h);
    const QByteArray sql = (QStringLiteral("DROP DATABASE ") + QuoteIdentifier(name)).toUtf8();
    // Every handle on which it was current has none afterwards; forgetting
    // it also when the drop fails costs one USE at most.
    std::erase_if(m_currentDatabases, [&name](const CurrentDatabase &c) {
        return c.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    runSimple(sql);
}

void TMySQLServer::ReloadGrants()
{
    MYSQL *h = liveHandle();
    DiscardUnfinished(h);
    int rc = 0;
    // Cancellable; a failure raises as a statement error, or as cancelled when the user cancelled.
    const bool cancelled = Run(h, [&] { rc = m_api->refresh(h, 1); });
    if (rc != 0)
        RaiseStatementError(h, cancelled);
}

void TMySQLServer::KillQuery(unsigned long threadId)
{
    // Thread id 0 stands for no connection, so nothing is sent.
    if (m_intVer < 50000 || threadId == 0)
        return;
    MYSQL *h = liveHandle();
    DiscardUnfinished(h);
    runSimple("KILL QUERY " + QByteArray::number(quint64(threadId)));
}

// A statement without result rows on the shared handle.
void TMySQLServer::runSimple(const QByteArray &sql)
{
    // This uses m_handle without connecting; every caller gets it through liveHandle first.
    MYSQL *h = m_handle;
    int rc = 0;
    const bool cancelled = Run(h, [&] {
        // Any rows are read to the end and freed, and further result sets are discarded, so the
        // handle is ready for the next command. A statement without rows gives no result to read.
        rc = m_api->realQuery(h, sql.constData(), (unsigned long)sql.size());
        if (rc == 0)
            if (MYSQL_RES *r = m_api->useResult(h)) {
                while (m_api->fetchRow(r)) {
                }
                m_api->freeResult(r);
            }
        if (rc == 0)
            m_api->discardMoreResults(h);
    });
    if (rc != 0)
        RaiseStatementError(h, cancelled);
}

void TMySQLServer::runListing(const QByteArray &statement, QStringList &list)
{
    EnsureConnected();
    // Without a handle, after a declined login, this returns without clearing the list.
    if (!m_handle)
        return;
    list.clear();
    DiscardUnfinished(m_handle);
    MYSQL *h = m_handle;
    int rc = 0;
    bool noResult = false;
    // Rows are collected as raw bytes inside the blocking call and turned into text only
    // afterwards. Only the first column is kept, and NULL becomes an empty value.
    QList<QByteArray> values;
    const bool cancelled = Run(h, [&] {
        rc = m_api->realQuery(h, statement.constData(), (unsigned long)statement.size());
        if (rc != 0)
            return;
        MYSQL_RES *res = m_api->useResult(h);
        if (!res) {
            noResult = true;
            return;
        }
        while (MYSQL_ROW row = m_api->fetchRow(res)) {
            const unsigned long *len = m_api->fetchLengths(res);
            values << (row[0] ? QByteArray(row[0], qsizetype(len ? len[0] : qstrlen(row[0]))) : QByteArray());
        }
        rc = m_api->errNo(h) ? -1 : 0; // a connection lost in the middle of the rows
        m_api->freeResult(res);
        if (rc == 0)
            m_api->discardMoreResults(h);
    });
    // A statement that yields no result set is an error here, as is a failure.
    if (rc != 0 || noResult)
        RaiseStatementError(h, cancelled);
    // A requested cancel raises even when the statement finished, so no list is returned for it.
    if (cancelled)
        throw EStatementCancelled();
    for (const QByteArray &value : values) {
        QString v = QString::fromUtf8(value);
        // Trailing spaces are trimmed, e.g. "t1  " becomes "t1".
        while (v.endsWith(' '))
            v.chop(1);
        list << v;
    }
}

void TMySQLServer::GetDatabaseNames(QStringList &list)
{
    runListing("show databases", list);
}

void TMySQLServer::GetTableNames(const QString &databaseName, QStringList &list)
{
    // An empty name lists the tables of the shared handle's current database.
    runListing(databaseName.isEmpty() ? QByteArray("show tables")
                                      : ("show tables from " + QuoteIdentifier(databaseName)).toUtf8(),
               list);
}

void TMySQLServer::GetFieldNames(const QString &databaseName, const QString &tableName, QStringList &list)
{
    if (databaseName.isEmpty() || tableName.isEmpty()) {
        list.clear();
        prompts().message(QString(), QStringLiteral("No Database.Table selected"), Prompts::Icon::Error,
                          {Prompts::Button::Ok});
        return;
    }
    // Database and table are quoted separately and joined with a dot. The listing keeps SHOW
    // COLUMNS' first column, the field name.
    runListing(
        ("show columns from " + QuoteIdentifier(databaseName) + "." + QuoteIdentifier(tableName)).toUtf8(),
        list);
}

QString TMySQLServer::EscapeString(const QString &text)
{
    // liveHandle connects first, or raises when there is still no handle.
    return EscapeString(liveHandle(), text);
}

QString TMySQLServer::EscapeString(MYSQL *handle, const QString &text)
{
    // The escaping depends on the connection's character set, so there is
    // no escaping without one.
    if (!handle)
        throw EDatabaseError(QStringLiteral("Server could not connect"));
    const QByteArray in = LosslessBytes(text);
    // The buffer allows twice the input plus one byte, room for every byte escaped and a
    // terminator, and is cut to the length the library returns.
    QByteArray out(in.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = m_api->realEscapeString(handle, out.data(), in.constData(), in.size());
    out.truncate(qsizetype(n));
    return LosslessText(out);
}

QString TMySQLServer::QuoteIdentifier(const QString &name) const
{
    // Servers up to 32305 (3.23.5 under the intVer formula) get the name as it is. Since a
    // disconnected server reports 32100, names stay unquoted until connected.
    if (m_intVer <= 32305)
        return name;
    return QuoteName(name, m_reservedWords);
}

void TMySQLServer::RaiseServerError(MYSQL *handle, const QString &message, quint32 version) const
{
    // A non-empty message wins. Otherwise the number is read only with a handle and a version
    // above 32170, and the text only with a handle. A null handle gives "0 - ".
    if (!message.isEmpty())
        throw EDatabaseError(message);
    const unsigned number = (handle && version > 32170) ? m_api->errNo(handle) : 0;
    const QString text = handle ? QString::fromUtf8(m_api->error(handle)) : QString();
    throw EDatabaseError(QStringLiteral("%1 - %2").arg(number).arg(text));
}

void TMySQLServer::RegisterClient(const void *client, std::function<void(ConnectChange)> callback)
{
    // Registering the same client again replaces its callback, so each client has at most one
    // entry.
    UnregisterClient(client);
    m_clients.push_back({client, std::move(callback)});
}

void TMySQLServer::UnregisterClient(const void *client)
{
    std::erase_if(m_clients, [client](const Client &c) { return c.client == client; });
}

void TMySQLServer::notifyClients(ConnectChange change)
{
    // The list is copied so a callback may register or unregister while the loop runs.
    const auto clients = m_clients;
    for (const Client &c : clients)
        c.callback(change);
}

void TMySQLServer::SetUnfinished(MYSQL *handle, const void *owner, std::function<void()> discard)
{
    // An earlier pending result on the handle, whatever its owner, is discarded first, keeping one
    // per handle.
    DiscardUnfinished(handle);
    m_unfinished.push_back({handle, owner, std::move(discard)});
}

void TMySQLServer::ClearUnfinished(MYSQL *handle, const void *owner)
{
    // The owner finished its result itself, so the entry is dropped without calling discard. Only
    // the matching owner's entry goes.
    std::erase_if(m_unfinished, [&](const Unfinished &u) { return u.handle == handle && u.owner == owner; });
}

void TMySQLServer::DiscardUnfinished(MYSQL *handle)
{
    auto it = std::find_if(m_unfinished.begin(), m_unfinished.end(),
                           [handle](const Unfinished &u) { return u.handle == handle; });
    if (it == m_unfinished.end())
        return;
    // The entry is removed before discard runs, so discard may send on the handle or register a
    // new entry without finding itself.
    auto discard = std::move(it->discard);
    m_unfinished.erase(it);
    if (discard)
        discard();
}
