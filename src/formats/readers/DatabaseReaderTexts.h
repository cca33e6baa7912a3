#pragma once

#include <QString>
#include <QStringList>

namespace formats {

// The messages of the XML, Access and ODBC readers (text ids 9291 on), in
// the interface language.
enum class DatabaseReaderTextId {
    SourceNotOpened = 9291, // data source (password masked), the driver's message
    SourceFailed = 9292,    // the driver's message
    NotAccessFile = 9293,   // file
    UnknownField = 9294,    // field name
    NoRows = 9295,          // root element
    OdbcSource = 9296,      // the wizard's label for a data source
    OdbcPassword = 9297,    // the wizard's password label
    AccessFailed = 9298,    // table, file
    BadBase64 = 9299,       // field name
    OdbcTitle = 9240,       // the format list's name of a data source
};

QString DatabaseReaderText(DatabaseReaderTextId id, const QStringList &args = {});

// A connection string as it may be shown: the value of every PWD or
// PASSWORD key replaced by ***.
QString MaskedConnection(const QString &connection);

} // namespace formats
