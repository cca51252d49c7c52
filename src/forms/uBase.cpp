/*
 * Implements the shared base of module windows and its dialog variant. On the first show, TfrmBase
 * resolves its module from its object name, translates itself and hooks every line edit; a
 * single-shot 64 ms timer then calls AfterFormShow once. Reference pickers, grid-cell editing,
 * search panels and print/export templates all look up field metadata through the environment's
 * module stores, and they write picked values into a bound data set through Internal::SetColumn
 * and FillReference. AfterFormShow, AfterSelectRefData and SelectUnreferencedFieldValue are empty
 * hooks here. TfrmBaseDialog adds OK/Cancel buttons, with OK gated by CheckBeforeOK.
 */
#include "forms/uBase.h"

#include "core/DataSet.h"
#include "forms/BaseDataAccess.h"
#include "forms/BaseDataPicker.h"
#include "forms/DataGrid.h"
#include "forms/DatePicker.h"
#include "forms/DialogButtons.h"
#include "forms/FieldBinder.h"
#include "forms/FieldControls.h"
#include "forms/GridColumns.h"
#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/QuantityLimit.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "output/Printing.h"
#include "sql/FieldValues.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace forms {
namespace Internal {

QString NotBuiltText(const QString &detail)
{
    return Translate(QStringLiteral("模板功能尚未完成。")) + QLatin1Char('\n') + detail;
}

// Sets a column of the edited record; a refusal is shown (the record keeps its other values).
bool SetColumn(core::DataSet &dataSet, const QString &column, const core::Value &value)
{
    core::Field *field = dataSet.findField(column);
    // An unknown column returns false silently, without a message.
    if (!field)
        return false;
    try {
        // Only a browsing data set is switched to edit; an insert or edit already in progress is
        // kept, so several columns collect in one pending record.
        if (dataSet.state() == core::DataSetState::Browse)
            dataSet.edit();
        field->setValue(value);
        return true;
    } catch (const core::DataSetError &error) {
        ShowErrorMessage(error.message());
        return false;
    }
}

// After a pick (or a cancel, `picked` null): the key column and every column of the module table that is
// looked up through the same key from the same module.
void FillReference(const metadata::ModuleStores &stores, core::DataSet &dataSet, const metadata::TModuleFieldClass &field,
                   const metadata::TModuleClass &referenced, const core::DataSet *picked)
{
    // Matches fields of the same table that have the same referenced module and the same key name,
    // compared without case. The field itself matches too.
    for (const metadata::TModuleFieldClass *other : stores.TableFields(field.ModuleNo, field.TableNo)) {
        if (other->RefModuleNo != field.RefModuleNo || other->KeyFieldName.compare(field.KeyFieldName, Qt::CaseInsensitive) != 0)
            continue;
        const QString column = ColumnOfFieldName(other->FieldName);
        if (picked) {
            const core::Field *source = picked->findField(metadata::ModuleStores::GetSourceColumnName(*other));
            // A column that is missing from the picked row writes an empty value rather than
            // keeping the old one.
            SetColumn(dataSet, column, source ? source->value() : core::Value());
        } else {
            SetColumn(dataSet, column, core::Value());
        }
    }
    if (picked) {
        // CopyFieldValues writes without going through SetColumn, so the edit state is entered
        // here first.
        if (dataSet.state() == core::DataSetState::Browse)
            dataSet.edit();
        sql::CopyFieldValues(*picked, dataSet, referenced.PrimaryKeyField, field.KeyFieldName);
    } else {
        SetColumn(dataSet, field.KeyFieldName, core::Value());
    }
}

} // namespace Internal

TfrmBase::TfrmBase(const FormEnvironment &env, const QString &formName, QWidget *parent)
    : QDialog(parent), FormCreatedTime(QDateTime::currentDateTime()), m_env(env)
{
    setObjectName(formName);
    setWindowTitle(QStringLiteral("基窗口"));
    resize(784, 562);
    timerForExecAfterFormShow = new QTimer(this);
    timerForExecAfterFormShow->setObjectName(QStringLiteral("timerForExecAfterFormShow"));
    // Deferring by 64 ms lets AfterFormShow run from the event loop after the window is on screen,
    // not inside showEvent.
    timerForExecAfterFormShow->setInterval(64);
    timerForExecAfterFormShow->setSingleShot(true);
    connect(timerForExecAfterFormShow, &QTimer::timeout, this, [this] {
        timerForExecAfterFormShow->stop();
        AfterFormShow();
    });
    createTemplateMenus();
    InstallHotKeyHandler(this);
}

