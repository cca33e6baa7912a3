#pragma once

#include "dataset/DataSetTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class TDataSource;
class TFieldDataLink;

// Binds a control to one field of a data source, without this layer knowing
// any widget class: the control is reached through a Qt property (the value
// shown and read back) and signals named by their signatures.
//
//  - The control shows the field of the current record whenever the record,
//    the field or the cursor changes (NULL shows as empty / unchecked).
//  - changeSignal (the user changed the value) puts the record set into edit
//    state (when the source's AutoEdit allows) and marks the input pending;
//    commitSignal writes the pending input into the field. Pending input is
//    also written before every post (deUpdateRecord).
//  - A check box binding (Kind::Check) stores ValueChecked / ValueUnchecked
//    and shows checked exactly when the field's text equals ValueChecked
//    (ignoring case).
//  - When the control has a "readOnly" property it follows the field's and
//    the record set's read-only state.
// A failing write is shown through the prompt seam (EAbort silently) and the
// control shows the field's value again.
//
// The binding is a child of the control and dies with it; it detaches from
// a data source that is destroyed first.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    // Text: the control edits the field's AsString; Display: it shows
    // DisplayText (labels); Check: a boolean property (check boxes).
    enum class Kind { Text, Display, Check };

    // property: e.g. "text", "checked", "currentText"; signals: normalized
    // signatures such as "textEdited(QString)" or "clicked(bool)", or empty.
    FieldBinding(QObject *control, Kind kind, const char *property, const char *changeSignal,
                 const char *commitSignal, TDataSource *source, const QString &fieldName);
    ~FieldBinding() override;

    QObject *Control() const { return m_control; }
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString FieldName() const;
    void SetFieldName(const QString &name);
    TField *Field() const;

    const QString &ValueChecked() const { return m_valueChecked; }
    const QString &ValueUnchecked() const { return m_valueUnchecked; }
    void SetCheckValues(const QString &checked, const QString &unchecked);

    // With this set, input the field refuses stays in the control (still
    // pending, so the next post reports it again) and the control gets the
    // focus back, instead of showing the field's value again.
    void SetKeepRefusedInput(bool keep) { m_keepRefusedInput = keep; }

    // Shows the field's value again (drops pending input).
    void Reset();
    // Writes pending input into the field now; false when the write failed.
    bool UpdateRecord();
    bool Pending() const;

private slots:
    void onControlChanged();
    void onControlCommit();

private:
    void ShowValue();
    void ApplyReadOnly();
    bool WriteValue();

    QPointer<QObject> m_control;
    Kind m_kind;
    QByteArray m_property;
    std::unique_ptr<TFieldDataLink> m_link;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_showing = false;  // setting the control's property ourselves
    bool m_entering = false; // starting an edit for the user's input
    bool m_keepRefusedInput = false;
};

// Ready-made bindings for the common controls (QLineEdit, QCheckBox,
// QComboBox, QLabel), by their property and signal names.
FieldBinding *BindLineEdit(QObject *lineEdit, TDataSource *source, const QString &fieldName);
FieldBinding *BindCheckBox(QObject *checkBox, TDataSource *source, const QString &fieldName,
                           const QString &valueChecked = QStringLiteral("True"),
                           const QString &valueUnchecked = QStringLiteral("False"));
FieldBinding *BindComboBox(QObject *comboBox, TDataSource *source, const QString &fieldName);
FieldBinding *BindLabel(QObject *label, TDataSource *source, const QString &fieldName);
