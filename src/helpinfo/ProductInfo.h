#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The product's fixed facts, set by the build (QUARZEL_WEB_URL, QUARZEL_SUPPORT_MAIL);
// an address the build was not given is empty.
namespace ProductInfo {

QString VersionText(); // "Version 4.1"
QString WebAddress();
QString SupportMail();

} // namespace ProductInfo

// Opens an address with the desktop's default handler; false when no handler
// could be started. The default is QDesktopServices::openUrl; tests replace it.
using UrlOpener = std::function<bool(const QUrl &)>;
bool DesktopOpenUrl(const QUrl &url);

// A web address, or a "mailto:" address, as a URL for the desktop handler.
QUrl AddressToUrl(const QString &address);
