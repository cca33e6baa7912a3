#pragma once

#include <QString>

// The statement text as the monitor shows it: every password literal is
// replaced by '***' (PASSWORD('...'), OLD_PASSWORD('...'), IDENTIFIED BY
// [PASSWORD] '...', IDENTIFIED WITH plugin BY/AS '...', IDENTIFIED VIA plugin
// USING '...', PASSWORD = '...', MASTER_PASSWORD = '...'). Other literals,
// comments and quoted names are left as they are.
QString MaskPasswords(const QString &sql);
