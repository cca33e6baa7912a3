/*
 * Looks up caption and hint texts by tag in the language file's section for one language, under
 * keys such as "120cap" and "120hint", and writes them onto windows, actions and widgets. Each
 * hint is split into a short tooltip and a long status tip. ApplyToControl picks the target by the
 * control's kind, trying actions, menus, labels, data-bound widgets, buttons, group boxes, panels
 * and tab pages in that order, so the first match wins. Top-level windows are skipped because
 * their captions come from the window registry.
 */
#include "shell/LanguageTexts.h"

#include "core/InterfaceTexts.h"
#include "shell/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

void setHint(QWidget *w, const QString &hint)
{
    w->setToolTip(GetShortHint(hint));
    w->setStatusTip(GetLongHint(hint));
}

void setHint(QAction *a, const QString &hint)
{
    a->setToolTip(GetShortHint(hint));
    a->setStatusTip(GetLongHint(hint));
}

bool isPicture(const QLabel *label)
{
    // A label counts as a picture when its "picture" property is set or when it shows a pixmap or
    // movie; its text is then left alone.
    return label->property("picture").toBool() || !label->pixmap().isNull() || label->movie();
}

// The tab widget whose page w is, or null.
QTabWidget *pageOf(QWidget *w)
{
    // A tab page's parent is the tab widget's internal QStackedWidget, so the tab widget is the
    // grandparent.
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

// A label without a buddy shows "&" as it is: a caption it shares with a
// menu item (whose "&" marks the accelerator) loses the marks, "&&" becomes "&".
QString withoutMnemonic(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    // Each "&" is dropped and the character after it is kept: "&Open" gives "Open", "A&&B" gives
    // "A&B", and a trailing "&" stays.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

} // namespace

QString LanguageTexts::Cap(int tag) const
{
    // The section is the language and the key is the tag followed by "cap": tag 120 reads
    // "120cap".
    return m_file.ReadString(m_language, QString::number(tag) + QStringLiteral("cap"), QString());
}

QString LanguageTexts::Hint(int tag) const
{
    return m_file.ReadString(m_language, QString::number(tag) + QStringLiteral("hint"), QString());
}

void LanguageTexts::ApplyWindowCaptions(const WindowRegistry &windows) const
{
    windows.ForEachCaption([this](QWidget *window, int tag) { window->setWindowTitle(Cap(tag)); });
}

void LanguageTexts::ApplyToControls(QWidget *window) const
{
    // findChildren searches recursively, so tagged descendants at any depth, including actions and
    // menus, are reached.
    for (QObject *o : window->findChildren<QObject *>())
        ApplyToControl(o);
}

bool LanguageTexts::ApplyToControl(QObject *o) const
{
    const int tag = o->property("tag").toInt();
    if (tag == 0)
        return false;

    if (auto *action = qobject_cast<QAction *>(o)) {
        action->setText(Cap(tag));
        setHint(action, Hint(tag));
        return true;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return false;
    if (auto *menu = qobject_cast<QMenu *>(w)) {
        menu->setTitle(Cap(tag));
        setHint(menu->menuAction(), Hint(tag));
        return true;
    }
    if (w->isWindow())
        return false; // windows take their captions from the caption list

    const bool dataBound = w->property("dataBound").toBool();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (!dataBound && !isPicture(label))
            label->setText(label->buddy() ? Cap(tag) : withoutMnemonic(Cap(tag)));
        setHint(w, Hint(tag));
        return true;
    }
    // Check boxes still get their caption even when data bound; other data-bound widgets keep the
    // text their data gives and get only the hint.
    if (dataBound && !qobject_cast<QCheckBox *>(w)) {
        setHint(w, Hint(tag));
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(Cap(tag));
        setHint(w, Hint(tag));
        return true;
    }
    if (auto *group = qobject_cast<QGroupBox *>(w)) {
        group->setTitle(Cap(tag));
        setHint(w, Hint(tag));
        return true;
    }
    // The panel is matched by class name and takes its caption through a dynamic "caption"
    // property.
    if (w->inherits("TPanel")) {
        w->setProperty("caption", Cap(tag));
        setHint(w, Hint(tag));
        return true;
    }
    if (QTabWidget *tabs = pageOf(w)) {
        const int index = tabs->indexOf(w);
        const QString hint = Hint(tag);
        tabs->setTabText(index, Cap(tag));
        // The tab carries the short hint as its tooltip, while the page widget keeps the long hint
        // as its status tip.
        tabs->setTabToolTip(index, GetShortHint(hint));
        w->setStatusTip(GetLongHint(hint));
        return true;
    }
    // Other kinds, such as line edits without data binding, get no text and report false.
    return false;
}
