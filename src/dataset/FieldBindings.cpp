/*
 * Connects one control to one field through a TFieldDataLink, reaching the control only through a
 * named property and signals. The link's callbacks drive the binding: a data change shows the
 * value, an update request writes the control's value into the field before a post, and activity
 * or editing changes refresh the read-only state. The control's change signal starts an edit and
 * marks the link modified, and its commit signal writes that input through UpdateRecord. Two flags
 * keep the directions apart: m_showing hides the binding's own property writes from the slots, and
 * m_entering stops the record change announced while an edit starts from overwriting the user's
 * input.
 */
#include "dataset/FieldBindings.h"

#include "dataset/Guarded.h"

#include "core/Prompts.h"
#include "dataset/DatabaseError.h"
#include "dataset/TDataSet.h"
#include "dataset/TDataSource.h"

#include <QMetaProperty>

namespace {
QByteArray signalSignature(const char *signature)
{
    // The text the SIGNAL() macro would produce.
    return QByteArray("2") + QMetaObject::normalizedSignature(signature);
}
} // namespace

FieldBinding::FieldBinding(QObject *control, Kind kind, const char *property, const char *changeSignal,
                           const char *commitSignal, TDataSource *source, const QString &fieldName)
    : QObject(control), m_control(control), m_kind(kind), m_property(property),
      m_link(std::make_unique<TFieldDataLink>())
{
    m_link->OnDataChange = [this] { ShowValue(); };
    m_link->OnUpdateData = [this] { WriteValue(); };
    m_link->OnActiveChange = [this] { ApplyReadOnly(); };
    m_link->OnEditingChange = [this] { ApplyReadOnly(); };
    // A Display binding makes its link read-only, so a label never starts an edit.
    m_link->SetReadOnly(kind == Kind::Display);
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    // A null or empty signature leaves that direction unconnected, which is how BindLabel gets a
    // show-only binding.
    if (changeSignal && *changeSignal)
        connect(control, signalSignature(changeSignal).constData(), this, SLOT(onControlChanged()));
    if (commitSignal && *commitSignal)
        connect(control, signalSignature(commitSignal).constData(), this, SLOT(onControlCommit()));
    // The current value and read-only state are shown at once instead of waiting for the next
    // notification.
    ShowValue();
    ApplyReadOnly();
}

FieldBinding::~FieldBinding()
{
    // The callbacks capture this, so they are cleared before the link is destroyed with the
    // members, and any notification it sends during its teardown finds nothing to call.
    m_link->OnDataChange = nullptr;
    m_link->OnUpdateData = nullptr;
    m_link->OnActiveChange = nullptr;
    m_link->OnEditingChange = nullptr;
}

TDataSource *FieldBinding::DataSource() const
{
    return m_link->DataSource();
}

void FieldBinding::SetDataSource(TDataSource *source)
{
    m_link->SetDataSource(source);
    ShowValue();
    ApplyReadOnly();
}

QString FieldBinding::FieldName() const
{
    return m_link->FieldName();
}

void FieldBinding::SetFieldName(const QString &name)
{
    m_link->SetFieldName(name);
    ApplyReadOnly();
}

TField *FieldBinding::Field() const
{
    return m_link->Field();
}

void FieldBinding::SetCheckValues(const QString &checked, const QString &unchecked)
{
    m_valueChecked = checked;
    m_valueUnchecked = unchecked;
    ShowValue();
}

bool FieldBinding::Pending() const
{
    return m_link->Modified();
}

void FieldBinding::Reset()
{
    m_link->Reset();
}

void FieldBinding::ShowValue()
{
    // While onControlChanged starts an edit, the resulting record change would overwrite what the
    // user just typed, so it is skipped.
    if (!m_control || m_entering)
        return;
    TField *field = m_link->Field();
    QVariant value;
    try {
        switch (m_kind) {
        case Kind::Check:
            // A missing or NULL field shows unchecked; with ValueChecked "True", a field text
            // "true" shows checked.
            value = field && !field->IsNull() &&
                    field->AsString().compare(m_valueChecked, Qt::CaseInsensitive) == 0;
            break;
        case Kind::Display:
            value = field ? field->DisplayText() : QString();
            break;
        case Kind::Text:
            value = field && !field->IsNull() ? field->AsString() : QString();
            break;
        }
    } catch (const EDatabaseError &e) {
        // When reading fails, a check box shows unchecked and a text control shows the error
        // message itself.
        value = m_kind == Kind::Check ? QVariant(false) : QVariant(e.message());
    } catch (const EConvertError &e) {
        value = m_kind == Kind::Check ? QVariant(false) : QVariant(e.message());
    }
    // Leave an unchanged control alone (a line edit would lose its cursor).
    if (m_control->property(m_property.constData()) == value)
        return;
    // The change signal this write may raise must not count as user input; both slots return early
    // while m_showing is set.
    m_showing = true;
    m_control->setProperty(m_property.constData(), value);
    m_showing = false;
}

