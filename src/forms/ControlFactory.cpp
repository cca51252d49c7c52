/*
 * Builds the input controls of a module's search or edit panel from its field records and fills
 * their value lists. CreateModuleControl sizes the panel, then walks the table's fields. For each
 * field shown, it calls CreateFieldControl, which moves the shared ControlPanelBuild cursor (left,
 * top, hotkey counter) to a cell, adds a label and runs the builder registered for the control
 * kind. Builders place the control and, on an edit panel, bind it to its data set column. Combo
 * boxes and radio groups take items from fixed lists or base-data caches. The last functions read,
 * clear and watch search panel controls.
 */
#include "forms/ControlFactory.h"

#include "core/DataSet.h"
#include "forms/BaseDataAccess.h"
#include "forms/FieldBinder.h"
#include "forms/FieldControls.h"
#include "forms/QuickDates.h"
#include "forms/SmallDialogs.h"
#include "forms/Translate.h"
#include "metadata/CodeDictionary.h"
#include "metadata/ModuleStores.h"
#include "server/ServerMethodsBaseClient.h"

#include <QApplication>
#include <QHash>
#include <QIntValidator>
#include <QLabel>
#include <QPalette>

namespace forms {

// Adds one readable line naming the module and the field; building goes on. The module is shown by
// its code, or by its number when there is no environment or the module is unknown.
void ControlPanelBuild::addProblem(const metadata::TModuleFieldClass &field, const QString &what)
{
    const metadata::TModuleClass *module = env && env->modules ? env->modules->GetModuleProperty(field.ModuleNo) : nullptr;
    const QString moduleText = module ? module->ModuleCode : QString::number(field.ModuleNo);
    problems << Translate(QStringLiteral("模块")) + QStringLiteral("【") + moduleText + QStringLiteral("】") +
                    Translate(QStringLiteral("字段")) + QStringLiteral("【") + field.FieldName + QStringLiteral("】: ") +
                    what;
}

// Caption for the n-th typed input of a panel. Table 2 uses Alt and every other table uses Ctrl.
// Numbers 1 to 9 become digits and 10 becomes 0. Higher numbers become function keys from F2 up;
// for example, number 12 on table 2 gives "(Alt+F3)".
QString InputHotKeyText(int number, int tableNo)
{
    const QString modifier = tableNo == 2 ? QStringLiteral("Alt") : QStringLiteral("Ctrl");
    QString key;
    if (number <= 9)
        key = QString::number(number);
    else if (number == 10)
        key = QStringLiteral("0");
    else
        key = QStringLiteral("F%1").arg(number - 9);   // 11 -> F2: F1 is never used
    return QLatin1Char('(') + modifier + QLatin1Char('+') + key + QLatin1Char(')');
}

// For example, field "Qty" on table 2 is named "dynamic_Detail_Qty", and on any other table
// "dynamicQty". The period box and second date edit of a range take their names from this one.
QString FieldControlName(const metadata::TModuleFieldClass &field)
{
    return QStringLiteral("dynamic") + (field.TableNo == 2 ? QStringLiteral("_Detail_") : QString()) + field.FieldName;
}

// Keeps the text after the last dot, so "Orders.Qty" gives "Qty". A name without a dot comes back
// whole, because lastIndexOf gives -1 and mid(0) is the whole string.
QString ColumnOfFieldName(const QString &fieldName) { return fieldName.mid(fieldName.lastIndexOf(QLatin1Char('.')) + 1); }

namespace Internal {

// The operator type code that makes a search date into a from/to pair of edits.
const QString RangeOperator = QStringLiteral("Between");
// Ends the period box's name. FixedValueList recognises this suffix and fills the box with the
// quick periods.
const QString PeriodBoxSuffix = QStringLiteral("_QuickSelectDatetime");

// Name, parent, geometry, hint and field identity of a created control.
void Place(QWidget *control, const FieldControlRequest &request, const QString &name, int left, int top, int width)
{
    control->setObjectName(name);
    control->setParent(request.build.panel);
    control->setGeometry(left, top, width, ControlHeight);
    control->setToolTip(request.hint);
    SetFieldIdentity(control, request.field.ModuleNo, request.field.FieldName);
    control->setEnabled(true);
    control->show();
}

void SetBold(QWidget *control, bool bold)
{
    QFont font = control->font();
    font.setBold(bold);
    control->setFont(font);
}

// Binds a control to its column when the panel edits a data set.
void Bind(FieldControl &control, const FieldControlRequest &request, const QString &valueColumn,
          const QString &textColumn = {})
{
    // Search panels have no data set, so their controls stay unbound. Edit panels bind the value
    // column, plus a text column when one is given.
    if (request.build.dataSet)
        new FieldBinder(control, *request.build.dataSet, valueColumn, textColumn);
}

QWidget *BuildEdit(const FieldControlRequest &request)
{
    const metadata::TModuleFieldClass &field = request.field;
    auto *edit = new FieldEdit;
    Place(edit, request, request.controlName, request.left, request.top, request.width);
    // IntText accepts an optional minus sign followed by digits. The pattern also matches an empty
    // text or a lone "-", so partial input can be typed.
    if (request.typeCode == QLatin1String("IntText"))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), edit));
    if (request.typeCode == QLatin1String("PasswordText"))
        edit->setEchoMode(QLineEdit::Password);
    SetBold(edit, field.BoldFlag);
    edit->setPlaceholderText(request.hotKeyText);
    // A search panel shows the field default as its starting text and is never bound.
    if (!request.build.editPanel()) {
        edit->setText(field.DefaultValue);
        return edit;
    }
    edit->setReadOnly(field.ReadOnlyFlag);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Bind(*edit, request, ColumnOfFieldName(field.FieldName));
    // A default fills a new record's empty column.
    core::DataSet &dataSet = *request.build.dataSet;
    core::Field *column = dataSet.findField(ColumnOfFieldName(field.FieldName));
    // The default is written only when inserting and the column is still null. An existing record,
    // or an insert whose column is already filled, keeps its data. write() then pushes the text
    // through the control's binder into the column.
    if (!field.DefaultValue.isEmpty() && column && dataSet.state() == core::DataSetState::Insert && column->isNull())
        edit->setValue(field.DefaultValue), BinderOf(edit)->write();
    return edit;
}

