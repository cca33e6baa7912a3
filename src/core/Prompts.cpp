/*
 * Holds a raw pointer to the installed Prompts and one silent fallback instance. prompts() returns
 * whichever is current, and installPrompts swaps the pointer without taking ownership.
 */
#include "core/Prompts.h"

namespace {

class FallbackPrompts final : public Prompts
{
public:
    Button message(const QString &, const QString &, Icon, const QList<Button> &buttons) override
    {
        // Each question gets its first listed button, so {Yes, No} gives Yes and askYesNo answers
        // true; an empty list gives None.
        return buttons.isEmpty() ? Button::None : buttons.first();
    }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, int *) override { return {}; }
    bool chooseColor(QColor &) override { return false; }
    int showModal(QObject *) override { return 0; }
    bool login(LoginRequest &) override { return false; }
};

FallbackPrompts g_fallback;
Prompts *g_installed = nullptr;

} // namespace

Prompts &prompts()
{
    return g_installed ? *g_installed : g_fallback;
}

Prompts *installPrompts(Prompts *p)
{
    Prompts *previous = g_installed;
    g_installed = p;
    return previous;
}
