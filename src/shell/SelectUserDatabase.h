#pragma once
// Choosing the account set: name, password, interface language, creating an account set, changing its
// password, remembered entries and the automatic login countdown.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class AutoLoginCountdown;

// The checks of the account-set OK button before the server is asked: "" or the refusal text.
QString CheckUserDatabaseEntry(const QString &lowerCaseName, const QString &password);

class TfrmSelectUserDatabase final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectUserDatabase(QWidget *parent = nullptr);

    bool IsOK = false;
    bool ReCreateForm = false;

    QComboBox *cmbLanguage = nullptr;
    QLineEdit *edtDatabaseName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLabel *lblPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCreateUserDatabase = nullptr;
    QPushButton *btnModifyPassword = nullptr;
    QPushButton *btnClearRecord = nullptr;
    QPushButton *btnHelp = nullptr;
    AutoLoginCountdown *countdown = nullptr;

    void btnOKClick();
    void btnCreateUserDatabaseClick();
    void btnModifyPasswordClick();
    void btnClearRecordClick();
    void cmbLanguageChange(int index);

private:
    int m_languageIndex = 0;
};

// Creating an account set: five labelled boxes and the checks of the new name.
class TfrmCreateUserDatabase final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCreateUserDatabase(QWidget *parent = nullptr);

    bool IsOK = false;
    QLineEdit *edtDatabaseName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtConfirmPassword = nullptr;
    QLineEdit *edtContactInformation = nullptr;
    QLineEdit *edtChannelOfHearingAbout = nullptr;
    QPushButton *btnOK = nullptr;

    void btnOKClick();
};

// The rules of a new account-set name (already trimmed and in lower case): "" or the refusal text.
QString CheckNewUserDatabaseName(const QString &name, const QString &hint);

class TfrmModifyPassword final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyPassword(QWidget *parent = nullptr);

    bool IsOK = false;
    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtConfirmNewPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};

// Asks for the new password; true when confirmed (then `password` is the old-password box's text).
bool AskNewPassword(QString &password, QString &newPassword, QWidget *parent = nullptr);

// Common preparation of a small form: hot keys (Esc closes, "(F5)" presses its button), centred.
void PrepareGeneralForm(QWidget *form);

} // namespace shell