DateEdit *NewDateEdit(const FieldControlRequest &request, const QString &name, int left, int top)
{
    // Only the "datetime" data type gets a time part. Every other date field edits the date alone.
    const bool withTime = request.field.FieldDataTypeCode == QLatin1String("datetime");
    auto *edit = new DateEdit(withTime);
    Place(edit, request, name, left, top, request.width);
    return edit;
}

// A range search: the period box and the second date edit take a cell of their own after the first edit.
DateEdit *AddRangeEnd(const FieldControlRequest &request, DateEdit *first)
{
    const ControlPanelBuild &build = request.build;
    // Horizontally the next cell; vertically the row below, from under the label.
    int left = request.left + request.width + 8;
    int top = request.top;
    if (!build.horizontal) {
        left = request.left - LabelWidth - 4;
        top += ControlRowHeight;
    }
    auto *period = new DataComboBox;
    Place(period, request, first->objectName() + PeriodBoxSuffix, left, top, LabelWidth);
    SetFieldIdentity(period, request.field.ModuleNo, QString());   // no field: the search ignores it
    // The empty first item means no quick period is chosen.
    period->addKeyedItem(QString(), QString());
    bool fixedList = true;
    // The box's name ends in the period suffix, so FixedValueList supplies the quick-period items
    // here.
    FillComboBoxItems(*build.env, *period, request.field.ModuleNo, period->objectName(), true, fixedList);
    period->setToolTip(Translate(QStringLiteral("快速选择日期范围")));
    // Created after the period box, which was created after the first edit. ApplyQuickPeriod
    // depends on this sibling order when it finds the two dates on either side of the box.
    DateEdit *second = NewDateEdit(request, first->objectName() + QStringLiteral("_2"), left + LabelWidth + 4, top);
    second->setPlaceholderText(QStringLiteral("<="));
    const FormEnvironment *env = build.env;
    // Choosing a period fills the date edits next to the box. The environment pointer is captured,
    // so it must outlive the box.
    QObject::connect(period, &QComboBox::activated, period, [env, period] { ApplyQuickPeriod(*env, *period); });
    return second;
}

