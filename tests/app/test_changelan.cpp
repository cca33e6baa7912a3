// Applying a language to windows and controls by their tags, and the hints
// that reach the quick-help window.
#include "mainwindow/ShellFixture.h"

#include "helpinfo/TFHelpContent.h"
#include "helpinfo/TFInfo.h"
#include "shell/LanguageTexts.h"
#include "shell/TPanel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The widget is created as a child of parent and gets the "tag" property that ApplyToControls
// reads. Only labels and buttons get a design text. The parent must already have a layout, since
// the widget is added to it.
template <class T> T *tagged(QWidget *parent, int tag, const QString &text = QStringLiteral("design"))
{
    auto *w = new T(parent);
    w->setProperty("tag", tag);
    if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>)
        w->setText(text);
    parent->layout()->addWidget(w);
    return w;
}

} // namespace

TEST(ChangeLan, EachKindOfControlTakesItsTexts)
{
    // Keys are "<tag>cap" and "<tag>hint". A hint is split at "|" into tooltip and status tip, and
    // a hint without "|" fills both, as for tag 12.
    const IniDocument file =
        IniDocument::Parse(QStringLiteral("[English]\n"
                                          "0cap=never used by controls\n"
                                          "10cap=Label\n10hint=Label tip|Label long\n"
                                          "12cap=Button\n12hint=Button tip\n"
                                          "13cap=Bound check\n"
                                          "14cap=not for a bound edit\n14hint=Edit tip|Edit long\n"
                                          "15cap=not for an edit\n15hint=not for an edit\n"
                                          "16cap=Group\n"
                                          "17cap=Panel\n"
                                          "18cap=Page\n18hint=Page tip|Page long\n"
                                          "19cap=Menu\n"
                                          "20cap=Item\n20hint=Item tip|Item long\n"
                                          "21cap=not for a picture\n21hint=Picture tip\n"
                                          "22cap=Tool\n"));
    const LanguageTexts texts(file, QStringLiteral("english")); // section names without regard to case

    QWidget window;
    window.setLayout(new QVBoxLayout);
    // Tag 0 marks a control to leave alone, even though the key 0cap exists.
    auto *fixed = tagged<QLabel>(&window, 0, QStringLiteral("fixed text"));
    auto *label = tagged<QLabel>(&window, 10);
    // Tag 11 has no keys, so its design text and tooltip are emptied rather than kept.
    auto *missing = tagged<QLabel>(&window, 11);
    auto *button = tagged<QPushButton>(&window, 12);
    auto *boundCheck = tagged<QCheckBox>(&window, 13);
    // A data-bound check box still takes its caption.
    boundCheck->setProperty("dataBound", true);
    auto *boundEdit = tagged<QLineEdit>(&window, 14);
    // A data-bound edit keeps its value but takes the first part of its hint as tooltip.
    boundEdit->setProperty("dataBound", true);
    boundEdit->setText(QStringLiteral("value"));
    // A plain edit takes neither its caption nor its hint.
    auto *edit = tagged<QLineEdit>(&window, 15);
    edit->setText(QStringLiteral("typed"));
    auto *group = tagged<QGroupBox>(&window, 16);
    auto *panel = tagged<TPanel>(&window, 17);
    // The tab widget itself has tag 0. Its page, tagged 18, gives the tab's text and tooltip and
    // its own status tip.
    auto *tabs = tagged<QTabWidget>(&window, 0);
    auto *page = new QWidget;
    page->setProperty("tag", 18);
    tabs->addTab(page, QStringLiteral("design"));
    // The menu and its action are not in the layout: they are reached as a child of the window and
    // as a child of the menu.
    auto *menu = new QMenu(QStringLiteral("design"), &window);
    menu->setProperty("tag", 19);
    auto *item = menu->addAction(QStringLiteral("design"));
    item->setProperty("tag", 20);
    auto *picture = tagged<QLabel>(&window, 21);
    // A label showing a picture takes the tooltip but not the caption.
    picture->setPixmap(QPixmap(4, 4));
    auto *tool = tagged<QToolButton>(&window, 22);

    for (int pass = 0; pass < 2; ++pass) { // applying twice changes nothing
        SCOPED_TRACE(pass);
        texts.ApplyToControls(&window);
        EXPECT_EQ(fixed->text(), QStringLiteral("fixed text"));
        EXPECT_EQ(label->text(), QStringLiteral("Label"));
        EXPECT_EQ(label->toolTip(), QStringLiteral("Label tip"));
        EXPECT_EQ(label->statusTip(), QStringLiteral("Label long"));
        EXPECT_EQ(missing->text(), QString());
        EXPECT_EQ(missing->toolTip(), QString());
        EXPECT_EQ(button->text(), QStringLiteral("Button"));
        EXPECT_EQ(button->toolTip(), QStringLiteral("Button tip"));
        EXPECT_EQ(button->statusTip(), QStringLiteral("Button tip"));
        EXPECT_EQ(boundCheck->text(), QStringLiteral("Bound check"));
        EXPECT_EQ(boundEdit->text(), QStringLiteral("value"));
        EXPECT_EQ(boundEdit->toolTip(), QStringLiteral("Edit tip"));
        EXPECT_EQ(edit->text(), QStringLiteral("typed"));
        EXPECT_EQ(edit->toolTip(), QString());
        EXPECT_EQ(group->title(), QStringLiteral("Group"));
        EXPECT_EQ(panel->Caption(), QStringLiteral("Panel"));
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Page"));
        EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("Page tip"));
        EXPECT_EQ(page->statusTip(), QStringLiteral("Page long"));
        EXPECT_EQ(menu->title(), QStringLiteral("Menu"));
        EXPECT_EQ(item->text(), QStringLiteral("Item"));
        EXPECT_EQ(item->toolTip(), QStringLiteral("Item tip"));
        EXPECT_EQ(item->statusTip(), QStringLiteral("Item long"));
        EXPECT_TRUE(picture->text().isEmpty());
        EXPECT_EQ(picture->toolTip(), QStringLiteral("Picture tip"));
        EXPECT_EQ(tool->text(), QStringLiteral("Tool"));
    }
}

