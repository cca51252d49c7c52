#pragma once
// Turning a module code into a window: registered special classes "T" + code, generic classes by module
// type, unique form names ("frmGoods", "frmGoods_2"...), the module access check, modal dialogs and maps.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace metadata {
struct TModuleClass;
}

namespace shell {

// A dialog window with this property set opens modally even where module windows become tabs.
inline constexpr char ModalOnlyProperty[] = "ycModalOnly";

using FormFactory = std::function<QWidget *(const QString &moduleCode)>;

// A special window class by its name ("TfrmAboutUs").
void RegisterFormClass(const QString &className, FormFactory factory);
// The generic window of a module type ("BaseData", "BaseDataEdit", "Order", "Report", "Map").
void RegisterGenericFormClass(const QString &moduleTypeCode, FormFactory factory);
bool IsFormClassRegistered(const QString &className);
bool IsGenericFormClassRegistered(const QString &moduleTypeCode);

// The form name a new window of `moduleCode` gets, given the names of the open windows: the code, or the
// code + "_" + (highest number + 1), where a window named exactly the code counts as number 1.
QString NewModuleFormName(const QString &moduleCode, const QStringList &openFormNames);

// The module type the registry creates for a code: the module's type, or "BaseDataEdit" for a code ending
// in "Edit" whose remainder is a base-data module; "" when no module has the code.
QString ModuleFormType(const QString &moduleCode);

// A new hidden window for the code, named by NewModuleFormName; nullptr (with a message) when none can be made.
QWidget *CreateModuleForm(const QString &moduleCode);
// The first open module window with exactly that form name.
QWidget *FindOpenForm(const QString &formName);
// A module window whose record is being edited (its Save button is enabled): it keeps its work and its record
// when asked to show another one.
bool IsFormBeingEdited(const QWidget *form);
QStringList OpenFormNames();

// Whether the logged-in employee may open the module, without a message.
bool HasModuleAccess(const QString &moduleCode);
// The same; a denial is shown.
bool CheckModuleAccess(const QString &moduleCode);
// Shows the open window of that name (modally when asked), handing a module window the key value first; false
// when no window has the name.
bool ShowOpenForm(const QString &formName, const QString &keyValue, bool modal);
// Modal window of the module, freed afterwards; a code no module has opens the registered class "T" + code.
void OpenModuleDialog(const QString &moduleCode, bool checkRight);
// A navigation map as a modal window, kept for the next time.
void ShowMapDialog(const QString &moduleCode);

// The module's window in a tab of the main window, showing the record of the key value when one is given.
bool OpenModuleTab(const QString &moduleCode, const QString &keyValue = {});
// The same with an order number; a document window already open and not being edited opens that order.
bool OpenModuleTabWithOrder(const QString &moduleCode, const QString &orderNo);
// The module's window in a tab, its search controls filled (field name -> text, fields of the module's
// master table only) and its search run.
bool OpenModuleTabWithSearch(const QString &moduleCode, const QList<QPair<QString, QString>> &fieldValues);

// The module whose code is the window's form name without a trailing "_" + number; the window's caption
// becomes the module's translated name. nullptr (caption unchanged) when no module has the code.
const metadata::TModuleClass *SetFormCaptionFromModule(QWidget *form);

// Handlers for windows without their own.
class TGeneralFormObject final {
public:
    TGeneralFormObject() = delete;
    // The hot-key dispatcher; true when the key was used.
    static bool FormKeyDown(QWidget *form, QKeyEvent *event);
    // Closes the tab the window belongs to (the window's help keyword names it; cleared first).
    static void FormClose(QWidget *form);
    // Closes the tab of the button's window, then the window.
    static void ClickToCloseForm(QAbstractButton *button);
    // Swallows a typed character.
    static void NotAllowPressKey(QKeyEvent *event);
};

} // namespace shell
