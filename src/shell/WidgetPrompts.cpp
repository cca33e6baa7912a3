/*
 * Turns the program's prompt requests into modal Qt dialogs, each parented to the application's
 * active window. The language callback from the constructor is asked afresh each time a message
 * box or input box is built, so a language switch shows on the next prompt; ButtonText supplies
 * the captions for that language name. File filters in the "Name|patterns" form pass through
 * QtFileFilter before a file dialog sees them. Each method blocks in exec until its dialog closes
 * and reports cancellation as false, an empty string or Button::None.
 */
#include "shell/WidgetPrompts.h"

#include "shell/TMySQLLoginDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace {

// The comparison ignores case, so "english" also selects English; any other name, the empty one
// included, gives the German captions.
bool english(const QString &language)
{
    return language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
}

// The role decides where Qt places the button on each platform; Ok, Retry, Ignore and All fall to
// AcceptRole.
QMessageBox::ButtonRole roleOf(Prompts::Button b)
{
    switch (b) {
    case Prompts::Button::Yes:
    case Prompts::Button::YesToAll:
        return QMessageBox::YesRole;
    case Prompts::Button::No:
    case Prompts::Button::NoToAll:
        return QMessageBox::NoRole;
    case Prompts::Button::Cancel:
    case Prompts::Button::Abort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

// Each prompt icon maps to a QMessageBox icon; Error is shown with the Critical icon.
QMessageBox::Icon iconOf(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

WidgetPrompts::WidgetPrompts(std::function<QString()> language) : m_language(std::move(language)) {}

// The "&" marks the following letter as the button's keyboard mnemonic, as in "&Ja". Button::None
// gives an empty caption.
QString WidgetPrompts::ButtonText(Button b, const QString &language)
{
    const bool en = english(language);
    switch (b) {
    case Button::Ok:
        return QStringLiteral("OK");
    case Button::Cancel:
        return en ? QStringLiteral("Cancel") : QStringLiteral("Abbrechen");
    case Button::Yes:
        return en ? QStringLiteral("&Yes") : QStringLiteral("&Ja");
    case Button::No:
        return en ? QStringLiteral("&No") : QStringLiteral("&Nein");
    case Button::Abort:
        return en ? QStringLiteral("&Abort") : QStringLiteral("&Abbrechen");
    case Button::Retry:
        return en ? QStringLiteral("&Retry") : QStringLiteral("&Wiederholen");
    case Button::Ignore:
        return en ? QStringLiteral("&Ignore") : QStringLiteral("&Ignorieren");
    case Button::All:
        return en ? QStringLiteral("&All") : QStringLiteral("&Alle");
    case Button::YesToAll:
        return en ? QStringLiteral("Yes to &All") : QStringLiteral("Ja, &alle");
    case Button::NoToAll:
        return en ? QStringLiteral("N&o to All") : QStringLiteral("N&ein, alle");
    case Button::None:
        break;
    }
    return QString();
}

// Parts are read as name/pattern pairs, and an unpaired last name is dropped. Example:
// "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*)".
QString WidgetPrompts::QtFileFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

Prompts::Button WidgetPrompts::message(const QString &title, const QString &text, Icon icon,
                                       const QList<Button> &buttons)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    const QString language = m_language();
    QList<QPair<QAbstractButton *, Button>> made;
    QAbstractButton *escape = nullptr;
    for (Button b : buttons) {
        QPushButton *pb = box.addButton(ButtonText(b, language), roleOf(b));
        made.append({pb, b});
        // The first listed button is the default, the one Enter presses.
        if (made.size() == 1)
            box.setDefaultButton(pb);
        // Cancel overrides an earlier No or Abort, while a later No or Abort does not replace one
        // already chosen: {Yes, No, Cancel} escapes to Cancel, {No, Abort} to No.
        if (b == Button::Cancel || (!escape && (b == Button::No || b == Button::Abort)))
            escape = pb;
    }
    // A single button, such as a lone OK, also answers Escape.
    if (!escape && made.size() == 1)
        escape = made.first().first;
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    // clickedButton is matched against the buttons made here; a box closed in any other way yields
    // Button::None.
    for (const auto &[pb, b] : made)
        if (box.clickedButton() == pb)
            return b;
    return Button::None;
}

// value is both the initial text and the result; it is left unchanged when the dialog is
// cancelled.
bool WidgetPrompts::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    const QString language = m_language();
    dlg.setOkButtonText(ButtonText(Button::Ok, language));
    dlg.setCancelButtonText(ButtonText(Button::Cancel, language));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

QString WidgetPrompts::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, QtFileFilter(filter));
}

QString WidgetPrompts::saveFileName(const QString &caption, const QString &dir, const QString &filter,
                                    int *filterIndex)
{
    // The converted filter list is also split on ";;" so that *filterIndex works as a 0-based
    // index into it.
    QFileDialog dlg(QApplication::activeWindow(), caption, dir, QtFileFilter(filter));
    const QStringList filters = QtFileFilter(filter).split(QStringLiteral(";;"));
    // Index 0 or an index out of range leaves the dialog on its initial filter.
    if (filterIndex && *filterIndex > 0 && *filterIndex < filters.size())
        dlg.selectNameFilter(filters[*filterIndex]);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The first filter's extension is added to a name typed without one.
    const QString first = QtFileFilter(filter).section(QStringLiteral(";;"), 0, 0);
    // Example: a first filter "Text (*.txt *.csv)" gives the suffix "txt", and "Data (*.dat)"
    // gives "dat" once the ")" is removed; "All (*)" has no "*." and gets none, and a pattern such
    // as "*.t*" is refused for its "*".
    const qsizetype star = first.indexOf(QLatin1String("*."));
    if (star >= 0) {
        const QString suffix = first.mid(star + 2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
        if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('*')))
            dlg.setDefaultSuffix(suffix);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // The chosen filter is written back as its index; a name not found in the list (-1) is
    // reported as 0.
    if (filterIndex)
        *filterIndex = std::max<int>(0, int(filters.indexOf(dlg.selectedNameFilter())));
    return dlg.selectedFiles().first();
}

bool WidgetPrompts::chooseColor(QColor &colour)
{
    // QColorDialog returns an invalid colour when cancelled, so colour keeps its value then.
    const QColor chosen = QColorDialog::getColor(colour, QApplication::activeWindow());
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

int WidgetPrompts::showModal(QObject *form)
{
    // A form that is not a QDialog is not shown and counts as rejected.
    auto *dialog = qobject_cast<QDialog *>(form);
    return dialog ? dialog->exec() : QDialog::Rejected;
}

bool WidgetPrompts::login(LoginRequest &request)
{
    TMySQLLoginDialog dlg(QApplication::activeWindow());
    dlg.SetRequest(request);
    // request is overwritten with the dialog's values only after an accept.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    request = dlg.Request();
    return true;
}
