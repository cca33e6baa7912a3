/*
 * Looks interface texts up under one mutex. Each GetText reads the current language from the
 * settings and takes the language file's stamp. It reloads the cached document only on the first
 * call or when the stamp differs, then reads the id from that language's section.
 */
#include "core/InterfaceTexts.h"

#include "core/Settings.h"

QString InterfaceTexts::languageLocked() const
{
    // The settings file keeps what it parsed while the file is unchanged.
    const QString language = m_settings.ReadString(Settings::General, Settings::Language, QString());
    return language.isEmpty() ? QString(Settings::DefaultLanguage) : language;
}

QString InterfaceTexts::Language() const
{
    QMutexLocker lock(&m_mutex);
    return languageLocked();
}

QString InterfaceTexts::GetText(int id) const
{
    QMutexLocker lock(&m_mutex);
    const QString language = languageLocked();
    const FileStamp stamp = FileStamp::Of(m_languageFile);
    // The first call always loads, whatever the stamp compares to; after that, only a changed
    // stamp reloads the file.
    if (!m_fileRead || !(stamp == m_fileStamp)) {
        m_file = IniDocument::Load(m_languageFile);
        m_fileStamp = stamp;
        m_fileRead = true;
    }
    return m_file.ReadString(language, QString::number(id), QString());
}

QString GetShortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}
