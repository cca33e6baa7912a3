// The widget side of the prompt seam: the database login dialog and file filters.
#include "shell/TMySQLLoginDialog.h"
#include "shell/WidgetPrompts.h"
#include "support/PrintQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

// Fills the dialog from a request, then checks that Request() reads the fields back, applying its
// own rules to the port and the user name.
TEST(LoginDialog, ShowsTheRequestAndReturnsWhatWasTyped)
{
    TMySQLLoginDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Database Login"));
    dlg.SetRequest({QStringLiteral("db.example"), 3307, QStringLiteral("admin"), QStringLiteral("geheim")});
    EXPECT_EQ(dlg.DatabaseName()->text(), QStringLiteral("db.example"));
    EXPECT_EQ(dlg.Port()->text(), QStringLiteral("3307"));
    EXPECT_EQ(dlg.UserName()->text(), QStringLiteral("admin"));

    // The password echoes "*" and has the focus when the dialog opens.
    EXPECT_EQ(dlg.Password()->echoMode(), QLineEdit::Password);
    // Six asterisks, one per character of the six-character password set above.
    EXPECT_EQ(dlg.Password()->displayText(), QStringLiteral("******"));
    dlg.show();
    // Shown and made active so the check sees the focus the dialog gives when it opens; it is
    // hidden again before the field edits below.
    QApplication::setActiveWindow(&dlg);
    EXPECT_EQ(dlg.focusWidget(), dlg.Password());
    dlg.hide();

    // A port in range is taken as typed; an empty field and 70000, which does not fit a 16-bit
    // port, both come back as 3306.
    const struct
    {
        const char *port;
        quint16 expected;
    } ports[] = {{"3308", 3308}, {"", 3306}, {"70000", 3306}};
    for (const auto &p : ports) {
        dlg.Port()->setText(QLatin1String(p.port));
        EXPECT_EQ(dlg.Request().port, p.expected) << p.port;
    }
    // A 40-character user name comes back cut to 31 characters, while host and password still hold
    // what SetRequest put there.
    dlg.UserName()->setText(QString(40, QLatin1Char('u')));
    EXPECT_EQ(dlg.Request().user.size(), 31);
    EXPECT_EQ(dlg.Request().password, QStringLiteral("geheim"));
    EXPECT_EQ(dlg.Request().host, QStringLiteral("db.example"));
}

// Design filters are label|patterns pairs separated by "|"; each becomes "label (patterns)", the
// pairs are joined by ";;", ";" between patterns becomes a space and "*.*" becomes "*". A filter
// already in Qt form passes through unchanged.
TEST(WidgetPrompts, FileFiltersOfTheDesignBecomeQtFilters)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"SQL-Dateien|*.sql|Textdateien|*.txt|Alle Dateien|*.*",
         "SQL-Dateien (*.sql);;Textdateien (*.txt);;Alle Dateien (*)"},
        {"Bitmaps|*.bmp|JPEGs|*.jpg;*.jpeg|Alle Dateien|*.*",
         "Bitmaps (*.bmp);;JPEGs (*.jpg *.jpeg);;Alle Dateien (*)"},
        {"Images (*.png)", "Images (*.png)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WidgetPrompts::QtFileFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The language is passed by name: known names give their translated text with an "&" mnemonic, and
// an unknown name gives "Abbrechen", which has no ampersand.
TEST(WidgetPrompts, MessageButtonsSpeakTheCurrentLanguage)
{
    EXPECT_EQ(WidgetPrompts::ButtonText(Prompts::Button::Yes, QStringLiteral("Deutsch")),
              QStringLiteral("&Ja"));
    EXPECT_EQ(WidgetPrompts::ButtonText(Prompts::Button::No, QStringLiteral("English")),
              QStringLiteral("&No"));
    EXPECT_EQ(WidgetPrompts::ButtonText(Prompts::Button::Cancel, QStringLiteral("Klingonisch")),
              QStringLiteral("Abbrechen"));
}
