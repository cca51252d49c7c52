/*
 * Builds the employee login dialog. It lists the employees from the employee base-data cache who
 * may log in, and preselects the one remembered in Config.ini together with that employee's
 * remembered token; an auto-login countdown can click OK. btnOKClick sends the key and password to
 * the server. On acceptance it stores the key, token and auto-login choice and closes with IsOK;
 * on refusal it drops a stale token. The remembered section and key come from the employee
 * module's table and key field, with fixed fallback names when the module is missing.
 */
#include "shell/EmployeeLogin.h"

#include "core/IniFile.h"
#include "forms/ClientState.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFunctions.h"
#include "server/RemoteCalls.h"
#include "server/BaseDataCaches.h"
#include "shell/AutoLoginCountdown.h"
#include "shell/ClientEnvironment.h"
#include "shell/ClientGlobals.h"
#include "shell/FormRegistry.h"
#include "shell/RememberedLogin.h"
#include "shell/SelectUserDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace shell {

namespace {

const QString EmployeeModuleCode = QStringLiteral("frmEmployee");

QString T(const char *text)
{
    return forms::Translate(QString::fromUtf8(text));
}

QString Bracketed(const QString &text)
{
    return QStringLiteral("【") + text + QStringLiteral("】");
}

// Stops the countdown when the user opens the employee list.
class EmployeeComboBox final : public QComboBox {
public:
    // The countdown is created after this box, so the box holds a reference to the dialog's
    // pointer rather than its value; it sees the countdown once that is assigned, and the null
    // check covers any earlier popup.
    EmployeeComboBox(QWidget *parent, AutoLoginCountdown *&countdown) : QComboBox(parent), m_countdown(countdown) {}
    void showPopup() override
    {
        if (m_countdown)
            m_countdown->stop();
        QComboBox::showPopup();
    }

private:
    AutoLoginCountdown *&m_countdown;
};

} // namespace

TfrmEmployeeLogin::TfrmEmployeeLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmployeeLogin"));
    setWindowTitle(T("员工登陆"));
    setFixedSize(384, 250);
    // Null when the metadata has no employee module; fillEmployees and the remember section and
    // key fall back instead of failing.
    MPEmployee = metadata::GetModulePropertyByCode(EmployeeModuleCode);

    cbbEmployee = new EmployeeComboBox(this, countdown);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPasswordHint = new QLabel(T("提示：系统管理员初始密码默认为空"), this);
    lblPasswordHint->setWordWrap(true);
    edtPassword->setToolTip(lblPasswordHint->text());
    btnOK = new QPushButton(T("确定") + QStringLiteral(" (Enter)"), this);
    btnClearRecord = new QPushButton(T("清除记录 (F8)"), this);   // the language table holds the whole caption
    btnHelp = new QPushButton(T("帮助") + QStringLiteral(" (F2)"), this);
    // Hidden until showEvent, so it appears only once the dialog is on screen.
    btnHelp->setVisible(false);
    btnOK->setDefault(true);
    // When the countdown runs out it clicks OK; it is also given a test that reports whether an
    // employee is selected.
    countdown = new AutoLoginCountdown(
        this, [this] { btnOK->click(); }, [this] { return !selectedKey().isEmpty(); });

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(T("员工"), this), 0, 0);
    grid->addWidget(cbbEmployee, 0, 1);
    grid->addWidget(new QLabel(T("密码"), this), 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(lblPasswordHint, 2, 1);
    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(countdown->CheckBoxAutoLogin);
    autoRow->addWidget(countdown->lblCountDown);
    autoRow->addStretch();
    autoRow->addWidget(btnOK);
    grid->addLayout(autoRow, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnClearRecord);
    buttons->addWidget(btnHelp);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // The list is filled first so that findData can find the remembered key; an unknown or empty
    // key gives -1, which leaves no employee selected.
    fillEmployees();
    const QString config = Globals().ConfigIniFileName;
    const QString rememberedKey = core::IniReadString(config, rememberSection(), rememberKey());
    cbbEmployee->setCurrentIndex(cbbEmployee->findData(rememberedKey));
    edtPassword->setText(rememberedLogin().token());
    // The remembered token belongs to the remembered employee: choosing another one empties the box.
    connect(cbbEmployee, &QComboBox::currentIndexChanged, this, [this, rememberedKey] {
        // The box is emptied only while it still holds the token; a password the user has typed is
        // kept.
        if (selectedKey() != rememberedKey && edtPassword->text() == rememberedLogin().token())
            edtPassword->clear();
    });
    countdown->reset(forms::IsInDevelopment());
    // Auto login is ticked only when the stored value is exactly "1".
    countdown->CheckBoxAutoLogin->setChecked(
        core::IniReadString(config, rememberSection(), QStringLiteral("AutoLogin")) == QStringLiteral("1"));

    connect(btnOK, &QPushButton::clicked, this, &TfrmEmployeeLogin::btnOKClick);
    connect(btnClearRecord, &QPushButton::clicked, this, &TfrmEmployeeLogin::btnClearRecordClick);
    connect(btnHelp, &QPushButton::clicked, this, [] { OpenModuleDialog(QStringLiteral("frmAboutUs"), false); });
    PrepareGeneralForm(this);
}

