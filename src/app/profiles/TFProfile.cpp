/*
 * A dialog over the profile table: a read-only list with labels for the current profile, plus an
 * edit panel whose line edits and check boxes are bound to the table's columns. The database
 * password, the TLS and SSH settings and the SSH secret are not bound. Typing in them starts an
 * edit of the current record and keeps the typed value in the dialog, where the caller collects it
 * once through the Take methods or reads all fields through TypedValues. Test, help and
 * clear-password removal go out through the OnTestConnection, OnHelp and OnRemoveClearPassword
 * callbacks, each of which may be empty. OK posts any pending edit before accepting.
 */
#include "app/profiles/TFProfile.h"

#include "dataset/Guarded.h"

#include "app/profiles/ProfileList.h"
#include "app/profiles/ProfileTable.h"
#include "core/AppContext.h"
#include "core/Prompts.h"
#include "dataset/DataSetModel.h"
#include "dataset/FieldBindings.h"
#include "dataset/TDataSet.h"
#include "dataset/TDataSource.h"
#include "helpinfo/WindowPlacement.h"
#include "shell/TMySQLLoginDialog.h"
#include "ui_TFProfile.h"

#include <QComboBox>
#include <QIntValidator>

// Empties the password field whenever no edit is pending, so it never shows
// anything that belongs to another profile or to a finished edit.
class TFProfile::PasswordLink : public TDataLink
{
public:
    explicit PasswordLink(QLineEdit *field) : m_field(field) {}

protected:
    void ActiveChanged() override { clearUnlessEditing(); }
    void EditingChanged() override { clearUnlessEditing(); }
    void RecordChanged(TField *field) override
    {
        // A non-null field means a single field changed, which keeps the typed password; only a
        // null field clears it.
        if (!field)
            clearUnlessEditing();
    }

private:
    void clearUnlessEditing()
    {
        if (!Editing())
            m_field->clear();
    }
    QLineEdit *m_field;
};

TFProfile::TFProfile(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFProfile>()), m_ctx(ctx)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetStarEcho(ui->E_PW);
    SetUpProfileGrid(ui->DBGrid1);
    // Empty texts hide both the password place line and its remove button.
    ShowPasswordPlace(QString(), QString());
    m_passwordLink = std::make_unique<PasswordLink>(ui->E_PW);
    SetStarEcho(ui->E_SshPW);
    // The validator keeps typed ports between 1 and 65535; Connection still falls back to 22 for
    // any text it cannot use.
    ui->E_SshPort->setValidator(new QIntValidator(1, 65535, ui->E_SshPort));
    fillTlsModes();
    // textEdited fires only for typing, not for setText, so ShowConnection filling these fields
    // marks no edit.
    for (QLineEdit *edit : {ui->E_TlsCa, ui->E_TlsCert, ui->E_TlsKey, ui->E_SshHost, ui->E_SshPort,
                            ui->E_SshUser, ui->E_SshKey})
        connect(edit, &QLineEdit::textEdited, this, &TFProfile::connectionEdited);
    connect(ui->C_TlsMode, qOverload<int>(&QComboBox::activated), this, &TFProfile::connectionEdited);
    connect(ui->E_SshPW, &QLineEdit::textEdited, this, [this](const QString &text) {
        // When no edit can start, the secret is removed from the field at once, so nothing typed
        // stays there unsaved.
        if (!startEdit()) {
            ui->E_SshPW->clear();
            return;
        }
        // The secret is kept only in this dialog, never in the table.
        m_typedSshSecret = text;
    });
    connect(ui->B_Test, &QPushButton::clicked, this, [this] {
        if (OnTestConnection)
            OnTestConnection();
    });

    connect(ui->B_Bearbeiten, &QPushButton::clicked, this, &TFProfile::B_BearbeitenClick);
    connect(ui->B_Neu, &QPushButton::clicked, this, &TFProfile::B_NeuClick);
    connect(ui->B_Loeschen, &QPushButton::clicked, this, &TFProfile::B_LoeschenClick);
    connect(ui->B_OK, &QPushButton::clicked, this, &TFProfile::B_OKClick);
    connect(ui->B_Abort, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFProfile::BitBtn1Click);
    // A double click on a profile acts as OK.
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_OKClick(); });
    connect(ui->E_PW, &QLineEdit::textEdited, this, &TFProfile::passwordEdited);
    connect(ui->B_PWRemove, &QPushButton::clicked, this, [this] {
        if (OnRemoveClearPassword)
            OnRemoveClearPassword();
    });
    FormShow();
    CenterOnScreen(this);
}

TFProfile::~TFProfile()
{
    // The link holds the password field, so it is dropped here in the body, before ui and its
    // widgets are destroyed.
    m_passwordLink.reset();
}

