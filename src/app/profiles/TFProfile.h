#pragma once

#include <QDialog>
#include <functional>
#include <memory>

struct AppContext;
class DataSetModel;
class QLineEdit;
class TDataSet;
class TDataSource;
namespace Ui {
class TFProfile;
}

// The profile window: the list of profiles, a view panel and an edit panel of
// the current profile, new, delete, connect (OK) and close (abort).
//
// The password field is not bound to the table: the table keeps no password
// (it lives in the keyring). Typing into it starts editing the profile, blanks
// prof_pw and holds the typed text until the owner takes it after the post
// (TakeTypedPassword) or drops it when the edit is cancelled. The field shows
// nothing while no edit is pending.
class TFProfile : public QDialog
{
    Q_OBJECT

public:
    explicit TFProfile(AppContext &ctx, QWidget *parent = nullptr);
    ~TFProfile() override;

    // Binds the grid and the fields to the profile table's data source.
    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const { return m_source; }

    // What showing the window does: the view panel, B_Bearbeiten released.
    // The owner calls it before showing the window modally.
    void FormShow();
    bool EditPanelShown() const;

    void B_BearbeitenClick();
    void B_NeuClick();
    void B_LoeschenClick();
    void B_OKClick();
    void BitBtn1Click();

    // The password typed since the current edit began; false when none was typed.
    bool TakeTypedPassword(QString &password);
    void DropTypedPassword();

    // Help page requests ("profiles").
    std::function<void(const QString &page)> OnHelp;

    // The line under the fields saying where the current profile's password
    // is kept, and the caption of the button that takes a clear password out
    // of the file (empty: no button).
    void ShowPasswordPlace(const QString &text, const QString &removeButton);
    QString PasswordPlace() const;
    std::function<void()> OnRemoveClearPassword;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class PasswordLink;
    TDataSet *dataSet() const;
    void showEditPanel(bool edit);
    void passwordEdited(const QString &text);

    std::unique_ptr<Ui::TFProfile> ui;
    AppContext &m_ctx;
    TDataSource *m_source = nullptr;
    DataSetModel *m_model = nullptr;
    std::unique_ptr<PasswordLink> m_passwordLink;
    bool m_passwordTyped = false;
    QString m_typedPassword;
};