TEST(ChangeLan, WindowsTakeCaptionsFromTheirTagsAndControlsWithoutKeysGoEmpty)
{
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\n");
    TFMain &main = t.StartAndShow();
    auto *info = t.Shell().Windows().Find<TFInfo>();
    auto *quickHelp = t.Shell().Windows().Find<TFHelpContent>();
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Informationen"));
    EXPECT_EQ(quickHelp->windowTitle(), QStringLiteral("Kurzhilfe (Sprachdatei)")); // tag 0: key 0cap
    // With no 546cap key in the German section, the action's text is emptied.
    EXPECT_EQ(Child<QAction>(main, "Kurzhilfeeinblenden1")->text(), QString());     // 546cap is missing
    EXPECT_EQ(Child<QPushButton>(*info, "B_OK")->text(), QStringLiteral("OK"));

    main.ChangeLan(QStringLiteral("English"));
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Information"));
    EXPECT_EQ(quickHelp->windowTitle(), QStringLiteral("Quick help (language file)"));
    EXPECT_EQ(Child<QAction>(main, "Inhalt1")->text(), QStringLiteral("Contents"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Quarzel 4.1"));
    // tag 0 controls keep their design text
    EXPECT_EQ(Child<QLabel>(*info, "L_Version")->text(), QStringLiteral("Version 4.1"));
    EXPECT_EQ(Child<QLabel>(*t.Shell().Windows().Find(QStringLiteral("TFLan")), "Label1")->text(),
              QStringLiteral("Bitte Sprache wählen!"));

    // The language file is read afresh by each call.
    QFile lan(t.Context().paths.ProgramFile(QStringLiteral("lan.ini")));
    ASSERT_TRUE(lan.open(QIODevice::Append));
    lan.write("546cap=Show quick help\n");
    lan.close();
    main.ChangeLan(QStringLiteral("English"));
    EXPECT_EQ(Child<QAction>(main, "Kurzhilfeeinblenden1")->text(), QStringLiteral("Show quick help"));

    // A language without a section empties every tagged text.
    main.ChangeLan(QStringLiteral("Klingonisch"));
    EXPECT_EQ(Child<QAction>(main, "M_Beenden")->text(), QString());
    EXPECT_EQ(info->windowTitle(), QString());
}

TEST(ChangeLan, MessagesFollowTheStoredLanguageWithoutChangeLan)
{
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\n");
    TFMain &main = t.StartAndShow();
    EXPECT_EQ(main.GetText(9001), QStringLiteral("Wollen Sie Quarzel wirklich beenden?"));
    // The language is changed in the settings file directly, without ChangeLan. GetText reads the
    // stored language on each call.
    ASSERT_TRUE(
        IniFile(t.Context().settings.FileName())
            .WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), QStringLiteral("English")));
    EXPECT_EQ(main.GetText(9001), QStringLiteral("Do you really want to quit Quarzel?"));
    EXPECT_EQ(Child<QAction>(main, "M_Beenden")->text(),
              QStringLiteral("Beenden")); // captions wait for ChangeLan
}

TEST(ChangeLan, ListenersHearTheLanguageFirst)
{
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\n");
    // The main window is started without being shown, so that a listener can be added before the
    // language is first applied.
    TFMain &main = t.Start();
    QStringList heard;
    main.AddLanguageListener([&](const QString &language) {
        heard << language;
        // At that moment the menu still shows its German design caption, so listeners run before
        // the captions change.
        EXPECT_EQ(Child<QAction>(main, "M_Beenden")->text(), QStringLiteral("Beenden"));
    });
    main.show();
    EXPECT_EQ(heard, QStringList{QStringLiteral("English")});
}

TEST(QuickHelp, TheHintUnderTheMouseShowsItsLongPart)
{
    ShellTest t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\n");
    TFMain &main = t.StartAndShow();
    auto *quickHelp = t.Shell().Windows().Find<TFHelpContent>();
    auto *button = Child<QToolButton>(main, "TaskButton10");

    const QPointF at(2, 2);
    // Entering the button puts the part of its hint after "|" into the quick-help label.
    QEnterEvent enter(at, at, button->mapToGlobal(at));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(quickHelp->L_Hilfe()->text(), QStringLiteral("Shows the help contents."));

    QEvent leave(QEvent::Leave);
    // Leaving the button empties the label.
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(quickHelp->L_Hilfe()->text(), QString());
}
