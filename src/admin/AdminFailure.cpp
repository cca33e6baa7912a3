/*
 * Runs a piece of work and turns any error it throws into an outcome and a message. Text then
 * builds the failure text the administration commands show.
 */
#include "admin/AdminFailure.h"

#include "dataset/DatabaseError.h"
#include "shell/CommandContext.h"

namespace AdminFailure {

Outcome Run(const std::function<void()> &work, QString &message)
{
    try {
        work();
        return Outcome::Done;
    } catch (const EAbort &) {
        // A cancelled statement leaves message untouched and is reported apart from failures, so
        // callers show nothing for it.
        return Outcome::Cancelled;
    } catch (const EDatabaseError &e) {
        message = e.message();
    } catch (const EConvertError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    return Outcome::Failed;
}

QString Text(const CommandContext &main, const QString &message)
{
    const QString text = main.GetText(9115);
    return message.isEmpty() ? text : text + QStringLiteral("\n\n") + message;
}

} // namespace AdminFailure
