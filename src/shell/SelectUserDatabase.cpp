/*
 * Builds the account-set login dialog and its two small dialogs for creating an account set and
 * changing a password. The main dialog fills its boxes from Config.ini (language, name, remembered
 * token, auto-login flag). It checks the entry locally, then asks the server. On success it writes
 * the name and auto-login flag back and exchanges a typed password for a remembered token.
 * Changing the language rejects the dialog with ReCreateForm set. The small dialogs report through
 * IsOK and their public boxes, which callers read after exec returns.
 */
#include "shell/SelectUserDatabase.h"

#include "core/IniFile.h"
#include "forms/ClientState.h"
#include "forms/HotKey.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/Language.h"
#include "server/RemoteCalls.h"
#include "shell/AutoLoginCountdown.h"
#include "shell/ClientGlobals.h"
#include "shell/FormRegistry.h"
#include "shell/RememberedLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

namespace {

const QString DatabaseSection = QStringLiteral("Database");
const QString LanguageSection = QStringLiteral("Language");
const QString CRLF = QStringLiteral("\r\n");

// Every caption goes through forms::Translate; a caption built from several calls is translated
// piece by piece.
QString T(const char *text)
{
    return forms::Translate(QString::fromUtf8(text));
}

QString Bracketed(const QString &text)
{
    return QStringLiteral("【") + text + QStringLiteral("】");
}

QString NotEmptyText(const QString &hint)
{
    return Bracketed(hint) + T("不能为空。");
}

// Read on each call, so later reads and writes follow the current Globals().ConfigIniFileName.
QString Config()
{
    return Globals().ConfigIniFileName;
}

// Holds only the file and section names, so the copy from each call reads and writes the same
// stored token.
RememberedLogin RememberedAccountSet()
{
    return RememberedLogin(Config(), DatabaseSection);
}

QLineEdit *PasswordBox(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Labelled boxes on a panel, OK and Cancel below; each box's hint is its label text.
QFormLayout *LabelledBoxes(QDialog *form, QPushButton *&ok, QPushButton *&cancel, const QString &okCaption)
{
    // OK is created but left unconnected, and each dialog wires it to its own checks; Cancel
    // rejects at once.
    auto *outer = new QVBoxLayout(form);
    auto *panel = new QWidget(form);
    panel->setObjectName(QStringLiteral("pnlMain"));
    auto *boxes = new QFormLayout(panel);
    outer->addWidget(panel);
    auto *buttons = new QHBoxLayout;
    ok = new QPushButton(okCaption, form);
    cancel = new QPushButton(T("取消") + QStringLiteral(" (Esc)"), form);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
    return boxes;
}

QLineEdit *AddBox(QFormLayout *boxes, const QString &label, QLineEdit *edit)
{
    // The OK handlers read the tooltip back as the field's name in their refusal messages.
    edit->setToolTip(label);
    boxes->addRow(label, edit);
    return edit;
}

} // namespace

void PrepareGeneralForm(QWidget *form)
{
    forms::InstallHotKeyHandler(form);
    // Offsets the form by the difference between the two centres, using the form's current size,
    // so any resizing must happen before this call.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

QString CheckUserDatabaseEntry(const QString &lowerCaseName, const QString &password)
{
    // The name is tested first, so an empty name is reported even when the password is empty too.
    if (lowerCaseName.isEmpty())
        return NotEmptyText(T("账套"));
    // Only names ending in "_test" may go without a password: e.g. "demo_test" with an empty
    // password passes, "demo" does not.
    if (password.isEmpty() && !lowerCaseName.endsWith(QStringLiteral("_test")))
        return NotEmptyText(T("密码"));
    return {};
}

TfrmSelectUserDatabase::TfrmSelectUserDatabase(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectUserDatabase"));
    setWindowTitle(T("选择") + Bracketed(T("账套")));
    setFixedSize(416, 242);

    cmbLanguage = new QComboBox(this);
    edtDatabaseName = new QLineEdit(this);
    edtPassword = PasswordBox(this);
    QFont bold = edtDatabaseName->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    edtDatabaseName->setFont(bold);
    edtPassword->setFont(bold);
    lblPassword = new QLabel(T("密码"), this);
    btnOK = new QPushButton(T("确定") + QStringLiteral(" (Enter)"), this);
    btnCreateUserDatabase = new QPushButton(T("创建") + Bracketed(T("账套")) + QStringLiteral(" (F5)"), this);
    btnModifyPassword = new QPushButton(T("修改密码") + QStringLiteral(" (F6)"), this);
    btnClearRecord = new QPushButton(T("清除记录 (F8)"), this);   // the language table holds the whole caption
    btnHelp = new QPushButton(T("帮助") + QStringLiteral(" (F1)"), this);
    // The first callback presses OK; the second tells the countdown whether a name is filled in.
    countdown = new AutoLoginCountdown(
        this, [this] { btnOK->click(); }, [this] { return !edtDatabaseName->text().isEmpty(); });

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(T("语言"), this), 0, 0);
    grid->addWidget(cmbLanguage, 0, 1, 1, 2);
    grid->addWidget(new QLabel(T("账套"), this), 1, 0);
    grid->addWidget(edtDatabaseName, 1, 1, 1, 2);
    grid->addWidget(lblPassword, 2, 0);
    grid->addWidget(edtPassword, 2, 1, 1, 2);
    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(countdown->CheckBoxAutoLogin);
    autoRow->addWidget(countdown->lblCountDown);
    autoRow->addStretch();
    autoRow->addWidget(btnOK);
    grid->addLayout(autoRow, 3, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnCreateUserDatabase, btnModifyPassword, btnClearRecord, btnHelp})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 3);
    btnOK->setDefault(true);

    // Language list first, its handler only once the remembered choice is selected.
    const QStringList languages = metadata::CurrentLanguageTable().displayNames();
    for (int i = 0; i < languages.size(); ++i)
        cmbLanguage->addItem(languages[i], QString::number(i));
    if (cmbLanguage->count() == 0)
        cmbLanguage->addItem(QStringLiteral("中文"), QStringLiteral("0"));
    // A missing or non-numeric flag reads as 0, and negative values become 0. An index past the
    // list is clamped only for the combo, so m_languageIndex may keep the larger stored value.
    m_languageIndex = std::max(0, core::IniReadString(Config(), LanguageSection, QStringLiteral("LanguageFlag")).toInt());
    cmbLanguage->setCurrentIndex(std::min(m_languageIndex, cmbLanguage->count() - 1));
    connect(cmbLanguage, &QComboBox::currentIndexChanged, this, &TfrmSelectUserDatabase::cmbLanguageChange);

    server::ServerGetUserDatabaseTestList();   // read through; nothing here depends on it
    edtDatabaseName->setText(core::IniReadString(Config(), DatabaseSection, QStringLiteral("DatabaseName")));
    // The password box starts with the remembered token, not a typed password; the OK and
    // change-password handlers compare the box with it to tell the two apart.
    edtPassword->setText(RememberedAccountSet().token());
    countdown->reset(forms::IsInDevelopment());
    countdown->CheckBoxAutoLogin->setChecked(
        core::IniReadString(Config(), DatabaseSection, QStringLiteral("AutoLogin")) == QStringLiteral("1"));

    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectUserDatabase::btnOKClick);
    connect(btnCreateUserDatabase, &QPushButton::clicked, this, &TfrmSelectUserDatabase::btnCreateUserDatabaseClick);
    connect(btnModifyPassword, &QPushButton::clicked, this, &TfrmSelectUserDatabase::btnModifyPasswordClick);
    connect(btnClearRecord, &QPushButton::clicked, this, &TfrmSelectUserDatabase::btnClearRecordClick);
    connect(btnHelp, &QPushButton::clicked, this, [] { OpenModuleDialog(QStringLiteral("frmAboutUs"), false); });
    // Translated captions can be longer than the Chinese ones: the form widens rather than cutting them.
    setFixedSize(std::max(width(), sizeHint().width()), height());
    PrepareGeneralForm(this);   // centres the form at its final size
    (edtDatabaseName->text().isEmpty() ? edtDatabaseName : edtPassword)->setFocus();
}

