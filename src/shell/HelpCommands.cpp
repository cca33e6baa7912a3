/*
 * Wires the help menu items and their three button-bar buttons to the four help commands, each
 * through a guarded slot, and gives the buttons standard style icons. A menu item and its button
 * call the same member, so both behave alike. A language listener refreshes the information
 * dialog's publisher text whenever the language changes. The commands reach the help pages, the
 * quick-help window and the information dialog through the main window and its window registry,
 * and do nothing when a window is not registered.
 */
#include "shell/HelpCommands.h"

#include "shell/Guarded.h"

#include "core/Prompts.h"
#include "helpinfo/ProductInfo.h"
#include "helpinfo/TFHelpContent.h"
#include "helpinfo/TFInfo.h"
#include "shell/TFMain.h"
#include "shell/WindowRegistry.h"
#include "ui_TFMain.h"

#include <QApplication>
#include <QStyle>

HelpCommands::HelpCommands(TFMain &main) : m_main(main)
{
    Ui::TFMain &form = main.Form();
    QStyle *style = QApplication::style();
    form.TaskButton10->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
    form.TaskButton11->setIcon(style->standardIcon(QStyle::SP_DriveNetIcon));
    form.TaskButton12->setIcon(style->standardIcon(QStyle::SP_MessageBoxInformation));

    QObject::connect(form.Inhalt1, &QAction::triggered, &main, guarded([this] { Inhalt1Click(); }));
    QObject::connect(form.TaskButton10, &QToolButton::clicked, &main, guarded([this] { Inhalt1Click(); }));
    QObject::connect(form.Kurzhilfeeinblenden1, &QAction::triggered, &main,
                     guarded([this] { Kurzhilfeeinblenden1Click(); }));
    QObject::connect(form.WebInfos1, &QAction::triggered, &main, guarded([this] { WebInfos1Click(); }));
    QObject::connect(form.TaskButton11, &QToolButton::clicked, &main, guarded([this] { WebInfos1Click(); }));
    QObject::connect(form.Infos1, &QAction::triggered, &main, guarded([this] { Infos1Click(); }));
    QObject::connect(form.TaskButton12, &QToolButton::clicked, &main, guarded([this] { Infos1Click(); }));
    // The four text ids become the four lines of the publisher text, joined by newlines, in the
    // language just applied.
    main.AddLanguageListener([this](const QString &) {
        if (TFInfo *info = m_main.Windows().Find<TFInfo>())
            info->SetPublisher(QStringList{m_main.GetText(9171), m_main.GetText(9172), m_main.GetText(9173),
                                           m_main.GetText(9174)}
                                   .join(QLatin1Char('\n')));
    });
}

void HelpCommands::Inhalt1Click()
{
    m_main.ShowHilfe(QStringLiteral("inhalt"));
}

void HelpCommands::Kurzhilfeeinblenden1Click()
{
    // Without a registered quick-help window the menu item does nothing.
    if (TFHelpContent *quickHelp = m_main.Windows().Find<TFHelpContent>())
        quickHelp->ShowFromMenu();
}

void HelpCommands::WebInfos1Click()
{
    // Without a web address of the build, the help that ships with the program.
    const QString web = ProductInfo::WebAddress();
    if (web.isEmpty())
        Inhalt1Click();
    else
        m_main.OeffneLink(web);
}

void HelpCommands::Infos1Click()
{
    // Shown modal through the shared prompts service rather than directly.
    if (TFInfo *info = m_main.Windows().Find<TFInfo>())
        prompts().showModal(info);
}
