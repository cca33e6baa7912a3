/*
 * Supplies the readers' user messages by id and masks passwords in ODBC connection strings before
 * they are shown.
 */
#include "formats/readers/DatabaseReaderTexts.h"

#include "core/LayerTexts.h"

#include <QRegularExpression>

namespace formats {

QString DatabaseReaderText(DatabaseReaderTextId id, const QStringList &args)
{
    // Each id picks its English text with %s slots for args; the id, that text and the args then
    // go to LayerTexts::TextOr.
    const char *english = "";
    switch (id) {
    case DatabaseReaderTextId::SourceNotOpened:
        english = "The ODBC data source %s cannot be opened: %s";
        break;
    case DatabaseReaderTextId::SourceFailed:
        english = "The ODBC data source reports: %s";
        break;
    case DatabaseReaderTextId::NotAccessFile:
        english = "The file %s is not an Access database or is damaged.";
        break;
    case DatabaseReaderTextId::UnknownField:
        english = "the field %s is not one of the columns";
        break;
    case DatabaseReaderTextId::NoRows:
        english = "the element %s holds no rows";
        break;
    case DatabaseReaderTextId::OdbcSource:
        english = "ODBC data source (DSN name or connection string)";
        break;
    case DatabaseReaderTextId::OdbcPassword:
        english = "Password";
        break;
    case DatabaseReaderTextId::AccessFailed:
        english = "The table %s of the Access database %s cannot be read.";
        break;
    case DatabaseReaderTextId::BadBase64:
        english = "the value of %s is not valid base64";
        break;
    case DatabaseReaderTextId::OdbcTitle:
        english = "ODBC data source";
        break;
    }
    return LayerTexts::TextOr(int(id), english, args);
}

QString MaskedConnection(const QString &connection)
{
    // A value is either braced ({...}, where }} stands for one }) or runs to
    // the next semicolon.
    static const QRegularExpression secret(
        QStringLiteral(R"((\b(?:PWD|PASSWORD)\s*=\s*)(\{(?:[^}]|\}\})*\}?|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // The key, the = and any spaces are kept through \1, and only the value becomes ***:
    // PWD=abc;UID=u gives PWD=***;UID=u, PWD={a;b}}c} masks the whole braced value, and an
    // unclosed brace masks to the end of the string. The \b leaves keys such as XPWD untouched,
    // and the match ignores case.
    QString masked = connection;
    masked.replace(secret, QStringLiteral("\\1***"));
    return masked;
}

} // namespace formats
