/*
 * Maps module codes to window factories and keeps the list of module windows it has created. A
 * window comes from the factory registered under "T" plus the module code, or else from the
 * generic factory of the module's type; it is named after the code, with a number for each further
 * instance. Name lookups, modal display and the tab helpers all search that open-form list, and
 * the access checks use the rights held by the shell's ClientEnvironment. TGeneralFormObject holds
 * handlers, shared by module windows, for hot keys and closing.
 */
#include "shell/FormRegistry.h"

#include "core/DataSet.h"
#include "forms/FieldControls.h"
#include "forms/FormProperties.h"
#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "forms/uBase.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFunctions.h"
#include "shell/ClientEnvironment.h"
#include "shell/ClientGlobals.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace shell {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Function-local statics, so registration from other files' static initialisers finds the table
// already built; registering a name again replaces its factory.
QHash<QString, FormFactory> &ClassFactories()
{
    static QHash<QString, FormFactory> factories;
    return factories;
}

QHash<QString, FormFactory> &GenericFactories()
{
    static QHash<QString, FormFactory> factories;
    return factories;
}

// A QPointer becomes null when its widget is destroyed; pruning on each access lets callers
// dereference every entry.
QList<QPointer<QWidget>> &OpenForms()
{
    static QList<QPointer<QWidget>> forms;
    forms.removeAll(nullptr);
    return forms;
}

QString ModuleCaption(const QString &moduleCode)
{
    const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(moduleCode);
    return module ? forms::Translate(module->ModuleName) : moduleCode;
}

void ShowNotAvailable(const QString &moduleCode)
{
    forms::ShowHintMessage(forms::Translate(QStringLiteral("模块")) + QStringLiteral("【") + ModuleCaption(moduleCode) +
                               QStringLiteral("】:") + CRLF +
                               forms::Translate(QStringLiteral("该窗口在此版本中尚未提供。")),
                           moduleCode);
}

} // namespace

void RegisterFormClass(const QString &className, FormFactory factory)
{
    ClassFactories().insert(className, std::move(factory));
}

void RegisterGenericFormClass(const QString &moduleTypeCode, FormFactory factory)
{
    GenericFactories().insert(moduleTypeCode, std::move(factory));
}

bool IsFormClassRegistered(const QString &className)
{
    return ClassFactories().contains(className);
}

bool IsGenericFormClassRegistered(const QString &moduleTypeCode)
{
    return GenericFactories().contains(moduleTypeCode);
}

