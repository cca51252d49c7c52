#pragma once
// Turning a module code into a window: registered special classes "T" + code, generic classes by module
// type, unique form names ("frmGoods", "frmGoods_2"...), the module access check, modal dialogs and maps.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace shell {

// A dialog window with this property set opens modally even where module windows become tabs.
inline constexpr char ModalOnlyProperty[] = "ycModalOnly";

using FormFactory = std::function<QWidget *(const QString &moduleCode)>;

// A special window class by its name ("TfrmAboutUs").
void RegisterFormClass(const QString &className, FormFactory factory);
// The generic window of a module type ("BaseData", "BaseDataEdit", "Order", "Report", "Map").
void RegisterGenericFormClass(const QString &moduleTypeCode, FormFactory factory);
bool IsFormClassRegistered(const QString &className);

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
QStringList OpenFormNames();

// Whether the logged-in employee may open the module, without a message.
bool HasModuleAccess(const QString &moduleCode);
// The same; a denial is shown.
bool CheckModuleAccess(const QString &moduleCode);
// Modal window of the module, freed afterwards.
void OpenModuleDialog(const QString &moduleCode, bool checkRight);
// A navigation map as a modal window, kept for the next time.
void ShowMapDialog(const QString &moduleCode);

} // namespace shell
