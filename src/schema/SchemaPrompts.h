#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class CommandContext;

// The questions of the schema commands, through the shared dialogs (made
// once; see dialogs/SchemaDialogs.h) and the prompt seam. Each returns true
// only for the user's consent (OK, or Yes).
class SchemaPrompts
{
public:
    explicit SchemaPrompts(CommandContext &main) : m_main(main) {}

    // The name prompt. A caption or label left out keeps what the prompt
    // shows; a proposed name is preset, otherwise the entry starts empty.
    // name holds the entry after OK.
    bool AskName(const std::optional<QString> &caption, const std::optional<QString> &label,
                 const std::optional<QString> &proposed, QString &name);
    // The delete confirmation: the typed one (the user types the word of
    // text 9091) or the plain one.
    enum class Confirmation { Plain, Typed };
    bool ConfirmDelete(Confirmation kind, const QString &caption, const QString &question,
                       const QString &objectName);
    bool ConfirmEmpty(const QString &caption, const QString &question, const QString &tableName);
    // The list choice; chosen holds the selected item after OK (false when
    // nothing was selected).
    bool Choose(const QString &caption, const QStringList &items, QString &chosen);
    // A question with Yes and No, the text of the language file.
    bool AskYesNo(int textId);

private:
    CommandContext &m_main;
};