void TFProfile::SetDataSource(TDataSource *source)
{
    m_source = source;
    // The first call creates the grid's model; later calls reuse it.
    BindProfileList({ui->DBGrid1, ui->L_Name, ui->L_Server, ui->L_User, ui->L_Port, ui->L_DB}, m_model,
                    source);
    m_passwordLink->SetDataSource(source);

    // Input the table refuses stays in its field, which gets the focus back.
    const std::pair<QLineEdit *, QString> fields[] = {
        {ui->E_Profil, ProfileTable::Name}, {ui->E_Server, ProfileTable::Server},
        {ui->E_User, ProfileTable::User},   {ui->E_Port, ProfileTable::Port},
        {ui->E_DB, ProfileTable::Database},
    };
    for (const auto &[edit, column] : fields)
        BindLineEdit(edit, source, column)->SetKeepRefusedInput(true);
    // The check boxes store J when checked and N when not.
    BindCheckBox(ui->DB_kompress, source, ProfileTable::Compress, ProfileTable::Yes, ProfileTable::No);
    BindCheckBox(ui->DB_loginpw, source, ProfileTable::LoginPrompt, ProfileTable::Yes, ProfileTable::No);
}

TDataSet *TFProfile::dataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void TFProfile::FormShow()
{
    showEditPanel(false);
}

void TFProfile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts in the list view with the grid focused, whatever panel was open last
    // time.
    FormShow();
    ui->DBGrid1->setFocus(Qt::OtherFocusReason);
}

bool TFProfile::EditPanelShown() const
{
    // This uses isHidden rather than isVisible, so the answer does not depend on whether the
    // dialog itself is shown.
    return !ui->P_Edit->isHidden();
}

void TFProfile::showEditPanel(bool edit)
{
    ui->P_Secure->setVisible(edit);
    ui->P_Edit->setVisible(edit);
    ui->P_View->setVisible(!edit);
    // The edit button's checked state mirrors the panel.
    ui->B_Bearbeiten->setChecked(edit);
}

void TFProfile::B_BearbeitenClick()
{
    showEditPanel(!EditPanelShown());
}

void TFProfile::B_NeuClick()
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return;
    // When Guarded::Run reports the append as failed, the panel stays as it was.
    if (!Guarded::Run([ds] { ds->Append(); }))
        return;
    showEditPanel(true);
    ui->E_Profil->setFocus(Qt::OtherFocusReason);
}

void TFProfile::B_LoeschenClick()
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return;
    // A browse on an empty table has nothing to delete, while a pending insert may still be
    // discarded.
    if (ds->State() != dsInsert && ds->IsEmpty())
        return;
    if (!prompts().askYesNo(m_ctx.GetText(9110)))
        return;
    Guarded::Run([ds] { ds->Delete(); });
}

void TFProfile::B_OKClick()
{
    TDataSet *ds = dataSet();
    // A failed post keeps the dialog open on the edit; without a data set, OK just accepts.
    if (ds && !Guarded::Run([ds] { ProfileTable::PostPending(*ds); }))
        return;
    accept();
}

void TFProfile::ShowPasswordPlace(const QString &text, const QString &removeButton)
{
    ui->L_PWPlace->setText(text);
    ui->L_PWPlace->setVisible(!text.isEmpty());
    ui->B_PWRemove->setText(removeButton);
    ui->B_PWRemove->setVisible(!removeButton.isEmpty());
}

QString TFProfile::PasswordPlace() const
{
    return ui->L_PWPlace->text();
}

void TFProfile::BitBtn1Click()
{
    if (OnHelp)
        OnHelp(QStringLiteral("profiles"));
}

void TFProfile::passwordEdited(const QString &text)
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active()) {
        ui->E_PW->clear();
        return;
    }
    try {
        // Typing while browsing starts an edit of the current record; if the table still is not
        // editing afterwards, the field is emptied.
        if (ds->State() == dsBrowse)
            m_source->Edit();
        if (ds->State() != dsEdit && ds->State() != dsInsert) {
            ui->E_PW->clear();
            return;
        }
        // Marks the record changed, so the post that stores the password
        // happens, and removes a password left in clear in the file.
        ds->FieldByName(ProfileTable::Password)->Clear();
    } catch (const EDatabaseError &e) {
        // A refused edit empties the field and shows the table's message, so nothing typed is
        // kept.
        ui->E_PW->clear();
        prompts().showError(e.message());
        return;
    }
    // The password is kept only in the dialog until TakeTypedPassword or DropTypedPassword is
    // called.
    m_passwordTyped = true;
    m_typedPassword = text;
}

bool TFProfile::TakeTypedPassword(QString &password)
{
    if (!m_passwordTyped)
        return false;
    password = m_typedPassword;
    // Taking is one-shot: a second call returns false until the user types again.
    DropTypedPassword();
    return true;
}

void TFProfile::DropTypedPassword()
{
    m_passwordTyped = false;
    m_typedPassword.clear();
}

void TFProfile::RetranslateTlsModes()
{
    const QSignalBlocker quiet(ui->C_TlsMode); // a new text is no edit of the profile
    fillTlsModes();
}

