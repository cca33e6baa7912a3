#include "core/InterfaceTexts.h"

#include "core/Settings.h"

QString InterfaceTexts::Language() const
{
    const QString language = m_settings.ReadString(Settings::General, Settings::Language, QString());
    return language.isEmpty() ? QString(Settings::DefaultLanguage) : language;
}

QString InterfaceTexts::GetText(int id) const
{
    return IniDocument::Load(m_languageFile).ReadString(Language(), QString::number(id), QString());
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
