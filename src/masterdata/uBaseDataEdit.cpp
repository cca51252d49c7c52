/*
 * Edits one base-data record of a module in a dialog whose input controls come from the module's
 * field definitions. The record is read from the server by key into dtsDetail; a new record starts
 * from field defaults and the FieldValueList presets. Only field changes made after that filling
 * count as typed input, which decides whether closing asks to save. ProcSave posts the record,
 * fills an automatic code, checks required fields, then runs CheckBeforeSave, InitSave,
 * ClientCheckParentNo, serverSave and AfterSaveDone in that order, stopping at the first error
 * text. Every check returns its error as text, with "" meaning it passed.
 */
#include "masterdata/uBaseDataEdit.h"

#include "core/Packet.h"
#include "forms/BaseDataAccess.h"
#include "forms/ControlFactory.h"
#include "forms/DialogButtons.h"
#include "forms/FieldBinder.h"
#include "forms/FieldControls.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "masterdata/BaseDataSaveRules.h"
#include "masterdata/MaterialStructure.h"
#include "masterdata/uCacheFunctions.h"
#include "metadata/ModuleStores.h"
#include "rpc/Errors.h"
#include "server/BaseDataCaches.h"
#include "server/CallFailure.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "server/ServerMethodsBaseClient.h"
#include "sql/FieldValues.h"
#include "sql/ModuleQuery.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {
namespace Internal {

// InitForm picks the window width: WideWidth when the edit panel has more than WideFromControls
// input controls, NarrowWidth otherwise.
constexpr int NarrowWidth = 420;
constexpr int WideWidth = 800;
constexpr int WideFromControls = 16;
// BottomHeight is the fixed height of the button row, and InitForm also adds it to the panel's
// height when it sizes the window.
constexpr int BottomHeight = 80;
// ImageSave is the image index of the Save button, also used on the save and overwrite questions.
constexpr int ImageSave = 12;
// CancelGap is the horizontal space placeButtons leaves between Save and Cancel.
constexpr int CancelGap = 32;
const QString LineBreak = QStringLiteral("\n");
const QString Indent = QStringLiteral("    ");

// For example, Bracketed("Code", "A01") gives "Code【A01】:" plus a line break, and the caller
// appends its message after it.
QString Bracketed(const QString &caption, const QString &value)
{
    return caption + QStringLiteral("【") + value + QStringLiteral("】:") + LineBreak;
}

// A numeric field holding 0 counts as empty, so a required key of 0 fails requiredFieldsCheck. Any
// other field counts as empty only when it is null.
bool IsEmptyValue(const core::Field &field)
{
    return field.isNull() || (core::isNumericKind(field.kind()) && field.asFloat() == 0);
}

}   // namespace Internal

// TimeRecordCode builds a code from the environment's current time and uses the predicate to tell
// whether a code is already taken in the module's cache. Without caches, every code counts as
// free.
QString NewTimeRecordCode(const forms::FormEnvironment &env, const metadata::TModuleClass &module)
{
    return TimeRecordCode(env.now(), [&](const QString &code) {
        return env.caches && !env.caches->FindBaseDataKeyByCode(module.ModuleCode, code).isEmpty();
    });
}

