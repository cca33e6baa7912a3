#include "data/querybuilder/TOQBEngineMYSQL.h"

TOQBEngineMYSQL::TOQBEngineMYSQL()
{
    m_server.SetLoginPrompt(false);
    m_result.SetServer(&m_server);
    m_result.SetResultType(rtLocal);
}

TOQBEngineMYSQL::~TOQBEngineMYSQL()
{
    try {
        CloseResultQuery();
        m_server.Close();
    } catch (...) {
    }
}

void TOQBEngineMYSQL::SetDatabaseName(const QString &name)
{
    if (m_server.Connected())
        m_server.Close();
    m_databaseName = name;
    m_server.SetDatabaseName(name);
    m_result.SetDatabaseName(name);
}

void TOQBEngineMYSQL::TakeSettings(const TMySQLServer &main, const QString &database)
{
    m_myServer = main.Host();
    m_userName = main.UserName();
    m_password = main.Password();
    // Login, TLS, SSH tunnel (main's own, shared), timeouts and the rest, as
    // the access layer makes every further connection; a login typed into
    // the engine's own properties afterwards goes in at SelectDatabase.
    const bool changed = m_server.TakeConnectionSettings(main);
    if (changed || m_databaseName != database)
        SetDatabaseName(database);
}

void TOQBEngineMYSQL::SetQuerySQL(const QString &text)
{
    m_result.SetSQL(QStringList());
    m_result.SetSQL(text);
}

void TOQBEngineMYSQL::ClearQuerySQL()
{
    m_result.SetSQL(QStringList());
}

void TOQBEngineMYSQL::GenerateTables(QStringList &list)
{
    try {
        QStringList names;
        m_server.GetTableNames(m_server.DatabaseName(), names);
        list = names;
    } catch (...) {
        // The builder shows what it had.
    }
}

void TOQBEngineMYSQL::GenerateFieldList(const QString &tableName, QStringList &list)
{
    if (m_server.DatabaseName().isEmpty() || tableName.isEmpty())
        return;
    try {
        QStringList names;
        m_server.GetFieldNames(m_server.DatabaseName(), tableName, names);
        names.prepend(QStringLiteral("*"));
        list = names;
    } catch (...) {
    }
}

bool TOQBEngineMYSQL::SelectDatabase()
{
    // Each setter disconnects, so only a changed value is handed on.
    if (m_server.Host() != m_myServer)
        m_server.SetHost(m_myServer);
    if (m_server.UserName() != m_userName)
        m_server.SetUserName(m_userName);
    if (m_server.Password() != m_password)
        m_server.SetPassword(m_password);
    m_server.Open();
    m_server.EnsureDatabase(m_server.Handle(), m_databaseName);
    return true;
}

void TOQBEngineMYSQL::OpenResultQuery()
{
    m_result.Open();
}

void TOQBEngineMYSQL::CloseResultQuery()
{
    if (m_result.Active())
        m_result.Close();
}