QString NewModuleFormName(const QString &moduleCode, const QStringList &openFormNames)
{
    // Matches only the code followed by "_" and digits, so a code that merely starts with this one
    // is not counted.
    const QRegularExpression numbered(QStringLiteral("^") + QRegularExpression::escape(moduleCode) +
                                      QStringLiteral("_(\\d+)$"));
    int highest = 0;
    for (const QString &name : openFormNames) {
        if (name == moduleCode)
            highest = std::max(highest, 1);
        else if (const auto m = numbered.match(name); m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    }
    // Example: with "frmX" and "frmX_3" open the highest is 3, giving "frmX_4"; with only "frmX"
    // open the result is "frmX_2"; with none open it is "frmX".
    return highest == 0 ? moduleCode : moduleCode + QStringLiteral("_") + QString::number(highest + 1);
}

QString ModuleFormType(const QString &moduleCode)
{
    // Example: "frmCustomerEdit" becomes "BaseDataEdit" when "frmCustomer" is a BaseData module;
    // any other code gets its own module's type, or empty when the code is unknown.
    if (moduleCode.endsWith(QStringLiteral("Edit"))) {
        const metadata::TModuleClass *base = metadata::GetModulePropertyByCode(moduleCode.chopped(4));
        if (base && base->ModuleTypeCode == QStringLiteral("BaseData"))
            return QStringLiteral("BaseDataEdit");
    }
    const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(moduleCode);
    return module ? module->ModuleTypeCode : QString();
}

QStringList OpenFormNames()
{
    QStringList names;
    for (const QPointer<QWidget> &form : OpenForms())
        names << form->objectName();
    return names;
}

QWidget *FindOpenForm(const QString &formName)
{
    for (const QPointer<QWidget> &form : OpenForms()) {
        if (form->objectName() == formName)
            return form;
    }
    return nullptr;
}

QWidget *CreateModuleForm(const QString &moduleCode)
{
    if (moduleCode.isEmpty())
        return nullptr;
    try {
        // The name is worked out before this window joins the list, so it counts only the windows
        // already open.
        const QString formName = NewModuleFormName(moduleCode, OpenFormNames());
        FormFactory factory = ClassFactories().value(QStringLiteral("T") + moduleCode);
        if (!factory) {
            const QString type = ModuleFormType(moduleCode);
            if (type.isEmpty())
                return nullptr;
            factory = GenericFactories().value(type);
        }
        if (!factory) {
            ShowNotAvailable(moduleCode);
            return nullptr;
        }
        // The factory gets the bare module code; the numbered name is set afterwards and the
        // window is left hidden for the caller to show.
        QWidget *form = factory(moduleCode);
        if (!form)
            return nullptr;
        const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(moduleCode);
        if (module && module->ImageIndex >= 0)
            form->setWindowIcon(forms::ImageListIcon(module->ImageIndex));
        form->setObjectName(formName);
        form->hide();
        OpenForms().append(form);
        return form;
    } catch (const std::exception &e) {
        forms::ShowErrorMessage(QStringLiteral("CreateModuleForm(") + moduleCode + QStringLiteral(")") + CRLF +
                                QString::fromUtf8(e.what()));
        return nullptr;
    }
}

bool HasModuleAccess(const QString &moduleCode)
{
    const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(moduleCode);
    // A code with no module counts as open to everyone; otherwise the logged-in employee's module
    // right decides.
    return !module || TheClientEnvironment().hasModuleRight(module->ModuleNo);
}

bool CheckModuleAccess(const QString &moduleCode)
{
    if (HasModuleAccess(moduleCode))
        return true;
    // Reached only when a module exists, because HasModuleAccess returns true for an unknown code.
    const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(moduleCode);
    forms::ShowHintMessage(forms::Translate(QStringLiteral("模块")) + QStringLiteral("【") +
                           forms::Translate(module->ModuleName) + QStringLiteral("】:") + CRLF +
                           forms::Translate(QStringLiteral("对不起，您没有该模块的访问权限。")));
    return false;
}

namespace {

void ShowModal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    // A plain widget gets a dialog around it for the modal loop.
    QDialog frame;
    frame.setWindowTitle(form->windowTitle());
    form->setParent(&frame);
    form->show();
    frame.resize(form->size());
    frame.exec();
    // Taken out of the frame before the frame is destroyed, since Qt deletes a widget's children
    // with it; the form must outlive this call.
    form->setParent(nullptr);
}

} // namespace

void OpenModuleDialog(const QString &moduleCode, bool checkRight)
{
    if (moduleCode.isEmpty() || (checkRight && !CheckModuleAccess(moduleCode)))
        return;
    QWidget *form = CreateModuleForm(moduleCode);
    // For a known module a null result is final; only an unknown code tries the class factory by
    // name.
    if (!form && !metadata::GetModulePropertyByCode(moduleCode)) {
        // No module has the code: the registered class of that name, or the error of a class not found.
        const QString className = QStringLiteral("T") + moduleCode;
        if (const FormFactory factory = ClassFactories().value(className))
            form = factory(moduleCode);
        else
            forms::ShowErrorMessage(QStringLiteral("Class %1 not found").arg(className));
    }
    if (!form)
        return;
    ShowModal(form);
    // A modal module window lives only for this call; deleting it also removes it from the
    // open-form list through its QPointer.
    delete form;
}

bool ShowOpenForm(const QString &formName, const QString &keyValue, bool modal)
{
    QWidget *form = FindOpenForm(formName);
    if (!form)
        return false;
    // The help keyword set here is what FormClose later uses to close the matching tab sheet.
    forms::SetHelpKeyword(form, formName);
    if (auto *moduleForm = qobject_cast<forms::TfrmBase *>(form); moduleForm && !keyValue.isEmpty())
        moduleForm->KeyFieldValue = keyValue;
    if (modal)
        ShowModal(form);
    else
        form->show();
    return true;
}

bool OpenModuleTab(const QString &moduleCode, const QString &keyValue)
{
    TfrmMain *main = frmMain();
    return main && main->LoadTabForm(moduleCode, keyValue);
}

bool IsFormBeingEdited(const QWidget *form)
{
    const auto *save = form ? form->findChild<QAbstractButton *>(QStringLiteral("btnSave")) : nullptr;
    return save && save->isEnabled();
}

