/*
 * Returns the version text and the addresses set by build macros, and turns an address into a URL
 * for the desktop.
 */
#include "helpinfo/ProductInfo.h"

#include <QDesktopServices>

namespace ProductInfo {

QString VersionText()
{
    return QStringLiteral("Version 4.1");
}

QString WebAddress()
{
    return QStringLiteral(QUARZEL_WEB_URL);
}

QString SupportMail()
{
    return QStringLiteral(QUARZEL_SUPPORT_MAIL);
}

} // namespace ProductInfo

bool DesktopOpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QUrl AddressToUrl(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    // Anything without a scheme goes to fromUserInput.
    return QUrl::fromUserInput(address);
}