QWidget *BuildDateEdit(const FieldControlRequest &request)
{
    const metadata::TModuleFieldClass &field = request.field;
    DateEdit *edit = NewDateEdit(request, request.controlName, request.left, request.top);
    if (request.build.editPanel()) {
        edit->setReadOnly(field.ReadOnlyFlag);
        // A plain date is taken from the picker only.
        if (!edit->withTime())
            edit->setPickerOnly(true);
        Bind(*edit, request, ColumnOfFieldName(field.FieldName));
        return edit;
    }
    // The upper bound travels with the first edit; the factory lists it right after.
    if (request.build.env->modules->GetOperatorTypeCode(field.OperatorTypeNo) == RangeOperator)
        edit->setProperty("rangeEnd", QVariant::fromValue<QObject *>(AddRangeEnd(request, edit)));
    return edit;
}

QWidget *BuildComboBox(const FieldControlRequest &request)
{
    const metadata::TModuleFieldClass &field = request.field;
    auto *combo = new DataComboBox;
    Place(combo, request, request.controlName, request.left, request.top, request.width);
    const bool search = !request.build.editPanel();
    // Search lists show up to 32 visible rows; edit lists show up to 64.
    combo->setMaxVisibleItems(search ? 32 : 64);
    bool fixedList = true;
    const QString problem =
        FillComboBoxItems(*request.build.env, *combo, field.ModuleNo, field.FieldName, search, fixedList);
    if (!problem.isEmpty())
        request.build.addProblem(field, problem);
    if (search) {
        // A search combo starts on the field default. A list read from a module also gets a
        // refresh button, which rereads the items with forceRead set, so the cache is synchronised
        // first.
        combo->setKey(field.DefaultValue);
        if (!fixedList) {
            const FormEnvironment *env = request.build.env;
            combo->addRefreshButton([env, combo] {
                bool fixed = false;
                FillComboBoxItems(*env, *combo, HelpContext(combo), HelpKeyword(combo), true, fixed, true);
            });
        }
        return combo;
    }
    combo->setEnabled(!field.ReadOnlyFlag);
    // A list read from a module keeps the key in the key column and the text in the field's own column.
    if (!fixedList && !field.KeyFieldName.isEmpty())
        Bind(*combo, request, field.KeyFieldName, ColumnOfFieldName(field.FieldName));
    else
        Bind(*combo, request, ColumnOfFieldName(field.FieldName));
    return combo;
}

QWidget *BuildPopUpEdit(const FieldControlRequest &request)
{
    const metadata::TModuleFieldClass &field = request.field;
    auto *edit = new PopUpEdit;
    Place(edit, request, request.controlName, request.left, request.top, request.width);
    edit->setPlaceholderText(request.hotKeyText);
    // A reference to an unknown module is reported, but the edit is still built and returned.
    if (field.RefModuleNo > 0 && !request.build.env->modules->GetModuleProperty(field.RefModuleNo))
        request.build.addProblem(field, Translate(QStringLiteral("引用的模块不存在")) + QStringLiteral(" (") +
                                            QString::number(field.RefModuleNo) + QLatin1Char(')'));
    // The button is wired only when the panel's handlers include selectReference.
    if (const auto &select = request.build.handlers.selectReference)
        edit->onButton([select, edit] { select(edit); });
    if (!request.build.editPanel())
        return edit;
    edit->setReadOnly(true);   // changed through its picker only
    edit->setEnabled(!field.ReadOnlyFlag);
    Bind(*edit, request, ColumnOfFieldName(field.FieldName));
    return edit;
}

