#pragma once

#include <QByteArray>
#include <mysql.h>

class ClientApi;

// Everything needed to open a client handle, as plain bytes, so that a
// helper thread can open a second connection while the GUI thread keeps the
// component's own settings.
struct ConnectSettings
{
    QByteArray host;
    QByteArray user;
    QByteArray password;
    unsigned int port = 3306;
    unsigned long clientFlags = 0;
    unsigned int connectTimeout = 0; // seconds, 0: the library's default
    unsigned int readTimeout = 0;
    unsigned int writeTimeout = 0;
};

// Applies the options every handle gets (ClientApi::prepare and the
// timeouts) to a handle from ClientApi::init.
void PrepareHandle(ClientApi &api, MYSQL *handle, const ConnectSettings &settings);