QString TfrmEmployeeLogin::rememberSection() const
{
    // With no module or no table name the section is "Employee"; rememberKey falls back to
    // "EmployeeNo" in the same way.
    return MPEmployee && !MPEmployee->TableName.isEmpty() ? MPEmployee->TableName : QStringLiteral("Employee");
}

QString TfrmEmployeeLogin::rememberKey() const
{
    return MPEmployee && !MPEmployee->PrimaryKeyField.isEmpty() ? MPEmployee->PrimaryKeyField : QStringLiteral("EmployeeNo");
}

RememberedLogin TfrmEmployeeLogin::rememberedLogin() const
{
    return RememberedLogin(Globals().ConfigIniFileName, rememberSection());
}

QString TfrmEmployeeLogin::selectedKey() const
{
    // With no selection the result is an empty string, which btnOKClick and the countdown's test
    // treat as no employee chosen.
    return cbbEmployee->currentIndex() >= 0 ? cbbEmployee->currentData().toString() : QString();
}

void TfrmEmployeeLogin::fillEmployees()
{
    server::BaseDataCache *cache = MPEmployee ? ClientBaseData().PointToAndSyncBaseData(EmployeeModuleCode) : nullptr;
    if (!cache || !cache->isOpen())
        return;   // the failure was shown; the list stays empty
    core::DataSet &ds = cache->dtsDetailSource;
    // The key, code and name fields are required; CanLoginSystem is optional, and when it is
    // absent every employee is listed.
    const core::Field *key = ds.findField(MPEmployee->PrimaryKeyField);
    const core::Field *code = ds.findField(MPEmployee->PrimaryCodeField);
    const core::Field *name = ds.findField(MPEmployee->PrimaryNameField);
    const core::Field *canLogin = ds.findField(QStringLiteral("CanLoginSystem"));
    if (!key || !code || !name)
        return;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (canLogin && !canLogin->asBoolean())
            continue;
        // The shown text is code and name, for example "A01 | Sales", and the key is kept as item
        // data so that findData can match remembered and preselected keys.
        cbbEmployee->addItem(code->asString() + QStringLiteral(" | ") + name->asString(), key->asString());
    }
}

void TfrmEmployeeLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so SelectedOperatorNo may be set after construction and before the
    // dialog is shown.
    procSelectedOperatorNo();
    btnHelp->setVisible(true);
}

void TfrmEmployeeLogin::procSelectedOperatorNo()
{
    if (SelectedOperatorNo < 0)
        return;
    // A number not in the list leaves the current selection, but the box is still locked below.
    const int index = cbbEmployee->findData(QString::number(SelectedOperatorNo));
    if (index >= 0)
        cbbEmployee->setCurrentIndex(index);
    cbbEmployee->setEnabled(false);
    edtPassword->clear();
    edtPassword->setFocus();
    // A repeated login never submits by itself: the countdown stops and the cursor waits in the
    // empty password box.
    countdown->stop();
}

void TfrmEmployeeLogin::btnOKClick()
{
    const QString key = selectedKey();
    if (key.isEmpty()) {
        forms::ShowHintMessage(Bracketed(T("员工")) + T("不能为空。"));
        cbbEmployee->setFocus();
        return;
    }
    // The trimmed text is written back, so the password sent and any remembered token match what
    // the box shows.
    edtPassword->setText(edtPassword->text().trimmed());
    // The server checks the password, the login right and the stop flag, and binds the session.
    const QString password = edtPassword->text();
    const RememberedLogin remembered = rememberedLogin();
    // An empty string means the server accepted the login; any other text is the refusal, which is
    // translated and shown.
    const QString refusal = server::ServerEmployeeLogin(key.toInt(), password);
    if (!refusal.isEmpty()) {
        // A remembered token the server no longer takes is dropped: the employee types the password.
        if (!password.isEmpty() && password == remembered.token()) {
            remembered.forget();
            edtPassword->clear();
            edtPassword->setFocus();
        }
        forms::ShowHintMessage(Bracketed(cbbEmployee->currentText()) + forms::Translate(refusal));
        return;
    }
    EmployeeNo = key.toInt();
    const QString config = Globals().ConfigIniFileName;
    // A token for the remembered employee only: another employee's token must not stay behind.
    if (core::IniReadString(config, rememberSection(), rememberKey()) != key)
        remembered.forget();
    core::IniWriteString(config, rememberSection(), rememberKey(), key);
    // Passes the password, and a callback that asks the server for a login token for this
    // employee, to the remembered login of this section.
    remembered.loggedIn(password, [&] { return server::ServerIssueLoginToken(key.toInt()); });
    core::IniWriteString(config, rememberSection(), QStringLiteral("AutoLogin"),
                         countdown->CheckBoxAutoLogin->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Set before accept so that the caller, once exec returns, can read IsOK and EmployeeNo.
    IsOK = true;
    accept();
}

void TfrmEmployeeLogin::btnClearRecordClick()
{
    // Clears the remembered employee and token but leaves the AutoLogin flag as stored.
    cbbEmployee->setCurrentIndex(-1);
    edtPassword->clear();
    const QString config = Globals().ConfigIniFileName;
    core::IniWriteString(config, rememberSection(), rememberKey(), QString());
    rememberedLogin().forget();
}

} // namespace shell
