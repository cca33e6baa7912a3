#pragma once

#include <QString>
#include <functional>

class CommandContext;

// How the administration commands report what goes wrong: they catch every
// error and show text 9115 followed by the error's own message, so the user
// learns why; a statement the user cancelled shows nothing.
namespace AdminFailure {

enum class Outcome { Done, Cancelled, Failed };

// Runs work; on Failed, message holds the error's text.
Outcome Run(const std::function<void()> &work, QString &message);

// Text 9115, a blank line and the message.
QString Text(const CommandContext &main, const QString &message);

} // namespace AdminFailure
