// The options dialog: filling from the settings file, storing on OK, applying
// at once, the language buttons and the standard profile.
#include "app/profiles/test_profile_support.h"
#include "support/FileSizeLimit.h"

#include "app/options/TFOptionen.h"
#include "helpinfo/TFHelpContent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The dialog's controls by name.
struct Controls
{
    // These tests cover the options dialog TFOptionen in a ProfileShell with a written settings
    // file and two profiles. OptionsTest starts and shows the main window, finds the dialog once,
    // and clears the prompts. Its open() queues a modal answer and triggers M_Einstellungen, so
    // the handler runs on the live dialog while it is modal. A handler result of 1 goes through
    // pressOk, which clicks the real B_OK and passes the dialog's result back as the modal result.
    // Controls looks up the handler's widgets by object name, and the checks read the stored keys
    // back through setting().
    explicit Controls(TFOptionen &d)
        : P_Allgemein(Child<QWidget>(d, "P_Allgemein")), P_Namen(Child<QWidget>(d, "P_Namen")),
          B_Englisch(Child<QPushButton>(d, "B_Englisch")),
          B_MarkColor1(Child<QPushButton>(d, "B_MarkColor1")),
          CB_MarkColor(Child<QCheckBox>(d, "CB_MarkColor")), CB_Limit(Child<QCheckBox>(d, "CB_Limit")),
          SE_Limit(Child<QSpinBox>(d, "SE_Limit")), CB_StdProf(Child<QComboBox>(d, "CB_StdProf"))
    {}
    // Raw pointers into one dialog, found by object name; every test builds a Controls inside the
    // handler that works that dialog.
    QWidget *P_Allgemein, *P_Namen;
    QPushButton *B_Englisch, *B_MarkColor1;
    QCheckBox *CB_MarkColor, *CB_Limit;
    QSpinBox *SE_Limit;
    QComboBox *CB_StdProf;
};

// The shared setup for most tests here; the tests that need a different start-up build a
// ProfileShell themselves.
struct OptionsTest
{
    // By default the stored language is German, and STDPROF=0 means there is no standard profile.
    explicit OptionsTest(const QByteArray &settings = "[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=0\n")
    {
        t.WriteSettings(settings);
        t.WriteProfiles(kProfileSchema + "\r\nalpha,h,u,,3306,,J,N\r\nbeta,h,u,,3306,,J,N\r\n");
        // With STDPROF=0, start-up shows the profile window modally; answering 0 dismisses it so
        // that start-up can finish.
        if (settings.contains("STDPROF=0"))
            t.prompts.answerModal([](QObject *) { return 0; }); // the start-up profile window
        main = &t.StartAndShow();
        dialog = t.Shell().Windows().Find<TFOptionen>();
        // Clears the start-up's prompts, so later counts of asked dialogs and messages cover only
        // the test itself.
        t.prompts.clear();
    }
    // Opens the options through the menu; the handler works the dialog and
    // returns 1 to press OK (the real button), anything else to close it so.
    void open(std::function<int(TFOptionen &)> handler)
    {
        t.prompts.answerModal([this, handler](QObject *form) {
            // The form shown must be the dialog found at start-up, which shows the same dialog is
            // reused on every opening.
            EXPECT_EQ(form, dialog);
            return pressOk(*dialog, handler(*dialog));
        });
        Child<QAction>(*main, "M_Einstellungen")->trigger();
    }
    // Values other than 1 are returned unchanged as the modal result (0 closes the dialog as if
    // cancelled).
    static int pressOk(TFOptionen &d, int wanted)
    {
        if (wanted != 1)
            return wanted;
        // Resets the result before clicking, so a stale acceptance from an earlier opening cannot
        // pass for this click.
        d.setResult(0);
        QTest::mouseClick(Child<QPushButton>(d, "B_OK"), Qt::LeftButton);
        return d.result();
    }
    QString setting(const QString &section, const QString &key)
    {
        // The "<missing>" default tells an absent key apart from one stored empty.
        return t.Context().settings.ReadString(section, key, QStringLiteral("<missing>"));
    }

    ProfileShell t;
    TFMain *main = nullptr;
    TFOptionen *dialog = nullptr;
};

} // namespace