void TFProfile::fillTlsModes()
{
    // The five modes in TlsMode's order, from one text.
    QStringList modes = m_ctx.GetText(9458).split(QLatin1Char('|'));
    // Any other count of parts falls back to these five English names, so the combo's indices
    // still match TlsMode.
    if (modes.size() != 5)
        modes = QStringList{QStringLiteral("Off"), QStringLiteral("Preferred"), QStringLiteral("Required"),
                            QStringLiteral("Verify CA"), QStringLiteral("Verify CA and host name")};
    // The selection survives the refill, and an empty combo's index of -1 becomes 0.
    const int current = std::max(ui->C_TlsMode->currentIndex(), 0);
    ui->C_TlsMode->clear();
    ui->C_TlsMode->addItems(modes);
    ui->C_TlsMode->setCurrentIndex(current);
}

bool TFProfile::startEdit()
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return false;
    try {
        if (ds->State() == dsBrowse)
            m_source->Edit();
    } catch (const EDatabaseError &e) {
        prompts().showError(e.message());
        return false;
    }
    // Success means the record is now in edit or insert; any other state after Edit counts as no
    // edit.
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

void TFProfile::connectionEdited()
{
    // Changes made while ShowConnection is filling the fields are not user edits.
    if (m_showingConnection)
        return;
    if (!startEdit()) {
        ShowConnection(Connection()); // nothing to edit: the fields go back
        return;
    }
    m_connectionEdited = true;
}

void TFProfile::ShowConnection(const ProfileConnection &c)
{
    m_showingConnection = true;
    fillTlsModes();
    // The index is the enum value, matching the order in which fillTlsModes lists the modes.
    ui->C_TlsMode->setCurrentIndex(int(c.tlsMode));
    ui->E_TlsCa->setText(c.tlsCa);
    ui->E_TlsCert->setText(c.tlsCert);
    ui->E_TlsKey->setText(c.tlsKey);
    ui->E_SshHost->setText(c.sshHost);
    ui->E_SshPort->setText(QString::number(c.sshPort));
    ui->E_SshUser->setText(c.sshUser);
    ui->E_SshKey->setText(c.sshKeyFile);
    ui->E_SshPW->clear();
    // A newly shown connection has no pending edit and no typed secret.
    m_connectionEdited = false;
    m_typedSshSecret.reset();
    m_showingConnection = false;
}

ProfileConnection TFProfile::Connection() const
{
    ProfileConnection c;
    // An index outside the modes, such as -1 for no selection, is clamped into TlsMode's range.
    c.tlsMode = TlsMode(std::clamp(ui->C_TlsMode->currentIndex(), 0, int(TlsMode::VerifyIdentity)));
    c.tlsCa = ui->E_TlsCa->text().trimmed();
    c.tlsCert = ui->E_TlsCert->text().trimmed();
    c.tlsKey = ui->E_TlsKey->text().trimmed();
    c.sshHost = ui->E_SshHost->text().trimmed();
    const int port = ui->E_SshPort->text().trimmed().toInt();
    // Empty, zero or out-of-range text gives port 22: for example, "0" and "" both give 22, while
    // "2222" gives 2222.
    c.sshPort = port > 0 && port <= 65535 ? quint16(port) : 22;
    c.sshUser = ui->E_SshUser->text().trimmed();
    c.sshKeyFile = ui->E_SshKey->text().trimmed();
    return c;
}

bool TFProfile::TakeEditedConnection(ProfileConnection &connection)
{
    if (!m_connectionEdited)
        return false;
    connection = Connection();
    // This is one-shot like TakeTypedPassword: the edit flag is cleared once the connection is
    // taken.
    m_connectionEdited = false;
    return true;
}

bool TFProfile::TakeTypedSshSecret(QString &secret)
{
    if (!m_typedSshSecret)
        return false;
    secret = *m_typedSshSecret;
    m_typedSshSecret.reset();
    // Taking the secret also empties its field.
    ui->E_SshPW->clear();
    return true;
}

TFProfile::Typed TFProfile::TypedValues() const
{
    Typed t;
    t.name = ui->E_Profil->text();
    t.server = ui->E_Server->text();
    t.user = ui->E_User->text();
    t.database = ui->E_DB->text();
    // Text that is not a number gives port 0.
    t.port = quint16(ui->E_Port->text().trimmed().toInt());
    t.compress = ui->DB_kompress->isChecked();
    // The password is set only when one was typed in this edit.
    if (m_passwordTyped)
        t.password = m_typedPassword;
    t.sshSecret = m_typedSshSecret;
    // These values come from the fields as typed, not from the table's posted record.
    t.connection = Connection();
    return t;
}

void TFProfile::ShowTestResult(const QString &text)
{
    ui->L_TestResult->setText(text);
}

QString TFProfile::TestResult() const
{
    return ui->L_TestResult->text();
}