TfrmBase::~TfrmBase() = default;

void TfrmBase::createTemplateMenus()
{
    pmnPrint = new QMenu(this);
    pmnPrint->setObjectName(QStringLiteral("pmnPrint"));
    NDesignPrintingTemplate = pmnPrint->addAction(QStringLiteral("设计打印模板"));
    NDesignPrintingTemplate->setObjectName(QStringLiteral("NDesignPrintingTemplate"));
    NResetPrintingTemplate = pmnPrint->addAction(QStringLiteral("重置打印模板"));
    NResetPrintingTemplate->setObjectName(QStringLiteral("NResetPrintingTemplate"));
    pmnExport = new QMenu(this);
    pmnExport->setObjectName(QStringLiteral("pmnExport"));
    NDesignExportingTemplate = pmnExport->addAction(QStringLiteral("设计导出模板"));
    NDesignExportingTemplate->setObjectName(QStringLiteral("NDesignExportingTemplate"));
    NResetExportingTemplate = pmnExport->addAction(QStringLiteral("重置导出模板"));
    NResetExportingTemplate->setObjectName(QStringLiteral("NResetExportingTemplate"));
    using output::TemplateKind;
    connect(NDesignPrintingTemplate, &QAction::triggered, this, [this] { DesignTemplate(TemplateKind::Printing); });
    connect(NResetPrintingTemplate, &QAction::triggered, this, [this] { ResetTemplate(TemplateKind::Printing); });
    connect(NDesignExportingTemplate, &QAction::triggered, this, [this] { DesignTemplate(TemplateKind::Exporting); });
    connect(NResetExportingTemplate, &QAction::triggered, this, [this] { ResetTemplate(TemplateKind::Exporting); });
}

// ---- lifecycle

void TfrmBase::showEvent(QShowEvent *event)
{
    if (!FormIsInitialized) {
        InitForm();
        FormIsInitialized = true;
    }
    // InitComponentEvents sets the flag itself; panels built later are hooked in
    // CreateModuleControl instead.
    if (!ComponentIsInitialized)
        InitComponentEvents();
    // This guard schedules AfterFormShow only once in the window's life, even when it is hidden
    // and shown again.
    if (!AlreadyExecAfterFormShow) {
        AlreadyExecAfterFormShow = true;
        timerForExecAfterFormShow->start();
    }
    QDialog::showEvent(event);
}

void TfrmBase::closeEvent(QCloseEvent *event)
{
    if (!TabKey.isEmpty()) {
        // TabKey is copied and cleared before emitting, so the signal fires only once even if the
        // window is closed again.
        const QString key = TabKey;
        TabKey.clear();
        emit tabCloseRequested(key);
    }
    QDialog::closeEvent(event);
}

void TfrmBase::InitForm()
{
    const QString moduleCode = metadata::ModuleStores::StripNumericSuffix(objectName());
    // MP stays null when there are no module stores or the code is unknown. Rights then deny
    // everything except to a system administrator, and the search and template methods return
    // empty results.
    MP = m_env.modules ? m_env.modules->GetModulePropertyByCode(moduleCode) : nullptr;
    if (MP)
        setWindowTitle(m_env.modules->GetModuleNameByCode(moduleCode));
    AttachImageList(this);
    InitOperationRight();
    // Runs after the module title is set, so that title also passes through Translate.
    TranslateForm(this);
    FormIsInitialized = true;
}

void TfrmBase::InitComponentEvents()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->installEventFilter(this);
    ComponentIsInitialized = true;
}

