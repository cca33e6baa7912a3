#pragma once

#include <QString>
#include <QStringList>

class TMySQLServer;

// The table types (storage engines) the schema commands offer and send.
namespace TableTypes {

// The classic fixed list, in menu order.
const QStringList &Fixed();

// What the server can create: from 4.1.2 on (SHOW ENGINES), every engine it
// reports as YES or DEFAULT, named by the menus' caption where one exists
// (MEMORY as HEAP, MRG_MyISAM as MERGE, BerkeleyDB as BDB), in the order of
// the fixed list and then the server's; older servers the fixed list.
QStringList Available(TMySQLServer &server);

// The engine clause for a type as offered: " ENGINE=" from server 4.0.18 on
// (servers of the last fifteen years refuse TYPE=), " TYPE=" before, with
// the server's own engine name for a design caption (HEAP -> MEMORY,
// MERGE -> MRG_MyISAM, BDB -> BerkeleyDB) on servers that name it so.
QString Clause(const TMySQLServer &server, const QString &type);

} // namespace TableTypes