void TfrmSelectUserDatabase::btnOKClick()
{
    // Lower-cases the name in the box itself, so the name that is checked, sent to the server and
    // saved is the lower-case form.
    edtDatabaseName->setText(edtDatabaseName->text().toLower());
    const QString name = edtDatabaseName->text();
    const QString password = edtPassword->text();
    if (const QString refusal = CheckUserDatabaseEntry(name, password); !refusal.isEmpty()) {
        forms::ShowHintMessage(refusal);
        (name.isEmpty() ? edtDatabaseName : edtPassword)->setFocus();
        return;
    }
    const RememberedLogin remembered = RememberedAccountSet();
    // An empty answer means the server accepted; any other text is its refusal, shown after the
    // bracketed name.
    const QString answer = server::ServerCheckDatabase(name, password);
    if (!answer.isEmpty()) {
        // A remembered token the server no longer takes (expired, password changed) is dropped: type the password.
        if (!password.isEmpty() && password == remembered.token()) {
            remembered.forget();
            edtPassword->clear();
            edtPassword->setFocus();
        }
        forms::ShowHintMessage(Bracketed(name) + answer);
        return;
    }
    Globals().UserDatabaseName = name;
    core::IniWriteString(Config(), DatabaseSection, QStringLiteral("DatabaseName"), name);
    // A typed password, or an empty one, is exchanged for a fresh token; a box that still holds
    // the remembered token writes nothing. E.g. box "abc" with stored token "T1":
    // ServerIssueLoginToken is called and its result is stored scrambled, or the entry is
    // forgotten when the result is empty.
    remembered.loggedIn(password, [] { return server::ServerIssueLoginToken(-1); });
    // Written only after a successful login, so a refused attempt keeps the previous auto-login
    // setting.
    core::IniWriteString(Config(), DatabaseSection, QStringLiteral("AutoLogin"),
                         countdown->CheckBoxAutoLogin->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    IsOK = true;
    accept();
}

void TfrmSelectUserDatabase::btnCreateUserDatabaseClick()
{
    TfrmCreateUserDatabase form(this);
    form.exec();
    if (!form.IsOK)
        return;
    edtDatabaseName->setText(form.edtDatabaseName->text());
    edtPassword->setText(form.edtPassword->text());
    // Logs straight into the new account set; because the box now holds a typed password, that
    // login also exchanges it for a token.
    btnOK->click();
}

void TfrmSelectUserDatabase::btnModifyPasswordClick()
{
    // A remembered entry holds a server-issued token, which the server never takes as the old password.
    QString password = edtPassword->text() == RememberedAccountSet().token() ? QString() : edtPassword->text();
    QString newPassword;
    // On confirmation, password holds whatever was left in the old-password box, possibly retyped.
    if (!AskNewPassword(password, newPassword, this))
        return;
    // The name is lower-cased only for this call. On success the box shows the new password, which
    // the next OK treats as typed. The failure message uses the button caption up to its first
    // space, dropping " (F6)".
    if (server::InterfaceUserDatabaseModifyPassword(edtDatabaseName->text().toLower(), password, newPassword))
        edtPassword->setText(newPassword);
    else
        forms::ShowHintMessage(btnModifyPassword->text().section(QLatin1Char(' '), 0, 0) + CRLF + T("失败。"));
}

void TfrmSelectUserDatabase::btnClearRecordClick()
{
    // Clears the name and the remembered token in both the boxes and Config.ini; the AutoLogin
    // flag and the language setting stay as stored.
    edtDatabaseName->clear();
    edtPassword->clear();
    core::IniWriteString(Config(), DatabaseSection, QStringLiteral("DatabaseName"), QString());
    RememberedAccountSet().forget();
}

void TfrmSelectUserDatabase::cmbLanguageChange(int index)
{
    // Ignores a selection of the language already in use.
    if (index == m_languageIndex)
        return;
    ReCreateForm = true;
    // currentIndexChanged passes -1 when the combo empties; that is stored as 0.
    m_languageIndex = std::max(0, index);
    metadata::SetLanguageIndex(m_languageIndex);
    core::IniWriteString(Config(), LanguageSection, QStringLiteral("LanguageFlag"), QString::number(m_languageIndex));
    // Rejecting with ReCreateForm set and IsOK still false lets the caller tell a language change
    // from Cancel.
    reject();
}

// ---- creating an account set

QString CheckNewUserDatabaseName(const QString &name, const QString &hint)
{
    const QString prefix = Bracketed(hint) + QStringLiteral(":") + CRLF;
    // Expects a non-empty name, because at(0) below needs one; btnOKClick tests for emptiness
    // before calling. E.g. "abcdefghi" fails here on length, "9abc" fails on the first character,
    // and "ab-c" fails in the loop.
    if (name.size() > 8)
        return prefix + T("长度不能大于") + QStringLiteral(" 8");
    if (!name.at(0).isLetter() && name.at(0) != QLatin1Char('_'))
        return prefix + T("要以字母开头。");
    for (const QChar c : name) {
        // The code limit keeps names to ASCII, since isLetterOrNumber also accepts letters of
        // other scripts.
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return prefix + T("只允许字母和数字。");
    }
    return {};
}

TfrmCreateUserDatabase::TfrmCreateUserDatabase(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCreateUserDatabase"));
    const QString caption = T("创建") + Bracketed(T("账套"));
    setWindowTitle(caption);
    QPushButton *cancel = nullptr;
    QFormLayout *boxes = LabelledBoxes(this, btnOK, cancel, caption);
    edtDatabaseName = AddBox(boxes, T("账套"), new QLineEdit(this));
    edtPassword = AddBox(boxes, T("密码"), PasswordBox(this));
    edtConfirmPassword = AddBox(boxes, T("确认密码"), PasswordBox(this));
    edtContactInformation = AddBox(boxes, T("联系方式"), new QLineEdit(this));
    edtContactInformation->setPlaceholderText(T("方便指导协助您"));
    edtChannelOfHearingAbout = AddBox(boxes, T("了解的渠道"), new QLineEdit(this));
    edtChannelOfHearingAbout->setPlaceholderText(T("您通过什么渠道了解到我们？"));
    setFixedWidth(336);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCreateUserDatabase::btnOKClick);
    PrepareGeneralForm(this);
    edtDatabaseName->setFocus();   // the buttons come first in the tab order
}