QWidget *BuildCheckBox(const FieldControlRequest &request)
{
    const metadata::TModuleFieldClass &field = request.field;
    auto *box = new FieldCheckBox;
    Place(box, request, request.controlName, request.left, request.top + 4, request.width);
    if (!request.build.editPanel())
        return box;
    box->setEnabled(!field.ReadOnlyFlag);
    Bind(*box, request, ColumnOfFieldName(field.FieldName));
    return box;
}

QWidget *BuildRadioGroup(const FieldControlRequest &request)
{
    const metadata::TModuleFieldClass &field = request.field;
    auto *group = new RadioGroup;
    // The group starts 8 px above the row and is 16 px taller than a normal control. It therefore
    // reaches 8 px past the row at the top and at the bottom.
    Place(group, request, request.controlName, request.left, request.top - 8, request.width);
    group->resize(request.width, ControlHeight + 16);
    group->setFlat(true);
    // The items come from the cached rows of the field's own module. The module's primary key
    // gives each item's key and its name field gives the text.
    const QString problem = FillRadioGroupItems(*request.build.env, *group, field.ModuleNo);
    if (!problem.isEmpty())
        request.build.addProblem(field, problem);
    if (!request.build.editPanel())
        return group;
    group->setEnabled(!field.ReadOnlyFlag);
    // Binds to the key column when the field names one, and otherwise to the field's own column.
    Bind(*group, request, field.KeyFieldName.isEmpty() ? ColumnOfFieldName(field.FieldName) : field.KeyFieldName);
    return group;
}

QHash<metadata::ControlKind, ControlBuilder> &Builders()
{
    using metadata::ControlKind;
    // Built once on first use. RegisterControlBuilder can add or replace entries later.
    // FindControlBuilder hands out a pointer into this hash, and a later registration may rehash
    // the hash.
    static QHash<ControlKind, ControlBuilder> builders = {
        {ControlKind::Edit, BuildEdit},
        {ControlKind::DateEdit, BuildDateEdit},
        {ControlKind::DataComboBox, BuildComboBox},
        {ControlKind::PopUpEdit, BuildPopUpEdit},
        {ControlKind::CheckBox, BuildCheckBox},
        {ControlKind::RadioGroup, BuildRadioGroup},
    };
    return builders;
}

QLabel *CreateFieldLabel(ControlPanelBuild &build, const metadata::TModuleFieldClass &field, const QString &controlName,
                         int left, int top)
{
    auto *label = new QLabel(build.panel);
    label->setObjectName(QStringLiteral("Label_") + controlName);
    label->setGeometry(left, top, LabelWidth, ControlHeight);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setWordWrap(true);
    const QString caption = Translate(field.FieldCaption);
    label->setText(caption);
    label->setToolTip(caption);
    SetFieldIdentity(label, field.ModuleNo, field.FieldName);
    SetBold(label, field.BoldFlag);
    QColor colour = QApplication::palette().color(QPalette::WindowText);
    // On edit panels, read-only captions are grey and required ones red; read-only wins when both
    // flags are set. Search panels keep the palette's normal text colour.
    if (build.editPanel() && field.ReadOnlyFlag)
        colour = QColor(128, 128, 128);
    else if (build.editPanel() && field.RequiredFlag)
        colour = QColor(Qt::red);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // A caption too long for the label keeps its whole text in the hint and shrinks its font to fit.
    QFont font = label->font();
    // Shrinks by 0.5 pt while the wrapped caption is taller than one control, and stops at 6 pt
    // even if it still does not fit. A font sized in pixels reports -1 points, so it is left
    // unchanged.
    while (font.pointSizeF() > 6 &&
           QFontMetrics(font).boundingRect(QRect(0, 0, LabelWidth, 1000), Qt::TextWordWrap, caption).height() > ControlHeight)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
    label->show();
    return label;
}

