#pragma once

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"

#include <QString>
#include <QStringList>

// The query builder's link to the server: a connection of its own (separate
// from the main window's, with the login prompt off) that lists the tables
// and columns of its database, and one record set on it that holds the
// composed statement and runs it for the builder's result preview.
//
// The connection is opened with the main connection's settings (TakeSettings:
// host, port, login, compression, TLS, the SSH tunnel, timeouts), so it
// always reaches the same server the main window works on, as safely.
// GUI thread only; owns its connection and record set.
class TOQBEngineMYSQL
{
public:
    TOQBEngineMYSQL();
    ~TOQBEngineMYSQL();
    TOQBEngineMYSQL(const TOQBEngineMYSQL &) = delete;
    TOQBEngineMYSQL &operator=(const TOQBEngineMYSQL &) = delete;

    // --- published properties
    const QString &UserName() const { return m_userName; }
    void SetUserName(const QString &value) { m_userName = value; }
    const QString &Password() const { return m_password; }
    void SetPassword(const QString &value) { m_password = value; }
    const QString &MyServer() const { return m_myServer; }
    void SetMyServer(const QString &value) { m_myServer = value; }
    const QString &DataBaseName() const { return m_databaseName; }
    // Disconnects the own connection; the name goes to it and to the record set.
    void SetDatabaseName(const QString &name);

    // Every connection setting of main (TMySQLServer::TakeConnectionSettings)
    // and the database; disconnects first when any of them changes.
    void TakeSettings(const TMySQLServer &main, const QString &database);

    // --- the builder's operations
    void SetQuerySQL(const QString &text);
    void ClearQuerySQL();
    // The tables of the connection's database; any error leaves list unchanged.
    void GenerateTables(QStringList &list);
    // "*" and the columns of the table; any error leaves list unchanged.
    void GenerateFieldList(const QString &tableName, QStringList &list);
    // Connects with the settings and selects the database; a failure to
    // connect raises EDatabaseError.
    bool SelectDatabase();
    TMySQLDataset &ResultQuery() { return m_result; }
    void OpenResultQuery();
    void CloseResultQuery();

    TMySQLServer &Server() { return m_server; }

private:
    TMySQLServer m_server;
    TMySQLDataset m_result;
    QString m_userName, m_password, m_myServer, m_databaseName;
};
