/*
 * Reports a failed settings write to the user and builds the save-failure message, with the file
 * path in native separators.
 */
#include "core/AppContext.h"

#include "core/Prompts.h"

#include <QDir>

bool AppContext::CheckSettingsWrite(bool ok) const
{
    if (!ok)
        prompts().showError(SaveFailedText(settings.FileName(), settings.LastError()));
    return ok;
}

QString AppContext::SaveFailedText(const QString &file, const QString &reason) const
{
    return LayerTexts::Text(LayerTexts::Id::FileNotSaved, {QDir::toNativeSeparators(file), reason});
}
