/*
 * Prepares a fresh handle in order: base options, then timeouts, then TLS unless the mode is Off.
 */
#include "access/ConnectSettings.h"

#include "access/ClientApi.h"

void PrepareHandle(ClientApi &api, MYSQL *handle, const ConnectSettings &s)
{
    api.prepare(handle);
    api.setTimeouts(handle, s.connectTimeout, s.readTimeout, s.writeTimeout);
    if (s.tls.mode != TlsMode::Off)
        api.setTls(handle, s.tls);
}