void FieldBinding::ApplyReadOnly()
{
    if (!m_control || m_kind == Kind::Display)
        return;
    const QMetaObject *meta = m_control->metaObject();
    const int index = meta->indexOfProperty("readOnly");
    if (index < 0 || !meta->property(index).isWritable())
        return;
    TField *field = m_link->Field();
    TDataSet *ds = m_link->DataSet();
    // Any one of these makes the control read-only: no field or record set, a read-only or
    // calculated field, a record set that refuses changes, or a read-only link.
    const bool readOnly =
        !field || !ds || field->ReadOnly() || field->Calculated() || !ds->CanModify() || m_link->ReadOnly();
    m_control->setProperty("readOnly", readOnly);
}

void FieldBinding::onControlChanged()
{
    if (m_showing || !m_control)
        return;
    const bool done = Guarded::Run([&] {
        // Starting the edit announces a record change; the control keeps the
        // user's input meanwhile.
        m_entering = true;
        const bool editing = m_link->Field() && m_link->Edit();
        m_entering = false;
        if (!editing) {
            // Not editable now: show the field's value again.
            m_link->Reset();
            ShowValue();
            return;
        }
        m_link->Modified(true);
    });
    // When the work threw, Guarded::Run has already reported it; the throw may have skipped
    // clearing m_entering, and the input is dropped.
    if (!done) {
        m_entering = false;
        m_link->Reset();
    }
}

void FieldBinding::onControlCommit()
{
    // A commit signal with no pending change, such as leaving an untouched line edit, writes
    // nothing.
    if (m_showing || !m_link->Modified())
        return;
    UpdateRecord();
}

bool FieldBinding::UpdateRecord()
{
    if (Guarded::Run([&] { m_link->UpdateRecord(); }))
        return true;
    // The link stays modified, so the refused input is written, and reported, again before the
    // next post.
    if (m_keepRefusedInput && m_control) {
        // setFocus is a slot of every widget; this layer knows no widget class.
        QMetaObject::invokeMethod(m_control, "setFocus");
        return false;
    }
    m_link->Reset();
    return false;
}

bool FieldBinding::WriteValue()
{
    TField *field = m_link->Field();
    if (!field || !m_control)
        return false;
    const QVariant value = m_control->property(m_property.constData());
    if (m_kind == Kind::Check) {
        // Unchecked stores ValueUnchecked, "False" by default.
        field->SetAsString(value.toBool() ? m_valueChecked : m_valueUnchecked);
        return true;
    }
    const QString text = value.toString();
    // Empty text means NULL for every type except string, memo and bytes, where it is stored as an
    // empty value.
    if (text.isEmpty() && field->DataType() != ftString && field->DataType() != ftMemo &&
        field->DataType() != ftBytes)
        field->Clear();
    else
        field->SetAsString(text);
    return true;
}

FieldBinding *BindLineEdit(QObject *lineEdit, TDataSource *source, const QString &fieldName)
{
    return new FieldBinding(lineEdit, FieldBinding::Kind::Text, "text", "textEdited(QString)",
                            "editingFinished()", source, fieldName);
}

FieldBinding *BindCheckBox(QObject *checkBox, TDataSource *source, const QString &fieldName,
                           const QString &valueChecked, const QString &valueUnchecked)
{
    // Both signals are clicked(bool): the change slot, connected first, marks the input pending,
    // and the commit slot then writes it, so each click reaches the field at once.
    auto *b = new FieldBinding(checkBox, FieldBinding::Kind::Check, "checked", "clicked(bool)",
                               "clicked(bool)", source, fieldName);
    b->SetCheckValues(valueChecked, valueUnchecked);
    return b;
}

FieldBinding *BindComboBox(QObject *comboBox, TDataSource *source, const QString &fieldName)
{
    // As with the check box, every text change both starts the edit and writes the field.
    return new FieldBinding(comboBox, FieldBinding::Kind::Text, "currentText", "currentTextChanged(QString)",
                            "currentTextChanged(QString)", source, fieldName);
}

FieldBinding *BindLabel(QObject *label, TDataSource *source, const QString &fieldName)
{
    return new FieldBinding(label, FieldBinding::Kind::Display, "text", nullptr, nullptr, source, fieldName);
}
