/*
 * Names the sections and keys of the settings file as compile-time Latin-1 views, so every reader
 * and writer spells them alike.
 */
#pragma once

#include <QLatin1StringView>

// Section and key names of the settings file quarzel.ini, and the defaults
// that more than one reader passes.
namespace Settings {

// The section of the general settings; InterfaceTexts reads the language key from it.
inline constexpr QLatin1StringView General{"ALLGEMEIN"};
inline constexpr QLatin1StringView View{"VIEW"};
inline constexpr QLatin1StringView CheckNames{"CHECKNAMES"};

// InterfaceTexts::languageLocked treats an empty or missing value here as DefaultLanguage.
inline constexpr QLatin1StringView Language{"LAN"};
inline constexpr QLatin1StringView UseMarkup{"USEMARKUP"};
inline constexpr QLatin1StringView MarkColor1{"MARKCOLOR1"};
inline constexpr QLatin1StringView MarkColor2{"MARKCOLOR2"};
inline constexpr QLatin1StringView ShowButtons{"SHOWBUTTONS"};
inline constexpr QLatin1StringView XpLook{"XPLOOK"};
inline constexpr QLatin1StringView HelpContent{"HELPCONTENT"};
inline constexpr QLatin1StringView StdProf{"STDPROF"};
inline constexpr QLatin1StringView SecureEnd{"SECUREEND"};
inline constexpr QLatin1StringView SecureDbDelete{"SECUREDBDELETE"};
inline constexpr QLatin1StringView SecureTableDelete{"SECURETABLEDELETE"};
inline constexpr QLatin1StringView CatchData{"CATCHDATA"};
inline constexpr QLatin1StringView Limit{"LIMIT"};
inline constexpr QLatin1StringView LimitValue{"LIMITVALUE"};
inline constexpr QLatin1StringView ShowDbPanel{"SHOWDBPANEL"};
// Seconds; 0 means no bound (defaults: TMySQLServer::Default*Timeout).
inline constexpr QLatin1StringView ConnectTimeout{"CONNECTTIMEOUT"};
inline constexpr QLatin1StringView ReadTimeout{"READTIMEOUT"};
inline constexpr QLatin1StringView WriteTimeout{"WRITETIMEOUT"};
inline constexpr QLatin1StringView Summary{"SUMMARY"};
inline constexpr QLatin1StringView Query{"QUERY"};

// Also names the section looked up in the language file when no language is stored.
inline constexpr QLatin1StringView DefaultLanguage{"Deutsch"};

} // namespace Settings
