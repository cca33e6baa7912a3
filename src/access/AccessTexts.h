#pragma once

#include <QString>
#include <QStringList>

// The access layer's own messages in the interface language. The shell sets
// them whenever the language changes; until then they are English. Each
// "%s" of a text is filled in order by Format. GUI thread only.
namespace AccessTexts {

enum Id {
    // The statement's length, the server's max_allowed_packet and the
    // longest statement it allows, all in bytes.
    StatementTooLarge,
    // A generated UPDATE or DELETE that found no row.
    RowNotFound,
    Count
};

QString Text(Id id);
void SetText(Id id, const QString &text);
// The text with each "%s" replaced by the next argument.
QString Format(Id id, const QStringList &arguments = {});

} // namespace AccessTexts
