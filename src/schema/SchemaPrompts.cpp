/*
 * Fills the shared schema dialogs, shows them modally through the prompt seam and reports whether
 * the user accepted. The dialogs are looked up in the main window's registry at each call and
 * reused between calls. Each method sets the caption and the texts it needs before showing the
 * dialog. Results are copied into the caller's output only after OK.
 */
#include "schema/SchemaPrompts.h"

#include "core/Prompts.h"
#include "schema/dialogs/SchemaDialogs.h"
#include "shell/CommandContext.h"
#include "shell/WindowRegistry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <stdexcept>

namespace {

// Throws std::logic_error naming the class when the registry holds no such window, so a missing
// registration fails at once instead of dereferencing null.
template <class T> T &dialog(CommandContext &main)
{
    T *d = main.Windows().Find<T>();
    if (!d)
        throw std::logic_error(std::string("no window ") + T::staticMetaObject.className());
    return *d;
}

// Sets a dialog's title and widens the dialog so the title bar shows it
// whole: a title names the object the dialog acts on, and a window manager
// cuts a title longer than its window.
void setTitle(QWidget &d, const QString &title)
{
    d.setWindowTitle(title);
    // The title bar's font as the style knows it, its buttons and margins.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // Room for the title text plus eight average characters and 96 pixels for the buttons and
    // margins. The dialog only ever grows here, and never past its maximum width.
    const int needed = metrics.horizontalAdvance(title) + 8 * metrics.averageCharWidth() + 96;
    if (d.width() < needed)
        d.resize(std::min(needed, d.maximumWidth()), d.height());
}

} // namespace

bool SchemaPrompts::AskName(const std::optional<QString> &caption, const std::optional<QString> &label,
                            const std::optional<QString> &proposed, QString &name)
{
    auto &d = dialog<TFNeuesObjekt>(m_main);
    if (caption)
        setTitle(d, *caption);
    if (label)
        d.L_NeuesObjekt()->setText(*label);
    if (proposed) {
        d.E_Name()->setText(*proposed);
        d.PresetName = true;
    }
    d.FormShow();
    // The entry is read only after OK; on cancel, name keeps whatever the caller passed in.
    const bool ok = prompts().showModal(&d) == QDialog::Accepted;
    d.FormHide();
    if (ok)
        name = d.E_Name()->text();
    return ok;
}

bool SchemaPrompts::ConfirmDelete(Confirmation kind, const QString &caption, const QString &question,
                                  const QString &objectName)
{
    if (kind == Confirmation::Typed) {
        auto &d = dialog<TFSecureDelete>(m_main);
        setTitle(d, caption);
        d.L_ObjektLoeschen()->setText(question);
        d.L_Objektname()->setText(objectName);
        d.FormShow();
        // Only the typed confirmation is prepared with FormShow before it is shown; the plain one
        // below is shown as it is.
        return prompts().showModal(&d) == QDialog::Accepted;
    }
    auto &d = dialog<TFObjektLoeschen>(m_main);
    setTitle(d, caption);
    d.L_ObjektLoeschen()->setText(question);
    d.L_Objektname()->setText(objectName);
    return prompts().showModal(&d) == QDialog::Accepted;
}

bool SchemaPrompts::ConfirmEmpty(const QString &caption, const QString &question, const QString &tableName)
{
    auto &d = dialog<TFObjektLeeren>(m_main);
    setTitle(d, caption);
    d.L_ObjektLeeren()->setText(question);
    d.L_ObjektName()->setText(tableName);
    return prompts().showModal(&d) == QDialog::Accepted;
}

bool SchemaPrompts::Choose(const QString &caption, const QStringList &items, QString &chosen)
{
    auto &d = dialog<TFAuswahl>(m_main);
    setTitle(d, caption);
    d.Auswahl()->clear();
    d.Auswahl()->addItems(items);
    // OK with no current item counts as a refusal, so chosen changes only for a real selection.
    if (prompts().showModal(&d) != QDialog::Accepted || !d.Auswahl()->currentItem())
        return false;
    chosen = d.Auswahl()->currentItem()->text();
    return true;
}

bool SchemaPrompts::AskYesNo(int textId)
{
    // The question is the language file's text for that id.
    return prompts().askYesNo(m_main.GetText(textId));
}
