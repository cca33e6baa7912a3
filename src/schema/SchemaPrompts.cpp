#include "schema/SchemaPrompts.h"

#include "core/Prompts.h"
#include "schema/dialogs/SchemaDialogs.h"
#include "shell/CommandContext.h"
#include "shell/WindowRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <stdexcept>

namespace {

template <class T> T &dialog(CommandContext &main)
{
    T *d = main.Windows().Find<T>();
    if (!d)
        throw std::logic_error(std::string("no window ") + T::staticMetaObject.className());
    return *d;
}

} // namespace

bool SchemaPrompts::AskName(const std::optional<QString> &caption, const std::optional<QString> &label,
                            const std::optional<QString> &proposed, QString &name)
{
    auto &d = dialog<TFNeuesObjekt>(m_main);
    if (caption)
        d.setWindowTitle(*caption);
    if (label)
        d.L_NeuesObjekt()->setText(*label);
    if (proposed) {
        d.E_Name()->setText(*proposed);
        d.PresetName = true;
    }
    d.FormShow();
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
        d.setWindowTitle(caption);
        d.L_ObjektLoeschen()->setText(question);
        d.L_Objektname()->setText(objectName);
        d.FormShow();
        return prompts().showModal(&d) == QDialog::Accepted;
    }
    auto &d = dialog<TFObjektLoeschen>(m_main);
    d.setWindowTitle(caption);
    d.L_ObjektLoeschen()->setText(question);
    d.L_Objektname()->setText(objectName);
    return prompts().showModal(&d) == QDialog::Accepted;
}

bool SchemaPrompts::ConfirmEmpty(const QString &caption, const QString &question, const QString &tableName)
{
    auto &d = dialog<TFObjektLeeren>(m_main);
    d.setWindowTitle(caption);
    d.L_ObjektLeeren()->setText(question);
    d.L_ObjektName()->setText(tableName);
    return prompts().showModal(&d) == QDialog::Accepted;
}

bool SchemaPrompts::Choose(const QString &caption, const QStringList &items, QString &chosen)
{
    auto &d = dialog<TFAuswahl>(m_main);
    d.setWindowTitle(caption);
    d.Auswahl()->clear();
    d.Auswahl()->addItems(items);
    if (prompts().showModal(&d) != QDialog::Accepted || !d.Auswahl()->currentItem())
        return false;
    chosen = d.Auswahl()->currentItem()->text();
    return true;
}

bool SchemaPrompts::AskYesNo(int textId)
{
    return prompts().askYesNo(m_main.GetText(textId));
}