// The window's name is the module code followed by "Edit". The base InitForm names the module from
// that name.
TfrmBaseDataEdit::TfrmBaseDataEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module,
                                   QWidget *parent)
    : forms::TfrmBase(env, module.ModuleCode + QStringLiteral("Edit"), parent), m_module(module)
{
    MP = &module;
    setWindowTitle(QStringLiteral("编辑基本资料"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The main panel stretches, and the fixed-height bottom row below it holds the Save and Cancel
    // buttons.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    layout->addWidget(pnlMain, 1);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(Internal::BottomHeight);
    layout->addWidget(pnlBottom);
    ckbKeepEdit = new QCheckBox(QStringLiteral("继续录入"), pnlBottom);
    ckbKeepEdit->setObjectName(QStringLiteral("ckbKeepEdit"));
    ckbKeepEdit->hide();
    btnSave = forms::CreateImageButton(pnlBottom, QStringLiteral("btnSave"), QStringLiteral("保存 (Ctrl+S)"),
                                       Internal::ImageSave, QSize(160, 48), true);
    btnSave->setToolTip(QStringLiteral("Ctrl+S"));
    btnCancel = forms::CreateImageButton(pnlBottom, QStringLiteral("btnCancel"), QStringLiteral("取消 (Esc)"),
                                         forms::ImageCancel, QSize(120, 48));
    // Enter in a field is no click on either button: saving is Ctrl+S, leaving Esc.
    btnSave->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseDataEdit::btnSaveClick);
    // As an observer of dtsDetail, the form receives its field changes in dataSetEvent. The
    // destructor removes it again.
    dtsDetail.addObserver(this);
    // Cancel goes through closeEvent, so typed input that was not saved still gets the save
    // question.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TfrmBaseDataEdit::~TfrmBaseDataEdit()
{
    // The observer goes first, so no change of dtsDetail during teardown calls back into this
    // form.
    dtsDetail.removeObserver(this);
    // The bound controls go before the record they show.
    delete pnlMain;
    pnlMain = nullptr;
}

// ---- creation and showing

void TfrmBaseDataEdit::InitForm()
{
    forms::TfrmBase::InitForm();   // names the module from the window's name, which ends in "Edit"
    // MP is pointed at this form's module again after the base initialisation, before rights and
    // the record are read.
    MP = &m_module;
    InitOperationRight();
    // The record is read before CreateModuleControl binds the controls to dtsDetail.
    OpenRecord();
    const metadata::ModuleStores &stores = *env().modules;
    // For example, 17 input controls give an 800-wide window, while 16 keep it at 420.
    const bool wide =
        stores.CountInputControls(m_module.ModuleNo, 1, metadata::InputPanel::Edit) > Internal::WideFromControls;
    resize(wide ? Internal::WideWidth : Internal::NarrowWidth, height());
    setWindowTitle(forms::Translate(QStringLiteral("编辑")) + QStringLiteral("【") +
                   stores.GetModuleNameByCode(m_module.ModuleCode) + QStringLiteral("】"));
    // The panel is 16 narrower than the window to leave room for the layout's 8-pixel left and
    // right margins.
    pnlMain->setFixedWidth(width() - 16);
    CreateModuleControl(pnlMain, m_module.ModuleNo, 1, &dtsDetail, 2, false);
    // The controls decide the height: the panel's, the bottom row and the margins.
    resize(width(), pnlMain->height() + Internal::BottomHeight + 8);
    FormIsInitialized = true;
}

void TfrmBaseDataEdit::OpenRecord()
{
    MP = &m_module;
    OpenThisDataset(KeyFieldValue);
}

void TfrmBaseDataEdit::showEvent(QShowEvent *event)
{
    forms::TfrmBase::showEvent(event);
    // Each showing starts with IsOk false and the closing question not yet asked, so a window
    // shown again behaves like a fresh one.
    IsOk = false;
    m_closingAsked = false;
    placeButtons();
    // Finance fields stay masked unless the employee may view them or is a system administrator.
    forms::SetFinanceFieldMask(dtsDetail, m_module.MasterFinanceFieldList,
                               env().employee.canViewFinanceField || env().employee.systemAdministrator);
    // Focus goes to the first enabled, editable line edit that is bound to a field, in
    // findChildren order. When there is none, focus is left as it is.
    for (QWidget *control : pnlMain->findChildren<QWidget *>()) {
        auto *edit = qobject_cast<QLineEdit *>(control);
        if (edit && edit->isEnabled() && !edit->isReadOnly() && forms::BinderOf(edit)) {
            edit->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void TfrmBaseDataEdit::resizeEvent(QResizeEvent *event)
{
    forms::TfrmBase::resizeEvent(event);
    placeButtons();
}

void TfrmBaseDataEdit::placeButtons()
{
    // Save in the middle, Cancel beside it; both move left when Cancel would be cut.
    const int top = (pnlBottom->height() - btnSave->height()) / 2;
    // Worked example: a 400-wide row with Save 160 and Cancel 120 gives left = 120. The overflow
    // is 120 + 160 + 32 + 120 − 400 = 32, so left becomes 88 and Cancel ends exactly at 400. qMax
    // keeps Save from moving past the left edge.
    int left = (pnlBottom->width() - btnSave->width()) / 2;
    const int overflow = left + btnSave->width() + Internal::CancelGap + btnCancel->width() - pnlBottom->width();
    if (overflow > 0)
        left = qMax(0, left - overflow);
    btnSave->move(left, top);
    btnCancel->move(left + btnSave->width() + Internal::CancelGap, top);
}

bool TfrmBaseDataEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a typed field goes on to the next one (a reference field opens its picker instead).
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // PopUpEdit is left out so that Enter keeps its own handling there.
    if (edit && event->type() == QEvent::KeyPress && !qobject_cast<forms::PopUpEdit *>(edit)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true consumes the key, so it never reaches the edit itself.
            focusNextChild();
            return true;
        }
    }
    return forms::TfrmBase::eventFilter(watched, event);
}

void TfrmBaseDataEdit::AfterFormShow()
{
    // The click goes through btnSaveClick, so an automatic save runs the same checks and the same
    // CloseAfterSaved handling as a user's click.
    if (AutoSaveAfterShow)
        btnSave->click();
}

void TfrmBaseDataEdit::SetViewOnly()
{
    // A hidden, disabled Save also makes hasUnsavedInput false, so a view-only window closes
    // without the save question.
    btnSave->setEnabled(false);
    btnSave->hide();
    // The data set's fields and the controls are both made read-only. Combo boxes and buttons have
    // no read-only mode, so they are disabled instead.
    for (int i = 0; i < dtsDetail.fieldCount(); ++i)
        dtsDetail.field(i).setReadOnly(true);
    for (QWidget *control : pnlMain->findChildren<QWidget *>()) {
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setReadOnly(true);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(control))
            text->setReadOnly(true);
        else if (qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractButton *>(control))
            control->setEnabled(false);
    }
}

// ---- the record

void TfrmBaseDataEdit::OpenThisDataset(const QString &strKeyFieldValue)
{
    // The request reads table 1 of the module, limited by the row condition built from the key.
    const sql::ModuleDataRequest request{.kind = sql::ModuleRequestKind::TableData,
                                         .moduleNo = m_module.ModuleNo,
                                         .tableNo = 1,
                                         .condition = sql::BaseDataRowCondition(m_module, strKeyFieldValue)};
    server::GetModuleData(dtsDetail, request);
    afterOpen();
}

void TfrmBaseDataEdit::dataSetEvent(core::DataSetEvent event, int, const core::Field *)
{
    // Only field changes made while m_watchingInput is set count as typed. afterOpen clears the
    // flag while it fills in names, defaults and presets, so that filling never counts as the
    // user's input.
    if (event == core::DataSetEvent::FieldChanged && m_watchingInput)
        m_inputTyped = true;
}

void TfrmBaseDataEdit::afterOpen()
{
    m_watchingInput = false;
    m_inputTyped = false;
    // If the read failed, the data set is inactive: the flags are reset, but KeyFieldValue and the
    // record are left as they were.
    if (!dtsDetail.isActive())
        return;
    // An empty result gives an empty KeyFieldValue, which the later checks treat as a new record.
    KeyFieldValue = dtsDetail.isEmpty() ? QString() : forms::DataSetKeyValue(dtsDetail, m_module.PrimaryKeyField);
    if (WriteForeignFieldAfterOpen && !dtsDetail.isEmpty()) {
        CacheInitForeignTable(env(), m_module.ModuleNo, 1, dtsDetail, true);
        // The names filled from the caches are no change of the user's.
        dtsDetail.mergeChangeLog();
    }
    // An existing record goes straight into edit, so the bound controls can write into it.
    if (!dtsDetail.isEmpty()) {
        dtsDetail.first();
        dtsDetail.edit();
    } else {
        // A new row receives each table field's non-empty DefaultValue as text.
        dtsDetail.append();
        for (const metadata::TModuleFieldClass *field : env().modules->TableFields(m_module.ModuleNo, 1))
            if (core::Field *column = dtsDetail.findField(forms::ColumnOfFieldName(field->FieldName));
                column && !field->DefaultValue.isEmpty())
                sql::SetFieldFromText(*column, field->DefaultValue, false);
    }
    // FieldValueList presets are applied last and override both the stored values and the
    // defaults. Names that have no column are skipped.
    for (auto it = FieldValueList.cbegin(); it != FieldValueList.cend(); ++it)
        if (core::Field *column = dtsDetail.findField(it.key()))
            sql::SetFieldFromText(*column, it.value().toString(), false);
    m_watchingInput = true;
}

void TfrmBaseDataEdit::postRecord()
{
    // Browse state means nothing is pending, so there is nothing to post.
    if (dtsDetail.state() == core::DataSetState::Browse)
        return;
    // Empty dates and texts are stored as nothing, not as empty values.
    for (int i = 0; i < dtsDetail.fieldCount(); ++i)
        sql::ClearEmptyDateField(dtsDetail.field(i));
    // post can throw core::DataSetError. Its callers in this file, ProcSave and automaticCode,
    // turn that into an error text.
    dtsDetail.post();
}

bool TfrmBaseDataEdit::hasUnsavedInput() const
{
    // Only what the user typed and no save took: a record opened and left alone closes without a question,
    // and input that a refused save posted is not lost without one.
    return !dtsDetail.isEmpty() && btnSave->isEnabled() && !btnSave->isHidden() && m_inputTyped;
}

// ---- saving

void TfrmBaseDataEdit::btnSaveClick()
{
    // The guard stops a view-only window (see SetViewOnly) from saving, whatever calls this.
    if (!btnSave->isEnabled() || btnSave->isHidden())
        return;
    const QString error = ProcSave();
    if (!error.isEmpty()) {
        forms::ShowErrorMessage(error);
        return;
    }
    if (CloseAfterSaved) {
        // m_closingAsked is set before accept, so closing after a save asks no question.
        m_closingAsked = true;
        accept();
    }
}

QString TfrmBaseDataEdit::ProcSave()
{
    if (!dtsDetail.isActive() || dtsDetail.isEmpty())
        return forms::Translate(QStringLiteral("没有数据。"));   // the record could not be read: nothing to save
    try {
        // Posting first lets the checks see the values held by the controls.
        postRecord();
    } catch (const core::DataSetError &e) {
        return e.message();
    }
    // The automatic code is filled before the required-field check, which skips the code field
    // anyway.
    if (QString error = automaticCode(); !error.isEmpty())
        return error;
    // The module's captions are applied to the fields before the checks, so error texts name
    // fields by their captions.
    sql::ApplyFieldCaptions(*env().modules, dtsDetail, m_module.ModuleNo, 1);
    if (QString error = requiredFieldsCheck(); !error.isEmpty())
        return error;
    try {
        // The steps run in this fixed order, and the first non-empty text stops the save. An
        // exception from any step becomes its message.
        for (auto step :
             {&TfrmBaseDataEdit::CheckBeforeSave, &TfrmBaseDataEdit::InitSave, &TfrmBaseDataEdit::ClientCheckParentNo,
              &TfrmBaseDataEdit::serverSave, &TfrmBaseDataEdit::AfterSaveDone})
            if (QString error = (this->*step)(); !error.isEmpty())
                return error;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // IsOk becomes true only after every step has passed, including the server save.
    IsOk = true;
    return {};
}

// These hooks check nothing here. A module form overrides them to add its own checks before and
// after the save.
QString TfrmBaseDataEdit::CheckBeforeSave() { return {}; }
QString TfrmBaseDataEdit::AfterSaveDone() { return {}; }

QString TfrmBaseDataEdit::automaticCode()
{
    core::Field *key = m_module.PrimaryKeyField.isEmpty() ? nullptr : dtsDetail.findField(m_module.PrimaryKeyField);
    core::Field *code = dtsDetail.findField(m_module.PrimaryCodeField);
    // This applies only to a self-typed module (ModuleNo equals ParentModuleNo) that has both key
    // and code columns, and only for a new record whose key is still null.
    if (!key || !code || m_module.ModuleNo != m_module.ParentModuleNo || !key->isNull())
        return {};
    const core::DataSet *cached = forms::CachedBaseData(env(), m_module.ModuleCode, true);
    if (!cached)
        return {};
    const core::Field *parent = dtsDetail.findField(QStringLiteral("ParentNo"));
    // NextSelfTypeCode works from the synchronised cache, the chosen parent (0 when there is no
    // ParentNo column) and the code the user entered.
    const QString next = NextSelfTypeCode(*cached,
                                          {.keyColumn = m_module.PrimaryKeyField,
                                           .codeColumn = m_module.PrimaryCodeField,
                                           .parentNo = parent ? parent->asLargeInt() : 0,
                                           .enteredCode = code->asString()});
    try {
        // The record is edited and posted again only when the computed code differs from the
        // entered one.
        if (next != code->asString()) {
            dtsDetail.edit();
            code->setText(next);
            postRecord();
        }
    } catch (const core::DataSetError &e) {
        return e.message();
    }
    return {};
}

QString TfrmBaseDataEdit::requiredFieldsCheck() const
{
    for (const metadata::TModuleFieldClass *field : env().modules->TableFields(m_module.ModuleNo, 1)) {
        const core::Field *column = dtsDetail.findField(forms::ColumnOfFieldName(field->FieldName));
        // An empty code is no gap: the save gives it the server's time.
        if (!field->RequiredFlag || !column ||
            column->name().compare(m_module.PrimaryCodeField, Qt::CaseInsensitive) == 0)
            continue;
        // A looked-up field is filled when its key is.
        const QStringList checked = field->KeyFieldName.isEmpty()
            ? QStringList{column->name()}
            : field->KeyFieldName.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // A looked-up field is checked through its key columns. For example, KeyFieldName
        // "SupplierNo,GoodsNo" checks both columns, and the first empty one returns the error
        // under the looked-up field's caption.
        for (const QString &name : checked) {
            const core::Field *value = dtsDetail.findField(forms::ColumnOfFieldName(name.trimmed()));
            if (value && Internal::IsEmptyValue(*value))
                return QStringLiteral("【") + forms::Translate(field->FieldCaption) + QStringLiteral("】: ") +
                    forms::Translate(QStringLiteral("此项是必填项。"));
        }
    }
    return {};
}

QString TfrmBaseDataEdit::InitSave()
{
    if (core::Field *code = dtsDetail.findField(m_module.PrimaryCodeField)) {
        // For example, " A01 " becomes "A01". A blank code gets a new time-based code that is not
        // yet in the cache.
        QString text = code->asString().trimmed();
        if (text.isEmpty())
            text = NewTimeRecordCode(env(), m_module);
        if (text != code->asString()) {
            dtsDetail.edit();
            code->setText(text);
            postRecord();
        }
        // The code's characters are checked only after trimming and filling.
        if (!IsValidRecordCode(text))
            return Internal::Bracketed(code->displayLabel(), text) +
                forms::Translate(QStringLiteral("它包含有无效的字符。"));
    }
    if (!m_module.PrimaryNameField.isEmpty())
        if (QString error = CheckPrimaryName(); !error.isEmpty())
            return error;
    // Only the two component modules can form an assembly loop, so only they get the cycle check.
    if (m_module.ModuleCode == SelfMadeComponentModule || m_module.ModuleCode == OutsourcingComponentModule)
        if (QString error = componentCycleCheck(); !error.isEmpty())
            return error;
    static const QStringList mappingModules{QStringLiteral("frmSupplierGoodsMapping"),
                                            QStringLiteral("frmCustomerGoodsMapping"),
                                            QStringLiteral("frmSupplierMaterialMapping")};
    // For the mapping modules, the outcome of the duplicate-key check is the outcome of InitSave.
    if (mappingModules.contains(m_module.ModuleCode))
        return CheckSupplierCustomerGoodsKeyField();
    return {};
}

QString TfrmBaseDataEdit::CheckPrimaryName()
{
    const metadata::TModuleFieldClass *nameField =
        env().modules->GetModuleFieldRecord(m_module.ModuleNo, 1, m_module.PrimaryNameField);
    const core::Field *name = dtsDetail.findField(m_module.PrimaryNameField);
    // The name is checked only when its field definition is marked unique and both the record and
    // the cache have the column.
    if (!nameField || !nameField->IsUnique || !name)
        return {};
    const core::DataSet *cached = forms::CachedBaseData(env(), m_module.ModuleCode, false);
    const core::Field *cachedName = cached ? cached->findField(m_module.PrimaryNameField) : nullptr;
    if (!cachedName)
        return {};
    const QString wanted = name->asString().trimmed();
    for (const auto &[key, text] : forms::KeyedRows(*cached, m_module.PrimaryKeyField, m_module.PrimaryNameField)) {
        // The comparison is trimmed and case-insensitive, and the record's own row is skipped. For
        // example, "Bolt" clashes with a cached " bolt " held under another key.
        if (text.trimmed().compare(wanted, Qt::CaseInsensitive) == 0 && key != KeyFieldValue)
            return Internal::Bracketed(forms::Translate(nameField->FieldCaption), wanted) +
                server::HintTextOfCode(QStringLiteral("SaveHint_UseByAnotherRecord"));
    }
    return {};
}

QString TfrmBaseDataEdit::ClientCheckParentNo()
{
    const core::Field *parent = dtsDetail.findField(QStringLiteral("ParentNo"));
    // A null or 0 parent means the record sits at the top level, so there is no parent to check.
    if (!parent || parent->isNull() || parent->asLargeInt() == 0)
        return {};
    const QString newParent = parent->asString();
    if (newParent == KeyFieldValue)
        return QStringLiteral("【") + forms::Translate(QStringLiteral("上级类别")) + QStringLiteral("】") +
            forms::Translate(QStringLiteral("不允许是其本身。"));
    if (KeyFieldValue.isEmpty())
        return {};   // a new record has no descendants
    const core::DataSet *cached = forms::CachedBaseData(env(), m_module.ModuleCode, true);
    if (!cached)
        return {};
    // A non-empty result is the key of the row under this record that was chosen as its parent.
    // That row's name is shown in the error.
    const QString descendant = DescendantChosenAsParent(*cached, m_module.PrimaryKeyField, QStringLiteral("ParentNo"),
                                                        KeyFieldValue, newParent);
    if (descendant.isEmpty())
        return {};
    const QString name =
        env().caches->GetBaseDataFieldValue(m_module.ModuleCode, descendant, m_module.PrimaryNameField, false);
    return QStringLiteral("【") + name + QStringLiteral("】: ") +
        server::HintTextOfCode(QStringLiteral("SaveHint_ParentTypeCanNotBeSubTypeOfItself"));
}

QString TfrmBaseDataEdit::componentCycleCheck()
{
    const core::Field *assembly = dtsDetail.findField(m_module.FirstPrimaryKeyField);
    const core::Field *component = dtsDetail.findField(m_module.SecondPrimaryKeyField);
    if (!assembly || !component || assembly->isNull() || component->isNull())
        return {};
    // An empty cycle means putting the component under the assembly creates no loop through the
    // combined component lists.
    const QList<qint64> cycle =
        ComponentCycle(CombinedMaterialComponents(env()), assembly->asLargeInt(), component->asLargeInt());
    if (cycle.isEmpty())
        return {};
    // Named by the field that shows the assembly's name (else its first shown field), as the cache has it.
    QString caption = assembly->displayLabel();
    QString value = assembly->asString();
    const metadata::ModuleStores &stores = *env().modules;
    // The caption and value come from the first field that looks up the assembly key. A later
    // field that shows the referenced module's name field replaces them, and then the search
    // stops.
    for (const metadata::TModuleFieldClass *field : stores.TableFields(m_module.ModuleNo, 1)) {
        const metadata::TModuleClass *referenced = stores.GetModuleProperty(field->RefModuleNo);
        if (!referenced || field->KeyFieldName.compare(m_module.FirstPrimaryKeyField, Qt::CaseInsensitive) != 0)
            continue;
        const QString source = metadata::ModuleStores::GetSourceColumnName(*field);
        const bool isName = source.compare(referenced->PrimaryNameField, Qt::CaseInsensitive) == 0;
        if (caption == assembly->displayLabel() || isName) {
            caption = forms::Translate(field->FieldCaption);
            value = env().caches->GetBaseDataFieldValue(referenced->ModuleCode, assembly->asString(), source, false);
        }
        if (isName)
            break;
    }
    const QString error = Internal::Bracketed(caption, value) +
        forms::Translate(QStringLiteral("它在自己的组成清单中。")) + Internal::LineBreak +
        DescribeMaterialCycle(env(), cycle);
    // The hint and the structure window appear only when the form is visible. A save made while
    // hidden just returns the text.
    if (isVisible()) {
        forms::ShowHintMessage(error);
        ShowMaterialStructure(env(), component->asLargeInt(), this);
    }
    return error;
}

QString TfrmBaseDataEdit::CheckSupplierCustomerGoodsKeyField()
{
    const core::Field *first = dtsDetail.findField(m_module.FirstPrimaryKeyField);
    const core::Field *second = dtsDetail.findField(m_module.SecondPrimaryKeyField);
    const core::Field *code = dtsDetail.findField(m_module.PrimaryCodeField);
    const core::DataSet *cached = forms::CachedBaseData(env(), m_module.ModuleCode, true);
    if (!first || !second || !cached)
        return {};
    // The cache joins two-column keys with ",". For example, first 5 and second 9 look up "5,9".
    const QString existingKey = first->asString() + QLatin1Char(',') + second->asString();
    QString existingCode;
    bool found = false;
    for (const auto &[key, text] : forms::KeyedRows(*cached, m_module.PrimaryKeyField, m_module.PrimaryCodeField)) {
        if (key == existingKey) {
            found = true;
            existingCode = text;
            break;
        }
    }
    const QString enteredCode = code ? code->asString() : QString();
    // There is no clash when no row holds these keys, or when that row is this record with the
    // same code.
    if (!found || (existingKey == KeyFieldValue && existingCode == enteredCode))
        return {};
    auto shownOf = [&](const QString &keyColumn) -> const core::Field * {
        for (const metadata::TModuleFieldClass *field : env().modules->TableFields(m_module.ModuleNo, 1))
            if (field->RefModuleNo > 0 && field->KeyFieldName.compare(keyColumn, Qt::CaseInsensitive) == 0)
                if (const core::Field *shown = dtsDetail.findField(forms::ColumnOfFieldName(field->FieldName));
                    shown && shown->name() != keyColumn)
                    return shown;
        return nullptr;
    };
    auto describe = [&](const QString &codeValue) {
        QStringList items;
        if (const core::Field *f = shownOf(first->name()))
            items << f->displayLabel() + QStringLiteral(": ") + f->asString();
        if (code)
            items << code->displayLabel() + QStringLiteral(": ") + codeValue;
        if (const core::Field *f = shownOf(second->name()))
            items << f->displayLabel() + QStringLiteral(": ") + f->asString();
        return items.join(QStringLiteral(", "));
    };
    using forms::Translate;
    const QString text = Translate(QStringLiteral("该项已经存在于另一个记录中了。")) + Internal::LineBreak +
        Translate(QStringLiteral("当前记录")) + QStringLiteral(": ") + describe(enteredCode) + Internal::LineBreak +
        Internal::LineBreak + Translate(QStringLiteral("记录")) + QStringLiteral("2: ") + describe(existingCode) +
        Internal::LineBreak;
    const bool overwrite =
        forms::AskDangerQuestion(text + Internal::LineBreak + Translate(QStringLiteral("即将执行以下操作")) +
                                     QStringLiteral("：【") + Translate(QStringLiteral("覆盖")) + QStringLiteral("】") +
                                     Internal::LineBreak + Translate(QStringLiteral("是否要继续？")),
                                 Translate(QStringLiteral("覆盖")), Internal::ImageSave);
    // Declining the overwrite returns the clash description as the save's error.
    if (!overwrite)
        return text;
    // The save goes on as an update of the record that holds the keys.
    const std::unique_ptr<core::DataSet> edited = dtsDetail.clone();
    edited->first();
    OpenThisDataset(existingKey);
    // If the record holding the keys cannot be read, the clash text stops the save.
    if (dtsDetail.isEmpty())
        return text;
    sql::CopyFieldValuesExcept(*edited, dtsDetail, m_module.PrimaryKeyField);
    postRecord();
    return {};
}

QString TfrmBaseDataEdit::serverSave()
{
    // With no pending changes, the save succeeds without a server call.
    if (!dtsDetail.hasChanges())
        return {};
    if (!env().proxy)
        return forms::Translate(QStringLiteral("没有连接到服务器。"));
    const QString enteredCode =
        m_module.PrimaryCodeField.isEmpty() ? QString() : forms::DataSetKeyValue(dtsDetail, m_module.PrimaryCodeField);
    // key goes to the server as the current key and comes back as the saved record's key, which
    // fills KeyFieldValue for a new record.
    QString key = KeyFieldValue;
    QString otherKey;
    int hint = 0;
    try {
        hint =
            env().proxy->SaveBaseData(env().userDatabaseCode, m_module.ModuleNo, core::wrapPacket(dtsDetail.toPacket()),
                                      key, otherKey, env().employee.employeeNo);
    } catch (const rpc::RemoteError &e) {
        // The server answered and refused (a right, a bad record): no network trouble, its own words.
        return forms::Translate(QStringLiteral("服务器拒绝保存。")) + Internal::LineBreak + e.message();
    } catch (const rpc::Error &e) {
        return server::CallFailureText(e);
    }
    KeyFieldValue = key;
    // A positive hint is the server's refusal with a reason. For the edited-by-others hint, the
    // other record is this record itself.
    if (hint > 0) {
        if (hint == server::HintNumber(QStringLiteral("SaveHint_EditByOthers")))
            otherKey = KeyFieldValue;
        return editedByOthersText(hint, otherKey, enteredCode);
    }
    // Merging the change log clears hasChanges, and clearing m_inputTyped means closing now asks
    // no question.
    dtsDetail.mergeChangeLog();
    m_inputTyped = false;
    updateModuleCache();
    if (!CloseAfterSaved)
        OpenThisDataset(KeyFieldValue);   // the stored version, so that the next save is not taken for a stale one
    return {};
}

QString TfrmBaseDataEdit::editedByOthersText(int hint, const QString &otherKey, const QString &enteredCode)
{
    const QString hintText = server::HintText(hint);
    const core::Field *code = dtsDetail.findField(m_module.PrimaryCodeField);
    if (otherKey.isEmpty() || !code)
        return hintText;
    // The other record as the server has it now.
    server::BaseDataCaches &caches = *env().caches;
    // The cache is synchronised first, so the text shows the other record's current code, name and
    // edit time.
    caches.SyncBaseData(m_module.ModuleCode);
    auto other = [&](const QString &column) {
        return caches.GetBaseDataFieldValue(m_module.ModuleCode, otherKey, column, false);
    };
    const core::Field *name = dtsDetail.findField(m_module.PrimaryNameField);
    // The edit time is read from the module's EditDateField, or from "EditDate" when none is set.
    const QString editDate = m_module.EditDateField.isEmpty() ? QStringLiteral("EditDate") : m_module.EditDateField;
    return Internal::Bracketed(code->displayLabel(), enteredCode) + hintText + Internal::LineBreak + Internal::Indent +
        code->displayLabel() + QStringLiteral(": ") + other(m_module.PrimaryCodeField) + Internal::LineBreak +
        Internal::Indent + (name ? name->displayLabel() : m_module.PrimaryNameField) + QStringLiteral(": ") +
        other(m_module.PrimaryNameField) + Internal::LineBreak + Internal::Indent +
        forms::Translate(QStringLiteral("编辑时间")) + QStringLiteral(": ") + other(editDate) + Internal::LineBreak;
}

void TfrmBaseDataEdit::updateModuleCache()
{
    server::BaseDataCaches *caches = env().caches;
    // Without caches, there is nothing to update after the save.
    if (!caches)
        return;
    // A system module's cache is not synchronised by edit time: it is read again whole.
    if (metadata::ModuleStores::IsSystemModule(m_module.ModuleNo))
        caches->forget(m_module.ModuleCode);
    // Synchronising brings the saved record into the module's cache, which the lists and lookups
    // of the module read.
    caches->SyncBaseData(m_module.ModuleCode);
}

// ---- closing

void TfrmBaseDataEdit::closeEvent(QCloseEvent *event)
{
    // The question is asked at most once per showing. Whatever the answer, the close then goes on
    // to the base handler.
    if (!m_closingAsked && hasUnsavedInput()) {
        m_closingAsked = true;
        if (forms::AskQuestion(forms::Translate(QStringLiteral("数据未保存。")) + Internal::LineBreak +
                                   forms::Translate(QStringLiteral("是否要保存？")),
                               forms::Translate(QStringLiteral("保存")), Internal::ImageSave))
            btnSaveClick();
    }
    forms::TfrmBase::closeEvent(event);
}

}   // namespace masterdata