bool TfrmBase::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    const bool bound = BinderOf(edit) != nullptr;
    // Hovering moves focus to the edit and selects its text; for bound edits this happens only
    // when DBEditAutoSetFocus is set.
    if (event->type() == QEvent::Enter && (!bound || DBEditAutoSetFocus) && edit->isEnabled()) {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
    }
    // A bound reference picker changes only through its picker: Enter opens it.
    auto *popUp = qobject_cast<PopUpEdit *>(edit);
    // On a bound PopUpEdit, Enter opens the picker and is consumed, so the key press goes no
    // further.
    if (popUp && bound && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            popUp->clickButton();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBase::AfterSelectRefData(QWidget *) {}
void TfrmBase::SelectUnreferencedFieldValue(int, const QString &) {}
void TfrmBase::AfterFormShow() {}

// ---- rights

void TfrmBase::InitOperationRight()
{
    // The environment loads and keeps the employee's operation rights per module; asking once warms it.
    if (MP && m_env.hasOperationRight && !m_env.employee.systemAdministrator)
        m_env.hasOperationRight(MP->ModuleNo, QStringLiteral("add"));
}

bool TfrmBase::GetOperationRight(const QString &operationCode) const
{
    // The administrator check comes before the MP check, so an administrator is allowed even in a
    // window with no module.
    if (m_env.employee.systemAdministrator)
        return true;
    if (!MP)
        return false;
    // The code is lower-cased, so "Add" and "add" ask for the same right.
    return m_env.allowsOperation(MP->ModuleNo, operationCode.toLower());
}

// ---- panels and grids

void TfrmBase::showProblems(const QStringList &problems)
{
    if (problems.isEmpty())
        return;
    ShowErrorMessage(Translate(QStringLiteral("模块的字段定义有误，以下控件未能完整创建：")), problems.join(QLatin1Char('\n')));
}

ControlPanelBuild TfrmBase::CreateModuleControl(QWidget *panel, int moduleNo, int tableNo, core::DataSet *dataSet,
                                                int widthMultiple, bool horizontal)
{
    ModuleControlOptions options;
    options.dataSet = dataSet;
    options.widthMultiple = widthMultiple;
    options.horizontal = horizontal;
    // Bound controls write into their data set; unbound ones, such as search-panel fields, only
    // get a key and text.
    options.handlers.selectReference = [this](PopUpEdit *control) {
        if (BinderOf(control))
            DBButtonEditSelectData(control);
        else
            ButtonEditSelectData(control);
    };
    ControlPanelBuild build = forms::CreateModuleControl(m_env, this, panel, moduleNo, tableNo, options);
    // Panels built after the first showing get the common events too.
    if (ComponentIsInitialized)
        for (QLineEdit *edit : panel->findChildren<QLineEdit *>())
            edit->installEventFilter(this);
    showProblems(build.problems);
    return build;
}

void TfrmBase::CreateGridColumns(DataGrid &grid, int moduleNo, int tableNo)
{
    forms::CreateGridColumns(*m_env.modules, grid, moduleNo, tableNo, [this](DataGrid *g) { return SelectGridCellValue(g); });
}

// ---- pickers

QString TfrmBase::ProcRefField(core::DataSet &table, const QString &refModuleCode, const QString &keyColumn,
                               const QString &nameColumn, const QString &nameValue)
{
    // An empty result means success; a non-empty one is the error text. For example, an unmatched
    // nameValue X yields "【X】" followed by the invalid-data message.
    if (refModuleCode.isEmpty() || !table.findField(keyColumn))
        return {};
    const metadata::TModuleClass *module = m_env.modules->GetModulePropertyByCode(refModuleCode);
    const core::DataSet *rows = module ? CachedBaseData(m_env, refModuleCode, false) : nullptr;
    const core::Field *name = rows ? rows->findField(module->PrimaryNameField) : nullptr;
    const core::Field *key = rows ? rows->findField(module->PrimaryKeyField) : nullptr;
    if (name && key) {
        for (int row = 0; row < rows->recordCount(); ++row) {
            // The first row whose name matches exactly, with case significant, is used.
            if (rows->valueAt(row, name->index()).toString() != nameValue)
                continue;
            Internal::SetColumn(table, keyColumn, rows->valueAt(row, key->index()));
            if (table.findField(nameColumn))
                Internal::SetColumn(table, nameColumn, nameValue);
            return {};
        }
    }
    return QStringLiteral("【") + nameValue + QStringLiteral("】") + Translate(QStringLiteral("该数据是无效的。"));
}

void TfrmBase::ButtonEditSelectData(PopUpEdit *control)
{
    // The field is found from the control's help context and help keyword, always in table 1.
    const metadata::TModuleFieldClass *field = m_env.modules->GetModuleFieldRecord(HelpContext(control), 1, HelpKeyword(control));
    const metadata::TModuleClass *referenced = field ? m_env.modules->GetModuleProperty(field->RefModuleNo) : nullptr;
    if (!referenced) {
        if (field)
            SelectUnreferencedFieldValue(field->ModuleNo, field->FieldName);
        return;
    }
    core::DataSet picked;
    if (!SelectBaseDataRow(m_env, referenced->ModuleCode, picked))
        return;
    const core::Field *key = picked.findField(referenced->PrimaryKeyField);
    const core::Field *source = picked.findField(metadata::ModuleStores::GetSourceColumnName(*field));
    // The key is shown as an integer, or as "0" when the picked row has no key column.
    control->setKey(key ? QString::number(key->asLargeInt()) : QStringLiteral("0"));
    control->setText(source ? source->asString() : QString());
    // The search panel hears of the pick as of any other change.
    emit control->textEdited(control->text());
}

void TfrmBase::DBButtonEditSelectData(PopUpEdit *control)
{
    FieldBinder *binder = BinderOf(control);
    core::DataSet *dataSet = binder ? binder->dataSet() : nullptr;
    const metadata::TModuleFieldClass *field = m_env.modules->GetModuleFieldRecord(HelpContext(control), 1, HelpKeyword(control));
    // Read-only fields, unbound controls and unknown fields ignore the picker.
    if (!dataSet || !field || field->ReadOnlyFlag)
        return;
    // A non-positive RefModuleNo means there is no referenced module, so the subclass hook decides
    // what to do.
    if (field->RefModuleNo <= 0) {
        SelectUnreferencedFieldValue(field->ModuleNo, field->FieldName);
        return;
    }
    if (field->KeyFieldName.isEmpty())
        return;
    const metadata::TModuleClass *referenced = m_env.modules->GetModuleProperty(field->RefModuleNo);
    if (!referenced) {
        ShowErrorMessage(Translate(QStringLiteral("模块的字段定义有误：")),
                         m_env.modules->DescribeModule(field->ModuleNo) + QStringLiteral(" 【") + field->FieldName +
                             QStringLiteral("】: ") + Translate(QStringLiteral("引用的模块不存在")) + QStringLiteral(" (") +
                             QString::number(field->RefModuleNo) + QLatin1Char(')'));
        return;
    }
    core::DataSet picked;
    const bool chosen = SelectBaseDataRow(m_env, referenced->ModuleCode, picked);
    // The data set is put into edit mode only when it is browsing and positioned on a record.
    if (dataSet->state() == core::DataSetState::Browse && dataSet->recNo() > 0)
        dataSet->edit();
    // A cancel clears the reference: the key and everything looked up through it.
    Internal::FillReference(*m_env.modules, *dataSet, *field, *referenced, chosen ? &picked : nullptr);
    const core::Field *key = dataSet->findField(field->KeyFieldName);
    // The control gets "0" when the key column is missing or is not an integer kind.
    control->setKey(key && core::isIntegerKind(key->kind()) ? QString::number(key->asLargeInt()) : QStringLiteral("0"));
    AfterSelectRefData(control);
}

void TfrmBase::QuickSelectDatetime(DataComboBox *periodBox) { ApplyQuickPeriod(m_env, *periodBox); }

void TfrmBase::DBComboBoxEhRefreshButtonClick(DataComboBox *combo)
{
    bool fixedList = false;
    // The first item counts as the blank entry only when both its data and its text are empty, so
    // the refill can keep it.
    const bool hasEmptyItem = combo->count() > 0 && combo->itemData(0).toString().isEmpty() && combo->itemText(0).isEmpty();
    const QString problem = FillComboBoxItems(m_env, *combo, HelpContext(combo), HelpKeyword(combo), hasEmptyItem, fixedList, true);
    if (!problem.isEmpty())
        ShowErrorMessage(problem);
}

bool TfrmBase::SelectDate(const QVariant &initial, QDateTime &chosen) { return forms::SelectDate(initial, chosen, this); }

bool TfrmBase::GridEditButtonClick(QWidget *gridOrPart)
{
    // Walks up the parent chain, so a click on an inner editor or viewport still finds its grid.
    for (QWidget *w = gridOrPart; w; w = w->parentWidget())
        if (auto *grid = qobject_cast<DataGrid *>(w))
            return SelectGridCellValue(grid);
    return false;
}

bool TfrmBase::SelectGridCellValue(DataGrid *grid)
{
    core::DataSet *dataSet = grid ? grid->dataSet() : nullptr;
    if (!MP || !dataSet || grid->gridReadOnly)
        return false;
    const metadata::TModuleFieldClass *field = m_env.modules->GetModuleFieldRecord(MP->ModuleNo, grid->tableNo, grid->focusedFieldName());
    if (!field)
        return false;
    if (!MP->StorageLocationCodeQuantityField.isEmpty() &&
        field->FieldName.compare(MP->StorageLocationCodeQuantityField, Qt::CaseInsensitive) == 0) {
        ShowHintMessage(Translate(QStringLiteral("库位数量录入尚未完成。")));
        return false;
    }
    if (field->ReadOnlyFlag)
        return false;
    const QString column = ColumnOfFieldName(field->FieldName);
    // Date fields get the date picker; every other field must be a reference with a key name.
    if (field->FieldDataTypeCode == QLatin1String("date")) {
        const core::Field *cell = dataSet->findField(column);
        QDateTime chosen;
        if (!SelectDate(cell ? cell->asString() : QString(), chosen))
            return false;
        return Internal::SetColumn(*dataSet, column, chosen);
    }
    const metadata::TModuleClass *referenced = m_env.modules->GetModuleProperty(field->RefModuleNo);
    if (!referenced || field->KeyFieldName.isEmpty())
        return false;
    core::DataSet picked;
    if (!SelectBaseDataRow(m_env, referenced->ModuleCode, picked))
        return false;
    // Unlike DBButtonEditSelectData, a cancel here returns false above and leaves the row
    // untouched.
    Internal::FillReference(*m_env.modules, *dataSet, *field, *referenced, &picked);
    return true;
}

void TfrmBase::DrawQuantityLimitColor(DataGrid *grid)
{
    // The colour depends only on the row; the column name is ignored. Without a data set the
    // colour is an invalid QColor.
    grid->setCellStyle([grid](int row, const QString &) {
        const core::DataSet *dataSet = grid->dataSet();
        CellStyle style;
        style.colour = dataSet ? QuantityLimitColor(*dataSet, row) : QColor();
        return style;
    });
}

void TfrmBase::btnHelpClick()
{
    ShowHintMessage(Translate(QStringLiteral("请联系")) + QLatin1Char('\n') + QCoreApplication::organizationName());
}

// ---- search panels

sql::SearchCondition TfrmBase::BuildSearchCondition(const QWidget *panel) const
{
    if (!MP)
        return {};
    return sql::BuildSearchCondition(*m_env.modules, *MP, ReadSearchInputs(panel));
}

QString TfrmBase::BuildSearchFilter(const QWidget *panel, const core::DataSet &dataSet) const
{
    if (!MP)
        return {};
    return sql::BuildSearchFilter(*m_env.modules, *MP, dataSet, ReadSearchInputs(panel));
}

void TfrmBase::ClearSearchPanel(QWidget *panel) { forms::ClearSearchPanel(panel); }

void TfrmBase::SetSearchPanelChangeHandler(QWidget *panel, const std::function<void()> &handler)
{
    forms::SetSearchPanelChangeHandler(panel, handler);
}

// ---- templates

QString TfrmBase::TemplatePath(output::TemplateKind kind) const
{
    return MP ? output::TemplateFileName(m_env.softwareDataPath, MP->ModuleCode, kind) : QString();
}

QString TfrmBase::CreateDefaultTemplate(const QString &path, output::TemplateKind)
{
    if (!MP)
        return Translate(QStringLiteral("该窗口没有模块。"));
    // Returns the error text, which is empty on success, as the callers below expect.
    return output::CreateDocumentTemplate(output::DocumentLayoutFromModule(*m_env.modules, *MP, IsPrintSmallPaper), path);
}

void TfrmBase::DesignTemplate(output::TemplateKind kind)
{
    const QString path = TemplatePath(kind);
    if (path.isEmpty()) {
        // When the path is empty, CreateDefaultTemplate is still called so that its text, for
        // example the no-module message, explains why.
        ShowErrorMessage(Internal::NotBuiltText(CreateDefaultTemplate(path, kind)));
        return;
    }
    // An existing template is kept and is created only when missing, so edits made in the designer
    // survive.
    if (!QFileInfo::exists(path)) {
        const QString error = CreateDefaultTemplate(path, kind);
        if (!error.isEmpty()) {
            ShowErrorMessage(Translate(QStringLiteral("操作失败。")), error);
            return;
        }
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowErrorMessage(Translate(QStringLiteral("操作失败。")), Translate(QStringLiteral("文件")) + QStringLiteral(": ") + path);
}

void TfrmBase::ResetTemplate(output::TemplateKind kind)
{
    const QString path = TemplatePath(kind);
    // Rewrites the template unconditionally, replacing the designed file.
    const QString error = CreateDefaultTemplate(path, kind);
    if (path.isEmpty()) {
        ShowErrorMessage(Internal::NotBuiltText(error));
        return;
    }
    if (!error.isEmpty())
        ShowErrorMessage(Translate(QStringLiteral("操作失败。")) + QLatin1Char('\n') +
                             Translate(QStringLiteral("可能该文件正在使用中。")) + QLatin1Char('\n') +
                             Translate(QStringLiteral("文件")) + QStringLiteral(": ") + path,
                         error);
}

QString TfrmBase::EnsureTemplate(output::TemplateKind kind)
{
    const QString path = TemplatePath(kind);
    if (path.isEmpty()) {
        ShowErrorMessage(Internal::NotBuiltText(CreateDefaultTemplate(path, kind)));
        return {};
    }
    if (!QFileInfo::exists(path)) {
        const QString error = CreateDefaultTemplate(path, kind);
        if (!error.isEmpty()) {
            ShowErrorMessage(Translate(QStringLiteral("操作失败。")), error);
            return {};
        }
    }
    return path;
}

bool TfrmBase::PrintDataSet(const core::DataSet &dataSet, const core::DataSet *master)
{
    // A hint is shown only when both sets are empty; a non-empty master alone still prints.
    if (dataSet.isEmpty() && (!master || master->isEmpty())) {
        ShowHintMessage(Translate(QStringLiteral("没有数据。")));
        return false;
    }
    const QString path = EnsureTemplate(output::TemplateKind::Printing);
    if (path.isEmpty())
        return false;
    QTemporaryDir work;
    // The filled copy keeps the template's file name inside a temporary directory, so the template
    // itself stays untouched. The directory is removed when work goes out of scope, after
    // printing.
    const QString filled = work.filePath(QFileInfo(path).fileName());
    const output::FillResult fill = output::FillTemplate(master, dataSet, path, filled);
    QString error = fill.error;
    // A cancelled fill skips printing and shows no error, but the method still returns false.
    if (error.isEmpty() && !fill.cancelled)
        error = output::PrintWorkbook(filled).error;
    if (!error.isEmpty())
        ShowErrorMessage(Translate(QStringLiteral("打印失败。")), error);
    return error.isEmpty() && !fill.cancelled;
}

bool TfrmBase::ExportDataSet(const core::DataSet &dataSet, const core::DataSet *master, const QString &targetPath)
{
    const QString path = EnsureTemplate(output::TemplateKind::Exporting);
    if (path.isEmpty())
        return false;
    // The filled result is written straight to targetPath.
    const output::FillResult fill = output::FillTemplate(master, dataSet, path, targetPath);
    if (!fill.error.isEmpty())
        ShowErrorMessage(Translate(QStringLiteral("导出失败。")), fill.error);
    return fill.error.isEmpty() && !fill.cancelled;
}

// ---- dialog

TfrmBaseDialog::TfrmBaseDialog(const FormEnvironment &env, const QString &formName, QWidget *parent)
    : TfrmBase(env, formName, parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    layout->addWidget(pnlMain, 1);
    const DialogButtonPair buttons = AddDialogButtons(*this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The enabled check keeps a hot key from pressing a disabled OK, and CheckBeforeOK can
        // veto closing.
        if (!btnOK->isEnabled() || !CheckBeforeOK())
            return;
        IsOK = true;
        accept();
    });
}

void TfrmBaseDialog::showEvent(QShowEvent *event)
{
    // Reset before the base handler runs, so InitForm and the later AfterFormShow see it as false.
    IsOK = false;
    TfrmBase::showEvent(event);
}

} // namespace forms
