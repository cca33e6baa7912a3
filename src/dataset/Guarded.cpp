/*
 * Runs a piece of work and turns its exceptions into reports and a false result: EAbort and its
 * subclasses silently, database and conversion errors by their message, other standard exceptions
 * through the internal error text.
 */
#include "dataset/Guarded.h"

#include "core/Prompts.h"
#include "dataset/DatabaseError.h"

#include <exception>

namespace Guarded {

namespace {
QString &internalErrorText()
{
    static QString text = QStringLiteral("Internal error in the program: %s");
    return text;
}
} // namespace

void SetInternalErrorText(const QString &text)
{
    // A text without "%s" is ignored, since it would drop the exception's own message.
    if (text.contains(QLatin1String("%s")))
        internalErrorText() = text;
}

bool Run(const std::function<void()> &work, const Report &report) noexcept
{
    try {
        try {
            work();
            return true;
        } catch (const EAbort &) {
        } catch (const EDatabaseError &e) {
            report(e.message());
        } catch (const EConvertError &e) {
            report(e.message());
        } catch (const std::exception &e) {
            // With the default text, a what() of "x" reports "Internal error in the program: x".
            report(
                QString(internalErrorText()).replace(QLatin1String("%s"), QString::fromLocal8Bit(e.what())));
        }
    } catch (...) {
        // Reporting the error failed too; there is nobody left to tell.
    }
    return false;
}

bool Run(const std::function<void()> &work) noexcept
{
    return Run(work, [](const QString &message) { prompts().showError(message); });
}

} // namespace Guarded