// Moves the layout position to the start of the next cell (the first step of the factory's layout).
void AdvanceToCell(ControlPanelBuild &build)
{
    // Vertical layout: when one more row would pass the panel's bottom, top goes back to 0 and
    // left is kept, which starts a new column. Otherwise left drops back to the start of its cell;
    // for a cell of 300 and left 600, (600/300-1)*300 gives 300. Horizontal layout: when the
    // control plus 128 px no longer fits, the cursor moves to the start of the next row.
    const int cell = CellExtra + build.controlWidth;
    if (!build.horizontal) {
        if (build.panel->height() < build.top + ControlRowHeight) {
            build.top = 0;
        } else if (build.left > 0) {
            build.left = (build.left / cell - 1) * cell;
        }
        build.top += 4;
    } else if (build.panel->width() < build.left + build.controlWidth + 128) {
        build.left = 0;
        build.top += ControlRowHeight;
    }
}

} // namespace Internal

const ControlBuilder *FindControlBuilder(metadata::ControlKind kind)
{
    const auto &builders = Internal::Builders();
    const auto it = builders.constFind(kind);
    return it == builders.constEnd() ? nullptr : &it.value();
}

void RegisterControlBuilder(metadata::ControlKind kind, ControlBuilder builder)
{
    Internal::Builders().insert(kind, std::move(builder));
}

QWidget *CreateFieldControl(ControlPanelBuild &build, const metadata::TModuleFieldClass &field)
{
    const QString typeCode = build.env->modules->GetControlTypeCode(field.ControlTypeNo);
    // A ControlTypeNo of 0 or less means the field has no control. Nothing is created and the
    // cursor does not move.
    if (field.ControlTypeNo <= 0)
        return nullptr;
    // An unknown code is only reported. Building continues with whatever kind
    // ControlKindOfTypeCode gives, and an empty code is passed in as "?".
    if (!metadata::IsKnownControlTypeCode(typeCode))
        build.addProblem(field, Translate(QStringLiteral("未知的控件类型")) + QStringLiteral("【") +
                                    (typeCode.isEmpty() ? QString::number(field.ControlTypeNo) : typeCode) +
                                    QStringLiteral("】"));
    const metadata::ControlKind kind = metadata::ControlKindOfTypeCode(typeCode.isEmpty() ? QStringLiteral("?") : typeCode);
    // A range is a date edit on a search panel whose operator number is the range operator. Its
    // second cell is stepped over at the end.
    const bool range = kind == metadata::ControlKind::DateEdit && !build.editPanel() &&
                       field.OperatorTypeNo == metadata::Codes::RangeOperatorNo;

    // Order matters here: the cursor is moved to a cell first, then the label takes the 8 px gap
    // plus the label width, and the control starts 4 px after the label.
    Internal::AdvanceToCell(build);
    const QString controlName = FieldControlName(field);
    build.left += 8;
    Internal::CreateFieldLabel(build, field, controlName, build.left, build.top);
    build.left += LabelWidth + 4;

    FieldControlRequest request{build, field, typeCode, controlName, {}, {}, build.left, build.top, build.controlWidth};
    const bool takesHotKey = kind == metadata::ControlKind::Edit || kind == metadata::ControlKind::PopUpEdit;
    // Only Edit and PopUpEdit take hotkeys. The counter runs across the whole panel build, so the
    // third such input on table 1 gets "(Ctrl+3)".
    if (takesHotKey)
        request.hotKeyText = InputHotKeyText(++build.hotKeyCounter, field.TableNo);
    // A hotkey caption becomes the hint. Otherwise the hint is the translated Hint, or the
    // translated caption when the field has no hint.
    request.hint = !request.hotKeyText.isEmpty()
                       ? request.hotKeyText
                       : Translate(field.Hint.isEmpty() ? field.FieldCaption : field.Hint);

    QWidget *control = nullptr;
    // A kind with no builder creates nothing. The label stays, and the cursor still moves past the
    // cell.
    if (const ControlBuilder *builder = FindControlBuilder(kind))
        control = (*builder)(request);
    if (control) {
        build.controls << control;
        // A range's upper-bound edit is listed right after the first edit, so the control list
        // keeps panel order.
        if (auto *second = qobject_cast<QWidget *>(control->property("rangeEnd").value<QObject *>()))
            build.controls << second;
        // Only Edit controls of the "nvarchar(3072)" data type get the long text editor.
        if (field.FieldDataTypeCode == QLatin1String("nvarchar(3072)") && kind == metadata::ControlKind::Edit)
            InstallLongTextEditor(control);
    }
    // In vertical layout, top moves down one control height. Left always moves past the control,
    // and AdvanceToCell later uses it to find the start of the column.
    if (!build.horizontal)
        build.top += ControlHeight;
    build.left += build.controlWidth;
    // A range's second cell (period box and upper bound) was laid out by its builder: step over it.
    if (range) {
        // Steps over the cell taken by the range builder: one more cell to the right in horizontal
        // layout, one more row down in vertical layout.
        if (build.horizontal)
            build.left += CellExtra + build.controlWidth;
        else
            build.top += ControlRowHeight;
    }
    return control;
}