TEST(Options, ConfirmingUnchangedWritesEveryKeyWithItsCurrentValue)
{
    // STDPROF names no existing profile, and only name check 7 is stored, as 0.
    OptionsTest o("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\nSECUREEND=0\nLIMIT=1\nLIMITVALUE=250\n"
                  "MARKCOLOR2=$00563412\n[CHECKNAMES]\n7=0\n");
    ASSERT_NE(o.dialog, nullptr);
    o.open([](TFOptionen &d) {
        Controls f(d);
        EXPECT_TRUE(f.P_Allgemein->isVisibleTo(&d));
        EXPECT_FALSE(f.P_Namen->isVisibleTo(&d));
        EXPECT_TRUE(f.B_Englisch->isChecked());
        EXPECT_TRUE(f.SE_Limit->isEnabled());
        EXPECT_EQ(f.SE_Limit->value(), 250);
        // The three entries are the no-profile item plus alpha and beta, in file order.
        EXPECT_EQ(f.CB_StdProf->count(), 3);
        EXPECT_EQ(f.CB_StdProf->itemText(0), QStringLiteral("(no standard profile)"));
        // The unknown name "nobody" falls back to index 0, so confirming writes STDPROF as "0".
        EXPECT_EQ(f.CB_StdProf->currentIndex(), 0); // no profile of that name
        return 1;
    });
    const QString g = QStringLiteral("ALLGEMEIN");
    // Confirming writes every key, including the unchanged ones: MARKCOLOR1 gets its default
    // "clWindow", and MARKCOLOR2 keeps its $-hex form.
    const std::pair<const char *, const char *> expected[] = {
        {"SECUREEND", "0"},          {"SECUREDBDELETE", "1"}, {"SECURETABLEDELETE", "1"},
        {"SHOWBUTTONS", "1"},        {"CATCHDATA", "0"},      {"LIMIT", "1"},
        {"LIMITVALUE", "250"},       {"USEMARKUP", "1"},      {"MARKCOLOR1", "clWindow"},
        {"MARKCOLOR2", "$00563412"}, {"STDPROF", "0"},        {"LAN", "English"},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(o.setting(g, QLatin1String(key)), QLatin1String(value)) << key;
    // All 38 name checks are written; every one is "1" except the stored 7=0.
    for (int n = 1; n <= 38; ++n)
        EXPECT_EQ(o.setting(QStringLiteral("CHECKNAMES"), QString::number(n)), n == 7 ? "0" : "1") << n;
    // XPLOOK is not among the keys this dialog writes.
    EXPECT_EQ(o.setting(g, QStringLiteral("XPLOOK")), QStringLiteral("<missing>"));
    // The main window takes the colour from "$00563412", parsed as the number 0x00563412.
    EXPECT_EQ(o.main->Markup().color2, 0x00563412u);
}

TEST(Options, StandardProfileLanguageAndColoursRoundTrip)
{
    OptionsTest o;
    // The colour dialog is played as returning red 0x12, green 0x34 and blue 0x56; stored with red
    // in the lowest byte, it reads $00563412.
    o.t.prompts.answerColor(true, QColor(0x12, 0x34, 0x56));
    o.open([&](TFOptionen &d) {
        Controls f(d);
        EXPECT_EQ(f.CB_StdProf->currentIndex(), 0);
        // Index 2 is beta, after the no-profile item (0) and alpha (1).
        f.CB_StdProf->setCurrentIndex(2);
        // Languages apply at once, before OK, as the next check shows.
        f.B_Englisch->click();
        // The captions follow at once.
        EXPECT_EQ(Child<QAction>(*o.main, "M_Einstellungen")->text(), QStringLiteral("&Settings"));
        f.B_MarkColor1->click();
        f.CB_MarkColor->click(); // off
        f.CB_Limit->click();     // on
        EXPECT_TRUE(f.SE_Limit->isEnabled());
        f.SE_Limit->setValue(500);
        // Switching the limit off disables the spin box, but 500 is still written to LIMITVALUE.
        f.CB_Limit->click(); // off again: the value is still stored
        EXPECT_FALSE(f.SE_Limit->isEnabled());
        // Unchecking name 35 stores CHECKNAMES 35=0, while its neighbour 36 stays checked.
        d.NameCheck(35)->click();
        return 1;
    });
    const QString g = QStringLiteral("ALLGEMEIN");
    EXPECT_EQ(o.setting(g, QStringLiteral("STDPROF")), QStringLiteral("beta"));
    EXPECT_EQ(o.setting(g, QStringLiteral("LAN")), QStringLiteral("English"));
    EXPECT_EQ(o.setting(g, QStringLiteral("MARKCOLOR1")), QStringLiteral("$00563412"));
    EXPECT_EQ(o.setting(g, QStringLiteral("USEMARKUP")), QStringLiteral("0"));
    EXPECT_EQ(o.setting(g, QStringLiteral("LIMIT")), QStringLiteral("0"));
    EXPECT_EQ(o.setting(g, QStringLiteral("LIMITVALUE")), QStringLiteral("500"));
    EXPECT_EQ(o.setting(QStringLiteral("CHECKNAMES"), QStringLiteral("35")), QStringLiteral("0"));
    EXPECT_FALSE(o.main->Markup().use);
    EXPECT_EQ(o.main->Markup().color1, 0x00563412u);
    // Text 9043 now reads in English because LAN was stored; menu captions alone do not change it.
    EXPECT_EQ(o.t.Text(9043), QStringLiteral("(no standard profile)")); // messages follow LAN now

    // The next opening shows what was stored.
    o.open([](TFOptionen &d) {
        Controls f(d);
        EXPECT_EQ(f.CB_StdProf->currentText(), QStringLiteral("beta"));
        EXPECT_TRUE(f.B_Englisch->isChecked());
        EXPECT_EQ(d.MarkColor(1), 0x00563412u);
        // No MARKCOLOR2 was ever stored here, so the second colour shows clBtnFace.
        EXPECT_EQ(d.MarkColor(2), Colors::clBtnFace);
        EXPECT_FALSE(f.CB_MarkColor->isChecked());
        EXPECT_FALSE(f.SE_Limit->isEnabled());
        EXPECT_EQ(f.SE_Limit->value(), 500);
        EXPECT_FALSE(d.NameCheck(35)->isChecked());
        EXPECT_TRUE(d.NameCheck(36)->isChecked());
        return 0;
    });
}

TEST(Options, ALanguageButtonThenAbbrechenChangesCaptionsButNotTheSetting)
{
    // Cancelling after the language button leaves the menu captions English, but LAN and the
    // message texts stay German.
    OptionsTest o;
    o.open([](TFOptionen &d) {
        Child<QPushButton>(d, "B_Englisch")->click();
        return 0;
    });
    EXPECT_EQ(Child<QAction>(*o.main, "M_Einstellungen")->text(), QStringLiteral("&Settings"));
    EXPECT_EQ(o.setting(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN")), QStringLiteral("Deutsch"));
    EXPECT_EQ(o.t.Text(9043), QStringLiteral("(kein Standardprofil)"));
}

TEST(Options, ClosingAppliesButtonBarQuickHelpAndMenuLookEitherWay)
{
    // XPLOOK=0 and HELPCONTENT=1 set the menu look and the quick help that closing applies.
    OptionsTest o("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=0\nXPLOOK=0\nHELPCONTENT=1\n");
    auto *quickHelp = o.t.Shell().Windows().Find<TFHelpContent>();
    // The quick help is hidden first, so its visibility afterwards proves that closing showed it
    // again.
    quickHelp->hide();
    o.open([](TFOptionen &d) {
        Child<QCheckBox>(d, "CB_ShowButtons")->click(); // off
        return 1;
    });
    EXPECT_FALSE(Child<QWidget>(*o.main, "P_Buttons")->isVisible());
    EXPECT_TRUE(quickHelp->isVisible());
    // With XPLOOK=0, the main window's style sheet must lack that menu colour.
    EXPECT_FALSE(o.main->styleSheet().contains(QStringLiteral("rgb(249,248,247)")));

    quickHelp->hide();
    o.open([](TFOptionen &d) {
        Child<QCheckBox>(d, "CB_ShowButtons")->click(); // on, but cancelled
        return 0;
    });
    // Cancelling discards the button bar switch, yet the quick help is applied again just the
    // same.
    EXPECT_FALSE(Child<QWidget>(*o.main, "P_Buttons")->isVisible());
    EXPECT_TRUE(quickHelp->isVisible());
}

TEST(Options, NameChecksStandForTheirCharactersAndPanelsSwitch)
{
    OptionsTest o;
    TFOptionen &d = *o.dialog;
    // The 38 characters in check order; check n stands for the character at index n - 1.
    const char16_t expected[] = u" ÄäÖöÜüß&%$§\"!*+~#'><|.:;,°^´`/()={}[]";
    for (int n = 1; n <= 38; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(TFOptionen::NameCheckCharacter(n), QChar(expected[n - 1]));
        const QString caption = d.NameCheck(n)->text();
        // Check 1 shows "[Space]" instead of an invisible blank.
        const QString shown = n == 1   ? QStringLiteral("[Space]")
                              : n == 9 ? QStringLiteral("&&") // a single "&" on the screen
                                       : QString(QChar(expected[n - 1]));
        EXPECT_EQ(caption, shown);
        // Each check's "tag" property is 0.
        EXPECT_EQ(d.NameCheck(n)->property("tag").toInt(), 0);
    }
    Child<QPushButton>(d, "B_Namen")->click();
    EXPECT_FALSE(Child<QWidget>(d, "P_Allgemein")->isVisibleTo(&d));
    EXPECT_TRUE(Child<QWidget>(d, "P_Namen")->isVisibleTo(&d));
    // FormShow turns back to the general panel and marks its button.
    d.FormShow();
    EXPECT_TRUE(Child<QWidget>(d, "P_Allgemein")->isVisibleTo(&d));
    EXPECT_TRUE(Child<QPushButton>(d, "B_Allgemein")->isChecked());
}

TEST(Options, AStandardProfileWithoutAnyProfilesIsKept)
{
    // With no profile file written, the dialog's list holds only the no-profile item with nothing
    // selected, and OK must leave STDPROF "gone" as stored.
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=gone\n");
    TFMain &main = t.StartAndShow();
    t.prompts.answerModal([](QObject *form) {
        auto *d = qobject_cast<TFOptionen *>(form);
        EXPECT_EQ(Child<QComboBox>(*d, "CB_StdProf")->count(), 1);
        EXPECT_EQ(Child<QComboBox>(*d, "CB_StdProf")->currentIndex(), -1);
        return OptionsTest::pressOk(*d, 1);
    });
    Child<QAction>(main, "M_Einstellungen")->trigger();
    EXPECT_EQ(
        t.Context().settings.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("STDPROF"), QString()),
        QStringLiteral("gone"));
}

TEST(Options, AFullDiskKeepsTheDialogOpenWithTheErrorAndTheFileIntact)
{
    // SECUREEND=1 is stored, so unchecking it gives OK a change to write.
    OptionsTest o("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\nSECUREEND=1\n");
    QFile f(o.t.Context().settings.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    int result = -1;
    o.t.prompts.answerModal([&](QObject *form) {
        auto *d = qobject_cast<TFOptionen *>(form);
        Child<QCheckBox>(*d, "CB_SecureEnd")->setChecked(false);
        {
            // The size limit is active only inside this block, around the OK click.
            FileSizeLimit limit(16);
            EXPECT_TRUE(limit.Active());
            QTest::mouseClick(Child<QPushButton>(*d, "B_OK"), Qt::LeftButton);
        }
        result = d->result();
        return result;
    });
    Child<QAction>(*o.main, "M_Einstellungen")->trigger();
    // A result of 0 means the failed write kept OK from accepting.
    EXPECT_EQ(result, 0); // OK did not close the dialog
    ASSERT_EQ(o.t.prompts.messages().size(), 1);
    // A single message names the settings file.
    EXPECT_TRUE(o.t.prompts.messages().first().contains(QLatin1String("quarzel.ini")))
        << o.t.prompts.messages().first().toStdString();
    EXPECT_TRUE(o.t.prompts.messages().first().startsWith(QLatin1String("The file ")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The settings file keeps its earlier bytes exactly.
    EXPECT_EQ(f.readAll(), before);
}

TEST(Options, TheLanguageButtonsAreInTheTabChain)
{
    OptionsTest o;
    TFOptionen &d = *o.dialog;
    d.show();
    QApplication::setActiveWindow(&d);
    Child<QPushButton>(d, "B_Allgemein")->setFocus();
    QStringList visited;
    // At most 30 tab steps; the loop also stops if no widget has focus.
    for (int i = 0; i < 30 && QApplication::focusWidget(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    d.hide();
    EXPECT_TRUE(visited.contains(QStringLiteral("B_Deutsch")))
        << visited.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("B_Englisch")))
        << visited.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("CB_StdProf")));
}

TEST(Options, AStandardProfileNameWithBlanksOrQuotesReadsBackAsChosen)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema +
                    "\r\n\" padded \",h,u,,3306,,J,N\r\n\"\"\"quoted\"\"\",h,u,,3306,,J,N\r\n");
    TFMain &main = t.StartAndShow();
    const QString names[] = {QStringLiteral(" padded "), QStringLiteral("\"quoted\"")};
    // Indexes 1 and 2 are the two profiles in file order, after the no-profile item.
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        t.prompts.answerModal([&](QObject *form) {
            auto *d = qobject_cast<TFOptionen *>(form);
            Child<QComboBox>(*d, "CB_StdProf")->setCurrentIndex(index);
            return OptionsTest::pressOk(*d, 1);
        });
        Child<QAction>(main, "M_Einstellungen")->trigger();
        EXPECT_EQ(t.Context().settings.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("STDPROF"),
                                                  QString()),
                  names[index - 1]);
        // ... and the dialog finds it again.
        int selected = -1;
        // A second opening reads which entry the dialog now selects for the stored name.
        t.prompts.answerModal([&](QObject *form) {
            selected = Child<QComboBox>(*qobject_cast<TFOptionen *>(form), "CB_StdProf")->currentIndex();
            return 0;
        });
        Child<QAction>(main, "M_Einstellungen")->trigger();
        EXPECT_EQ(selected, index);
    }
}