void TfrmCreateUserDatabase::btnOKClick()
{
    // Trimming in the box first means a name made only of spaces counts as empty.
    edtDatabaseName->setText(edtDatabaseName->text().trimmed());
    if (edtDatabaseName->text().isEmpty()) {
        forms::ShowHintMessage(NotEmptyText(edtDatabaseName->toolTip()));
        edtDatabaseName->setFocus();
        return;
    }
    edtDatabaseName->setText(edtDatabaseName->text().toLower());
    if (const QString refusal = CheckNewUserDatabaseName(edtDatabaseName->text(), edtDatabaseName->toolTip());
        !refusal.isEmpty()) {
        forms::ShowTimedHint(refusal);
        return;
    }
    // Only blank text is refused; the untrimmed passwords are what get compared and sent, so
    // surrounding spaces are kept.
    for (QLineEdit *box : {edtPassword, edtConfirmPassword}) {
        if (box->text().trimmed().isEmpty()) {
            forms::ShowHintMessage(NotEmptyText(box->toolTip()));
            box->setFocus();
            return;
        }
    }
    if (edtConfirmPassword->text() != edtPassword->text()) {
        forms::ShowHintMessage(Bracketed(edtConfirmPassword->toolTip()) + QStringLiteral("，") +
                               Bracketed(edtPassword->toolTip()) + QStringLiteral("：") + T("不一致。"));
        return;
    }
    QString password = edtPassword->text();
    const QString answer = server::ServerCreateUserDatabase3(edtDatabaseName->text(), password,
                                                             edtContactInformation->text(),
                                                             edtChannelOfHearingAbout->text());
    // An empty answer is success; any other text comes from the server and is translated before it
    // is shown.
    if (!answer.isEmpty()) {
        forms::ShowHintMessage(forms::Translate(answer));
        return;
    }
    forms::ShowHintMessage(CRLF + T("操作成功。"));
    IsOK = true;
    accept();
}