int PanelHeightFor(int panelWidth, int itemCount, int controlWidth)
{
    // Full rows of cells, plus one row for a partial row, plus a 4 px margin. A panel narrower
    // than one cell still counts one cell per row. For example, with cell 300, panel width 1000
    // and 7 items, perRow is 3 and the height is 2 rows + 1 row + 4.
    const int perRow = qMax(1, panelWidth / (controlWidth + CellExtra));
    return itemCount / perRow * ControlRowHeight + (itemCount % perRow ? ControlRowHeight : 0) + 4;
}

void CalcPanelHeight(QWidget *form, QWidget *panel, int itemCount, int controlWidth)
{
    const int height = PanelHeightFor(panel->width(), itemCount, controlWidth);
    // When the panel covers the whole form, the form grows or shrinks by the height difference.
    // Otherwise the panel's own height is fixed.
    if (form && panel->geometry() == form->rect())
        form->resize(form->width(), form->height() + height - panel->height());
    else
        panel->setFixedHeight(height);
}

ControlPanelBuild CreateModuleControl(const FormEnvironment &env, QWidget *form, QWidget *panel, int moduleNo,
                                      int tableNo, const ModuleControlOptions &options)
{
    ControlPanelBuild build;
    build.env = &env;
    build.panel = panel;
    build.dataSet = options.dataSet;
    build.horizontal = options.horizontal;
    // A width multiple below 1 still gives one width unit.
    build.controlWidth = qMax(1, options.widthMultiple) * ControlWidthUnit;
    build.handlers = options.handlers;
    const metadata::ModuleStores &stores = *env.modules;
    const metadata::InputPanel mode = build.editPanel() ? metadata::InputPanel::Edit : metadata::InputPanel::Search;
    // The height is set from the count of input controls before any control is created.
    // AdvanceToCell's vertical wrap therefore compares against the final panel height.
    CalcPanelHeight(form, panel, stores.CountInputControls(moduleNo, tableNo, mode), build.controlWidth);

    for (const metadata::TModuleFieldClass *field : stores.TableFields(moduleNo, tableNo)) {
        // Every field of the table gives its column a translated display label, whether or not it
        // gets a control.
        if (build.dataSet)
            if (core::Field *column = build.dataSet->findField(ColumnOfFieldName(field->FieldName)))
                column->setDisplayLabel(Translate(field->FieldCaption));
        const bool wanted = build.editPanel() ? field->EditFlag : field->SearchFlag;
        // Finance fields also need canViewFinanceField, or a system administrator.
        if (!wanted || (field->FinanceFieldFlag && !env.employee.canViewFinanceField && !env.employee.systemAdministrator))
            continue;
        CreateFieldControl(build, *field);
    }
    return build;
}

// ---- value lists

