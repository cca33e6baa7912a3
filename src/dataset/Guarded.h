#pragma once

#include <QString>
#include <functional>

// The one guard at every entry point from Qt into our code (clicks, menu
// commands, model edits, event handlers, the run after exec()). Nothing may
// leave a slot by an exception: Qt cannot unwind through its event loop.
// Connecting slots through it: shell/Guarded.h.
namespace Guarded {

// Runs work and reports what it throws through the prompt seam: EAbort (and
// a cancelled statement) ends silently, EDatabaseError and EConvertError go
// to the error box, any other std::exception to the error box as an internal
// error. Returns whether work finished without an exception. Never throws.
bool Run(const std::function<void()> &work) noexcept;

// The same, with the message of an error going to report instead of the error
// box (a grid model reports through its own signal).
using Report = std::function<void(const QString &message)>;
bool Run(const std::function<void()> &work, const Report &report) noexcept;

// The text of the internal-error box in the interface language, with "%s"
// where the error's own text goes; set whenever the language changes.
void SetInternalErrorText(const QString &text);

} // namespace Guarded
