#pragma once
// The employee login: the employees who may log in, the password checked by the server, remembered
// employee and automatic login countdown.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace metadata {
class TModuleClass;
}

namespace shell {

class AutoLoginCountdown;
class RememberedLogin;

class TfrmEmployeeLogin final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEmployeeLogin(QWidget *parent = nullptr);

    int SelectedOperatorNo = -1;
    bool IsOK = false;
    int EmployeeNo = -1;   // the employee the server accepted (IsOK)

    QComboBox *cbbEmployee = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLabel *lblPasswordHint = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClearRecord = nullptr;
    QPushButton *btnHelp = nullptr;
    AutoLoginCountdown *countdown = nullptr;

    // Fixes the preselected employee (a repeated login): only the password is asked.
    void procSelectedOperatorNo();
    void btnOKClick();
    void btnClearRecordClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillEmployees();
    QString selectedKey() const;
    QString rememberSection() const;
    RememberedLogin rememberedLogin() const;
    QString rememberKey() const;

    const metadata::TModuleClass *MPEmployee = nullptr;
};

} // namespace shell