namespace Internal {

using KeyedItems = QList<QPair<QString, QString>>;

KeyedItems Pairs(std::initializer_list<std::pair<const char *, const char *>> items)
{
    KeyedItems list;
    // Keys stay as written; only the texts go through Translate.
    for (const auto &[key, text] : items)
        list.append({QString::fromUtf8(key), Translate(QString::fromUtf8(text))});
    return list;
}

bool FieldIs(const QString &fieldName, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The fixed list for a field name; false when the field takes its list from a module.
bool FixedValueList(const FormEnvironment &env, const QString &fieldName, KeyedItems &items)
{
    const metadata::ModuleStores &stores = *env.modules;
    // The checks run in this order and the first match decides. Module-wide audit and finish flag
    // names are asked of the module stores.
    if (stores.IsAuditFlagFieldName(fieldName) || FieldIs(fieldName, {"ForeignAuditFlag"}))
        items = Pairs({{"0", "未审核"}, {"1", "已审核"}});
    else if (FieldIs(fieldName, {"ExpirationFlag"}))
        items = Pairs({{"0", "否"}, {"1", "是"}});
    else if (stores.IsFinishFlagFieldName(fieldName))
        items = Pairs({{"0", "未完成"}, {"1", "已完成"}});
    else if (FieldIs(fieldName, {"OrderYear", "BusinessYear"})) {
        // From the current year back 50 years, newest first: 51 items, with the same year text as
        // key and as shown text.
        const int year = env.now().date().year();
        for (int y = year; y >= year - 50; --y)
            items.append({QString::number(y), QString::number(y)});
    } else if (FieldIs(fieldName, {"OrderMonth", "BusinessMonth"})) {
        for (int m = 1; m <= 12; ++m)
            items.append({QString::number(m), QString::number(m)});
    } else if (fieldName.endsWith(PeriodBoxSuffix)) {
        for (const QuickPeriod &period : QuickPeriods())
            items.append({period.code, Translate(period.text)});
    } else if (FieldIs(fieldName, {"UpdateInventoryFlag", "UpdateAccountFlag", "UpdateCustomerDepositAmountFlag",
                                   "UpdateCustomerConsumptionPointsFlag"}))
        items = Pairs({{"-1", "减少"}, {"1", "增加"}});
    else if (FieldIs(fieldName, {"ZeroQuantityFlag"}))
        items = Pairs({{"0", "零数量"}, {"1", "非零数量"}});
    else if (FieldIs(fieldName, {"PrintingCount"}))
        items = {{QStringLiteral("0"), QStringLiteral(" > 0")}};
    else
        return false;
    return true;
}

} // namespace Internal

QString FillComboBoxItems(const FormEnvironment &env, DataComboBox &combo, int moduleNo, const QString &fieldName,
                          bool addEmptyItem, bool &fixedList, bool forceRead)
{
    const QSignalBlocker quiet(&combo);   // no change events while the items are filled
    const QString keptKey = combo.key();
    combo.clearItems();
    if (addEmptyItem)
        combo.addKeyedItem(QString(), QString());
    Internal::KeyedItems items;
    // The fixed list takes precedence; a module is read only when no fixed list matches the field
    // name.
    fixedList = Internal::FixedValueList(env, fieldName, items);
    QString problem;
    if (!fixedList) {
        const metadata::ModuleStores &stores = *env.modules;
        // Looked up in table 1 first, then in table 2.
        const metadata::TModuleFieldClass *field = stores.GetModuleFieldRecord(moduleNo, 1, fieldName);
        if (!field)
            field = stores.GetModuleFieldRecord(moduleNo, 2, fieldName);
        const metadata::TModuleClass *ref = field && field->RefModuleNo > 0 ? stores.GetModuleProperty(field->RefModuleNo) : nullptr;
        // A reference number with no module is reported. A field that is not found, or has no
        // reference, leaves only the empty item (if one was asked for) and no problem.
        if (field && field->RefModuleNo > 0 && !ref)
            problem = QStringLiteral("ModuleCode【") + QString::number(field->RefModuleNo) + QStringLiteral("】不存在。");
        else if (ref) {
            const core::DataSet *rows = CachedBaseData(env, ref->ModuleCode, forceRead);
            if (!rows)
                problem = QStringLiteral("ModuleCode【") + ref->ModuleCode + QStringLiteral("】不存在。");
            else
                items = KeyedRows(*rows, ref->PrimaryKeyField, metadata::ModuleStores::GetSourceColumnName(*field));
        }
    }
    for (const auto &[key, text] : items)
        combo.addKeyedItem(key, text);
    // The key chosen before refilling is set again after the new items are added.
    combo.setKey(keptKey);
    return problem;
}

QString FillRadioGroupItems(const FormEnvironment &env, RadioGroup &group, int moduleNo)
{
    group.clearItems();
    const metadata::TModuleClass *module = env.modules->GetModuleProperty(moduleNo);
    if (!module)
        return QStringLiteral("ModuleCode【") + QString::number(moduleNo) + QStringLiteral("】不存在。");
    const core::DataSet *rows = CachedBaseData(env, module->ModuleCode, false);
    if (!rows)
        return QStringLiteral("ModuleCode【") + module->ModuleCode + QStringLiteral("】不存在。");
    // Only system modules have their item texts translated.
    const bool translate = metadata::ModuleStores::IsSystemModule(moduleNo);
    for (const auto &[key, text] : KeyedRows(*rows, module->PrimaryKeyField, module->PrimaryNameField))
        group.addItem(key, translate ? Translate(text) : text);
    return {};
}

// ---- period box

namespace Internal {

QDate ServerToday(const FormEnvironment &env)
{
    // Uses the server's date when a proxy is set and returns a valid time. Otherwise, and on any
    // std::exception, it uses the environment's clock.
    if (env.proxy) {
        try {
            const QDateTime now = env.proxy->ServerGetServerDateTime();
            if (now.isValid())
                return now.date();
        } catch (const std::exception &) {
            // The clock the client keeps is the fallback when the server cannot be asked.
        }
    }
    return env.now().date();
}

} // namespace Internal

bool ApplyQuickPeriod(const FormEnvironment &env, DataComboBox &periodBox)
{
    DateTimeRange range;
    // When QuickDateRange gives no range, no edit is changed and false is returned.
    if (!QuickDateRange(periodBox.key(), Internal::ServerToday(env), range))
        return false;
    QWidget *parent = periodBox.parentWidget();
    if (!parent)
        return false;
    const QList<QWidget *> siblings = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Direct children in creation order: the start edit is just before the box and the end edit
    // just after, as AddRangeEnd creates them. value() gives nullptr outside the list, and a
    // neighbour that is not a DateEdit is left as it is.
    const int at = int(siblings.indexOf(&periodBox));
    if (auto *start = qobject_cast<DateEdit *>(siblings.value(at - 1)))
        start->setDateTime(range.start);
    if (auto *end = qobject_cast<DateEdit *>(siblings.value(at + 1)))
        end->setDateTime(range.end);
    return true;
}

// ---- search panels

std::vector<sql::SearchInput> ReadSearchInputs(const QWidget *panel)
{
    std::vector<sql::SearchInput> inputs;
    // Only direct children of the panel count. Controls without a field keyword, such as the
    // period box with its empty field name, are left out.
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (FieldControl *control = AsFieldControl(child))
            if (!HelpKeyword(child).isEmpty())
                inputs.push_back(control->searchInput());
    return inputs;
}

void ClearSearchPanel(QWidget *panel)
{
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (FieldControl *control = AsFieldControl(child)) {
            // A pop-up edit also drops its key, not only its shown text.
            if (auto *popUp = qobject_cast<PopUpEdit *>(child))
                popUp->setKey({});
            control->setValue(QString());
        }
}

void SetSearchPanelChangeHandler(QWidget *panel, const std::function<void()> &handler)
{
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (FieldControl *control = AsFieldControl(child))
            if (!BinderOf(child))
                control->onEdited(handler);
}

void SetFinanceFieldMask(core::DataSet &dataSet, const QString &financeFields, bool mayView)
{
    // Names missing from the data set are skipped. Without viewing rights the hidden format is
    // set. With them, the format is cleared only if it is the hidden one, so any other format
    // stays.
    for (const QString &name : financeFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        core::Field *field = dataSet.findField(name.trimmed());
        if (!field)
            continue;
        if (!mayView)
            field->setDisplayFormat(core::Field::HiddenNumberFormat);
        else if (field->displayFormat() == core::Field::HiddenNumberFormat)
            field->setDisplayFormat(QString());
    }
}

} // namespace forms