// ---- changing a password

TfrmModifyPassword::TfrmModifyPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModifyPassword"));
    setWindowTitle(T("修改密码"));
    QFormLayout *boxes = LabelledBoxes(this, btnOK, btnCancel, QStringLiteral("OK"));
    edtPassword = AddBox(boxes, T("旧密码"), PasswordBox(this));
    edtNewPassword = AddBox(boxes, T("新密码"), PasswordBox(this));
    edtConfirmNewPassword = AddBox(boxes, T("确认密码"), PasswordBox(this));
    setFixedWidth(320);
    connect(btnOK, &QPushButton::clicked, this, &TfrmModifyPassword::btnOKClick);
    PrepareGeneralForm(this);
    edtPassword->setFocus();
}

void TfrmModifyPassword::btnOKClick()
{
    // The old password must be non-blank too, so a remembered token that the caller blanked out
    // has to be typed.
    for (QLineEdit *box : {edtPassword, edtNewPassword, edtConfirmNewPassword}) {
        if (box->text().trimmed().isEmpty()) {
            forms::ShowHintMessage(NotEmptyText(box->toolTip()));
            box->setFocus();
            return;
        }
    }
    // Only the new password and its confirmation are compared; this dialog passes the old one on
    // without checking it.
    if (edtConfirmNewPassword->text() != edtNewPassword->text()) {
        forms::ShowHintMessage(Bracketed(edtConfirmNewPassword->toolTip()) + QStringLiteral("，") +
                               Bracketed(edtNewPassword->toolTip()) + QStringLiteral("：") + T("不一致。"));
        return;
    }
    IsOK = true;
    accept();
}

bool AskNewPassword(QString &password, QString &newPassword, QWidget *parent)
{
    TfrmModifyPassword form(parent);
    form.edtPassword->setText(password);
    // A known old password moves focus to the new-password box instead of the old-password box the
    // constructor chose.
    if (!password.isEmpty())
        form.edtNewPassword->setFocus();
    form.exec();
    if (!form.IsOK)
        return false;
    password = form.edtPassword->text();
    newPassword = form.edtNewPassword->text();
    return true;
}

} // namespace shell
