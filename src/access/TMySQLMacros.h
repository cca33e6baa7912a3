#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One named macro of a record set's SQL templates and the text it stands for.
class TMySQLMacro
{
public:
    explicit TMySQLMacro(QString name = {}) : m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }
    const QString &Value() const { return m_value; }
    void SetValue(const QString &value) { m_value = value; }
    const QString &AsString() const { return m_value; }
    void SetAsString(const QString &value) { m_value = value; }
    void Clear() { m_value.clear(); }

private:
    QString m_name;
    QString m_value;
};

// The macro items of a record set, looked up by name without regard to case,
// in the order their names first appear in the templates.
class TMySQLMacros
{
public:
    int Count() const { return int(m_items.size()); }
    TMySQLMacro &Items(int index) { return m_items[size_t(index)]; }
    const TMySQLMacro &Items(int index) const { return m_items[size_t(index)]; }
    QStringList Names() const;

    // The item of that name, or null.
    TMySQLMacro *FindMacro(const QString &name);
    const TMySQLMacro *FindMacro(const QString &name) const;
    // The item of that name; raises EDatabaseError when there is none.
    TMySQLMacro &MacroByName(const QString &name);
    TMySQLMacro &Add(const QString &name);
    void Clear() { m_items.clear(); }
    // Every item's value becomes empty.
    void ClearValues();
    // Copies the values of the other collection's items into the items of the same names.
    void AssignValues(const TMySQLMacros &other);

    // Collects the macro names of text: the name of a macro reference is its
    // first token split at the characters of delimiters (the record set's
    // MacroDel text). With create, an item is added for each name not yet present.
    // Returns the names found, in order.
    QStringList ParseSQL(const QString &text, const QString &delimiters, bool create);

private:
    std::vector<TMySQLMacro> m_items;
};
