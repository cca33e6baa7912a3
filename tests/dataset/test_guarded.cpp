/*
 * Runs callables through Guarded::Run and checks that it returns whether the work finished. Each
 * exception kind should end in what ScriptedPrompts records. EAbort shows nothing. Database and
 * conversion errors show their own message. Any other exception is shown through the internal
 * error text, with its what() put in place of %s. A prompt that throws must not let the exception
 * out of Run.
 */
#include "dataset/DatabaseError.h"
#include "dataset/Guarded.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

TEST(Guarded, EachKindOfErrorEndsAsTheUserShouldSeeIt)
{
    struct Case
    {
        const char *name;
        std::function<void()> work;
        bool finished;
        QStringList shown;
    };
    Guarded::SetInternalErrorText(QStringLiteral("Interner Fehler: %s"));
    const std::vector<Case> cases = {
        {"no error", [] {}, true, {}},
        {"abort is silent", [] { throw EAbort(); }, false, {}},
        {"database error",
         [] { throw EDatabaseError(QStringLiteral("Tabelle fehlt")); },
         false,
         {QStringLiteral("Tabelle fehlt")}},
        {"conversion error",
         [] { throw EConvertError(QStringLiteral("keine Zahl")); },
         false,
         {QStringLiteral("keine Zahl")}},
        {"anything else is an internal error",
         [] { throw std::runtime_error("vector::at"); },
         false,
         {QStringLiteral("Interner Fehler: vector::at")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        EXPECT_EQ(Guarded::Run(c.work), c.finished);
        EXPECT_EQ(prompts.messages(), c.shown);
    }
    // The internal error text is shared state. EXPECT failures do not stop the test, so this line
    // always restores the text for later tests.
    Guarded::SetInternalErrorText(QStringLiteral("Internal error in the program: %s"));
}

TEST(Guarded, AFailingErrorBoxDoesNotLetTheExceptionOut)
{
    struct ThrowingPrompts : ScriptedPrompts
    {
        Button message(const QString &, const QString &, Icon, const QList<Button> &) override
        {
            throw std::runtime_error("no display");
        }
    } prompts;
    EXPECT_FALSE(Guarded::Run([] { throw EDatabaseError(QStringLiteral("x")); }));
}