bool OpenModuleTabWithOrder(const QString &moduleCode, const QString &orderNo)
{
    // Checked before the tab is opened, because opening it may create the window and the two cases
    // are handled differently.
    const bool wasOpen = FindOpenForm(moduleCode) != nullptr;
    if (!OpenModuleTab(moduleCode, orderNo))
        return false;
    // Finds the window named exactly by the code, that is the first instance and not a numbered
    // one.
    QWidget *form = FindOpenForm(moduleCode);
    // A document window that is not being edited turns to the order; one being edited keeps its work.
    const bool documentWindow = form && form->findChild<QAbstractButton *>(QStringLiteral("btnSave"));
    if (wasOpen && documentWindow && !IsFormBeingEdited(form))
        QMetaObject::invokeMethod(form, "OpenOrderNo", Q_ARG(QString, orderNo));
    return true;
}

bool OpenModuleTabWithSearch(const QString &moduleCode, const QList<QPair<QString, QString>> &fieldValues)
{
    // Once the tab is open the result is true, even when the window or module cannot be found for
    // the search.
    if (!OpenModuleTab(moduleCode))
        return false;
    QWidget *form = FindOpenForm(moduleCode);
    const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(moduleCode);
    if (!form || !module)
        return true;
    for (const auto &[fieldName, value] : fieldValues) {
        // Field names with no field record, no control or a control that is not a field control
        // are skipped silently.
        const metadata::TModuleFieldClass *field = metadata::GetModuleFieldRecord(module->ModuleNo, 1, fieldName);
        QWidget *control = field ? form->findChild<QWidget *>(forms::FieldControlName(*field)) : nullptr;
        if (forms::FieldControl *input = control ? forms::AsFieldControl(control) : nullptr)
            input->setValue(value);
    }
    if (auto *search = form->findChild<QAbstractButton *>(QStringLiteral("btnSearch")))
        search->click();
    return true;
}

const metadata::TModuleClass *SetFormCaptionFromModule(QWidget *form)
{
    // The numeric suffix is stripped so that numbered instances such as "frmX_2" find the module
    // of "frmX".
    const metadata::TModuleClass *module =
        metadata::GetModulePropertyByCode(metadata::StripNumericSuffix(form->objectName()));
    if (module)
        form->setWindowTitle(forms::Translate(module->ModuleName));
    return module;
}

bool TGeneralFormObject::FormKeyDown(QWidget *form, QKeyEvent *event)
{
    bool handled = false;
    forms::DispatchHotKey(form, event->key(), event->modifiers(), &handled);
    return handled;
}

void TGeneralFormObject::FormClose(QWidget *form)
{
    const QString keyword = forms::HelpKeyword(form);
    // Windows with no help keyword were not given one by ShowOpenForm or ShowMapDialog, and the
    // main window is not asked to close a tab sheet for them.
    if (keyword.isEmpty())
        return;
    // Cleared first, so that the tab's own closing does not close the window a second time.
    forms::SetHelpKeyword(form, QString());
    if (TfrmMain *main = frmMain())
        main->CloseMainFormTagSheet(keyword);
}

void TGeneralFormObject::ClickToCloseForm(QAbstractButton *button)
{
    // The button's own window: a docked module window is a dialog inside the main window's tab.
    QWidget *form = button ? button->parentWidget() : nullptr;
    // Walks up to the first top-level window or dialog, so a dialog docked in a tab is closed
    // rather than the main window.
    while (form && !form->isWindow() && !qobject_cast<QDialog *>(form))
        form = form->parentWidget();
    if (!form)
        return;
    FormClose(form);
    form->close();
}

// Accepting the event stops it before the widget's own key handling.
void TGeneralFormObject::NotAllowPressKey(QKeyEvent *event) { event->accept(); }

void ShowMapDialog(const QString &moduleCode)
{
    if (QWidget *open = FindOpenForm(moduleCode)) {
        forms::SetHelpKeyword(open, moduleCode);
        ShowModal(open);
        return;
    }
    QWidget *form = CreateModuleForm(moduleCode);
    if (!form)
        return;
    // Named by the bare code and not deleted after the modal loop, so it stays in the open-form
    // list and the next call shows the same window again.
    form->setObjectName(moduleCode);
    ShowModal(form);
}

} // namespace shell
