#pragma once
// The one place where module-field metadata becomes a widget: the labelled input control of one field on
// a search panel (no data set) or an edit panel (bound to a column of a data set's current record), the
// panels of a whole module table, the value lists of combo boxes, the hot-key texts, and reading a search
// panel back. Each control kind has one builder in a small registry; windows never switch on control types.
#include "forms/FormEnvironment.h"
#include "metadata/ControlKind.h"
#include "sql/SearchCondition.h"

#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace core {
class DataSet;
}
namespace metadata {
struct TModuleFieldClass;
}

namespace forms {

class DataComboBox;
class PopUpEdit;
class RadioGroup;

// The layout numbers shared by the factory and the panel sizing.
inline constexpr int ControlRowHeight = 28;
inline constexpr int ControlHeight = 24;
inline constexpr int LabelWidth = 120;
inline constexpr int CellExtra = 132;   // 8 gap + 120 label + 4 gap
inline constexpr int ControlWidthUnit = 120;

// What the window does when the button of a reference picker is pressed (search or edit panel alike;
// the window looks at the control's binder to tell them apart).
struct FieldControlHandlers {
    std::function<void(PopUpEdit *)> selectReference;
};

// One filling of a panel: the running layout position, the hot-key counter and what was met on the way.
struct ControlPanelBuild {
    const FormEnvironment *env = nullptr;
    QWidget *panel = nullptr;
    core::DataSet *dataSet = nullptr;   // an edit panel when set, a search panel when not
    bool horizontal = false;
    int controlWidth = ControlWidthUnit;
    int top = 0;
    int left = 0;
    int hotKeyCounter = 0;
    FieldControlHandlers handlers;

    QList<QWidget *> controls;          // every input control created, in order (a range gives two)
    QStringList problems;               // inconsistent metadata: one line naming module and field each

    bool editPanel() const { return dataSet != nullptr; }
    void addProblem(const metadata::TModuleFieldClass &field, const QString &what);
};

// Everything a builder gets for one field. The label is placed already; the builder creates, places (at
// `left`, `top`, `width`) and binds the control(s), and returns the main one (nullptr: label only).
struct FieldControlRequest {
    ControlPanelBuild &build;
    const metadata::TModuleFieldClass &field;
    QString typeCode;        // "Text", "IntText", "PasswordText", ...
    QString controlName;     // "dynamic" [+ "_Detail_"] + field name
    QString hotKeyText;      // "(Ctrl+1)" for text and pop-up controls, else empty
    QString hint;            // the hover hint
    int left = 0;
    int top = 0;
    int width = 0;
};

using ControlBuilder = std::function<QWidget *(const FieldControlRequest &)>;

// The builder of a kind; nullptr for a kind that has none (None, Label, and kinds that fields never ask for).
const ControlBuilder *FindControlBuilder(metadata::ControlKind kind);
// Installs or replaces the builder of a kind (a later window may bring its own control for a kind).
void RegisterControlBuilder(metadata::ControlKind kind, ControlBuilder builder);

// The hot-key text of the n-th text or pop-up control (n from 1): "(Ctrl+1)".."(Ctrl+9)", "(Ctrl+0)", then
// "(Ctrl+F2)" upwards; "Alt" for detail-table fields.
QString InputHotKeyText(int number, int tableNo);
// The control name of a field: "dynamic" + ("_Detail_" for table 2) + field name.
QString FieldControlName(const metadata::TModuleFieldClass &field);
// A field name after any table alias ("b.GoodsName" -> "GoodsName").
QString ColumnOfFieldName(const QString &fieldName);

// The label and control of one field, advancing the layout position; the control, or nullptr for a field
// without one (its label may still be there).
QWidget *CreateFieldControl(ControlPanelBuild &build, const metadata::TModuleFieldClass &field);

// Panel height for `itemCount` controls of `controlWidth` (rows of 28 pixels, plus 4). When the panel fills
// its form's client area the form grows instead. A panel narrower than one cell holds one control per row.
int PanelHeightFor(int panelWidth, int itemCount, int controlWidth);
void CalcPanelHeight(QWidget *form, QWidget *panel, int itemCount, int controlWidth);

// Fills a panel with the controls of a module table: with a data set, the editable fields bound to it (and
// the data set's display labels set from the captions), without one the searchable fields. Finance fields
// only for an employee with the finance right. The panel is sized first.
struct ModuleControlOptions {
    core::DataSet *dataSet = nullptr;
    bool horizontal = false;
    int widthMultiple = 1;
    FieldControlHandlers handlers;
};
ControlPanelBuild CreateModuleControl(const FormEnvironment &env, QWidget *form, QWidget *panel, int moduleNo,
                                      int tableNo, const ModuleControlOptions &options);

// The items of a keyed combo box for a field (value lists by field name, else the referenced module's
// cached rows). `fixedList` tells a fixed list from one read from a module. An error text (empty when fine).
QString FillComboBoxItems(const FormEnvironment &env, DataComboBox &combo, int moduleNo, const QString &fieldName,
                          bool addEmptyItem, bool &fixedList, bool forceRead = false);
// The items of a radio group: the name column of the module's cached rows, valued by their keys.
QString FillRadioGroupItems(const FormEnvironment &env, RadioGroup &group, int moduleNo);

// The period box of a range search: fills the date edit before it with the start and the one after it
// with the end of the chosen period, counted from the server's date. False for no period.
bool ApplyQuickPeriod(const FormEnvironment &env, DataComboBox &periodBox);

// A search panel read back, in panel order.
std::vector<sql::SearchInput> ReadSearchInputs(const QWidget *panel);
// Every search control emptied (check boxes cleared, combo boxes on their empty item).
void ClearSearchPanel(QWidget *panel);
// Runs `handler` after every change the user makes in a search control of the panel.
void SetSearchPanelChangeHandler(QWidget *panel, const std::function<void()> &handler);

// Finance masking of a data set: without the right the listed fields show "******"; with it they lose a mask.
void SetFinanceFieldMask(core::DataSet &dataSet, const QString &financeFields, bool mayView);

} // namespace forms
