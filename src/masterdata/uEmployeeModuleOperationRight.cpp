/*
 * A three-panel dialog for each employee's module and operation rights. Choosing an employee asks
 * the server to insert any missing right rows, then loads both sets into RightsRows that show
 * stored rows with names. Edited ticks enable their panel's save button. Saving moves the shown
 * ticks back into the stored rows, applies them on the server and reloads, keeping the module
 * position. Copy clones both sets so they can be pasted onto another employee. m_loading silences
 * row and data signals while the code itself loads or moves the data sets.
 */
#include "masterdata/uEmployeeModuleOperationRight.h"

#include "core/DataSetModel.h"
#include "forms/DataGrid.h"
#include "forms/FormEnvironment.h"
#include "forms/GridColumns.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace masterdata {

namespace Internal {

// Pixel widths: the left panel is fixed, and layoutPanels widens the two rights panels and their
// module columns by the same amount.
constexpr int LeftWidth = 464;
constexpr int ModulePanelWidth = 256;
constexpr int OperationPanelWidth = 280;
constexpr int ModuleColumnWidth = 160;
constexpr int OperationModuleColumnWidth = 120;

// The translated caption is shown, and the object name lets the button be found by name.
QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(forms::Translate(caption), parent);
    button->setObjectName(name);
    return button;
}

forms::GridColumnSpec column(const QString &field, const QString &title, int width, bool readOnly)
{
    forms::GridColumnSpec spec;
    spec.fieldName = field;
    spec.title = title;
    spec.width = width;
    spec.readOnly = readOnly;
    return spec;
}

} // namespace Internal

TfrmEmployeeModuleOperationRight::TfrmEmployeeModuleOperationRight(const forms::FormEnvironment &env, QWidget *parent)
    : forms::TfrmBaseDialog(env, QStringLiteral("frmEmployeeModuleOperationRight"), parent)
{
    // Modules missing from the stores leave their pointers null; InitForm then reports them and
    // loads nothing.
    if (env.modules) {
        MPEmployee = env.modules->GetModulePropertyByCode(QStringLiteral("frmEmployee"));
        MPModuleRight = env.modules->GetModulePropertyByCode(QStringLiteral("frmEmployeeModuleRight"));
    }
    // The panels are built before any connection, because the connections reach into the grids'
    // models.
    auto *row = new QHBoxLayout(pnlMain);
    row->setContentsMargins(0, 0, 0, 0);
    buildLeftPanel();
    row->addWidget(pnlLeft);
    pnlModuleRight = buildRightsPanel(QStringLiteral("模块"), CheckBoxAllModule, btnSaveModuleRight, QStringLiteral("保存 (F6)"),
                                      dbgModuleRight, m_moduleRights);
    pnlModuleRight->setObjectName(QStringLiteral("pnlModuleRight"));
    row->addWidget(pnlModuleRight);
    pnlOperationRight = buildRightsPanel(QStringLiteral("操作"), CheckBoxAllOperation, btnSaveOperationRight, QStringLiteral("保存 (F7)"),
                                         dbgOperationRight, m_operationRights);
    pnlOperationRight->setObjectName(QStringLiteral("pnlOperationRight"));
    row->addWidget(pnlOperationRight, 1);
    layoutPanels();

    // Moves made by the code itself are ignored, and employeeChanged also ignores a row that stays
    // on the same employee.
    connect(dbgEmployee->dataModel(), &core::DataSetModel::currentRowChanged, this, [this] {
        if (!m_loading)
            employeeChanged();
    });
    connect(dbgModuleRight->dataModel(), &core::DataSetModel::currentRowChanged, this, [this] {
        if (!m_loading)
            moduleChanged();
    });
    // Any cell change in either rights grid is passed on; rightsEdited then enables only the side
    // that has changes.
    for (forms::DataGrid *grid : {dbgModuleRight, dbgOperationRight})
        connect(grid->dataModel(), &QAbstractItemModel::dataChanged, this, [this] { rightsEdited(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { CopyRights(); });
    connect(btnPaste, &QPushButton::clicked, this, [this] { PasteRights(); });
    connect(btnSaveModuleRight, &QPushButton::clicked, this, [this] { SaveModuleRights(); });
    connect(btnSaveOperationRight, &QPushButton::clicked, this, [this] { SaveOperationRights(); });
    // clicked, unlike toggled, fires only for user clicks; `on` is the box's new state.
    connect(CheckBoxAllModule, &QCheckBox::clicked, this, [this](bool on) {
        m_moduleRights.tickAll(on);
        rightsEdited();
    });
    connect(CheckBoxAllOperation, &QCheckBox::clicked, this, [this](bool on) {
        m_operationRights.tickAll(on);
        rightsEdited();
    });
    const std::pair<Qt::Key, QPushButton *> keys[] = {{Qt::Key_F5, btnSearch}, {Qt::Key_F3, btnCopy}, {Qt::Key_F4, btnPaste},
                                                      {Qt::Key_F6, btnSaveModuleRight}, {Qt::Key_F7, btnSaveOperationRight}};
    // Each key clicks its button, and QPushButton::click does nothing while the button is
    // disabled, so F6 and F7 are inert until something is edited.
    for (const auto &[key, button] : keys)
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, button, &QPushButton::click);
    // Rows of the module chosen in the module grid stand out (bold) among the operations.
    dbgOperationRight->setCellStyle([this](int gridRow, const QString &) {
        forms::CellStyle style;
        core::DataSet &operations = dtsOperationRight();
        const core::Field *module = operations.findField(QStringLiteral("ModuleNo"));
        const core::Field *current = dtsModuleRight().findField(QStringLiteral("ModuleNo"));
        if (module && current && gridRow < operations.recordCount()
            && operations.valueAt(gridRow, operations.fieldNames().indexOf(module->def().name)).toInt64() == current->asLargeInt())
            style.bold = true;
        return style;
    });
    setWindowTitle(forms::Translate(QStringLiteral("员工模块操作权限表")));
    resize(1040, 640);
}

TfrmEmployeeModuleOperationRight::~TfrmEmployeeModuleOperationRight()
{
    // The grids outlive the data sets they show (children go with the base class): they let go first.
    m_loading = true;
    for (forms::DataGrid *grid : {dbgEmployee, dbgModuleRight, dbgOperationRight}) {
        // Disconnected before the data set is detached, so signals from detaching cannot reach
        // this dialog while it is being destroyed.
        grid->dataModel()->disconnect(this);
        grid->setDataSet(nullptr);
    }
}

void TfrmEmployeeModuleOperationRight::buildLeftPanel()
{
    pnlLeft = new QWidget(pnlMain);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *column = new QVBoxLayout(pnlLeft);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    lblEmployee = new QLabel(pnlLeft);
    lblEmployee->setObjectName(QStringLiteral("lblEmployee"));
    top->addWidget(lblEmployee, 1);
    btnSearch = Internal::newButton(pnlLeft, QStringLiteral("btnSearch"), QStringLiteral("刷新 (F5)"));
    btnCopy = Internal::newButton(pnlLeft, QStringLiteral("btnCopy"), QStringLiteral("复制 (F3)"));
    btnPaste = Internal::newButton(pnlLeft, QStringLiteral("btnPaste"), QStringLiteral("粘贴 (F4)"));
    for (QPushButton *b : {btnSearch, btnCopy, btnPaste})
        top->addWidget(b);
    column->addLayout(top);
    dbgEmployee = new forms::DataGrid(pnlLeft);
    dbgEmployee->setObjectName(QStringLiteral("dbgEmployee"));
    // The employee grid only selects; it is never edited.
    dbgEmployee->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEmployee->setDataSet(&dtsEmployee);
    column->addWidget(dbgEmployee, 1);
}

// The caller's pointers are filled through references. The save button's object name depends on
// whether the caption contains "F6", so the module caption must keep it. Save starts disabled
// until an edit.
QWidget *TfrmEmployeeModuleOperationRight::buildRightsPanel(const QString &caption, QCheckBox *&all, QPushButton *&save,
                                                            const QString &saveCaption, forms::DataGrid *&grid, RightsRows &rows)
{
    auto *panel = new QWidget(pnlMain);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(forms::Translate(caption), panel));
    all = new QCheckBox(forms::Translate(QStringLiteral("全选/全不选")), panel);
    top->addWidget(all, 1);
    save = Internal::newButton(panel, saveCaption.contains(QLatin1String("F6")) ? QStringLiteral("btnSaveModuleRight")
                                                                                : QStringLiteral("btnSaveOperationRight"),
                               saveCaption);
    save->setEnabled(false);
    top->addWidget(save);
    column->addLayout(top);
    grid = new forms::DataGrid(panel);
    grid->setDataSet(&rows.shown());
    column->addWidget(grid, 1);
    return panel;
}

void TfrmEmployeeModuleOperationRight::InitForm()
{
    TfrmBaseDialog::InitForm();
    // Without MPEmployee, MPModuleRight, MP or the module stores, the dialog only reports and
    // never calls Refresh.
    if (!MPEmployee || !MPModuleRight || !MP || !env().modules) {
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("系统数据缺少员工或权限模块。")));
        return;
    }
    const metadata::ModuleStores &stores = *env().modules;
    lblEmployee->setText(stores.GetModuleNameByCode(MPEmployee->ModuleCode) + QStringLiteral(" (") +
                         forms::Translate(QStringLiteral("允许登陆系统")) + QStringLiteral(")"));
    forms::CreateGridColumns(stores, *dbgEmployee, MPEmployee->ModuleNo, 1);
    // Only these five columns of the employee grid stay visible (names compared without case), and
    // every title is grey.
    const QStringList shownColumns{MPEmployee->PrimaryCodeField, MPEmployee->PrimaryNameField, QStringLiteral("DepartmentName"),
                                   QStringLiteral("JobPositionName"), QStringLiteral("Responsibility")};
    QList<forms::GridColumnSpec> columns = dbgEmployee->columns();
    for (forms::GridColumnSpec &c : columns) {
        c.visible = shownColumns.contains(c.fieldName, Qt::CaseInsensitive);
        c.titleColour = QColor(Qt::gray);
    }
    dbgEmployee->setColumns(columns);
    const QString moduleTitle = forms::Translate(QStringLiteral("模块名称"));
    const QString rightTitle = forms::Translate(QStringLiteral("权限"));
    const QString moduleName = NameColumnOf(QStringLiteral("ModuleNo"));
    dbgModuleRight->setColumns({Internal::column(moduleName, moduleTitle, Internal::ModuleColumnWidth, true),
                                Internal::column(EnabledColumn, rightTitle, 48, false)});
    dbgOperationRight->setColumns({Internal::column(moduleName, moduleTitle, Internal::OperationModuleColumnWidth, true),
                                   Internal::column(NameColumnOf(QStringLiteral("OperationNo")), forms::Translate(QStringLiteral("操作")), 80, true),
                                   Internal::column(EnabledColumn, rightTitle, 48, false)});
    Refresh();
}

// Returns -1 when there is no employee module, no row, or no primary key field; otherwise the key
// is narrowed to int.
int TfrmEmployeeModuleOperationRight::CurrentEmployeeNo() const
{
    if (!MPEmployee || dtsEmployee.isEmpty() || !dtsEmployee.findField(MPEmployee->PrimaryKeyField))
        return -1;
    return int(dtsEmployee.fieldByName(MPEmployee->PrimaryKeyField).asLargeInt());
}

void TfrmEmployeeModuleOperationRight::Refresh()
{
    if (!MPEmployee)
        return;
    // Pending module-right edits are offered first, because reloading replaces them.
    offerUnsavedModuleRights();
    m_loading = true;
    server::GetModuleData(dtsEmployee, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = MPEmployee->ModuleNo, .tableNo = 1,
                                        .condition = RightsEditorEmployeeCondition()});
    dtsEmployee.first();
    m_loading = false;
    dbgEmployee->applyColumns();
    // Called directly because the load ran silenced. If the same employee is still current, the
    // rights already shown are kept.
    employeeChanged();
}

void TfrmEmployeeModuleOperationRight::offerUnsavedModuleRights()
{
    // Asks only while module-right edits are pending. The button is disabled whatever the answer,
    // so declined edits are not offered again.
    if (!btnSaveModuleRight->isEnabled())
        return;
    if (forms::AskQuestion(forms::Translate(QStringLiteral("该员工的模块权限已经被修改。")) + QLatin1Char('\n') +
                               forms::Translate(QStringLiteral("是否要保存？")),
                           forms::Translate(QStringLiteral("保存"))))
        SaveModuleRights();
    btnSaveModuleRight->setEnabled(false);
}

void TfrmEmployeeModuleOperationRight::employeeChanged()
{
    if (CurrentEmployeeNo() == m_shownEmployeeNo)
        return;
    offerUnsavedModuleRights();
    LoadRights();
}

QString TfrmEmployeeModuleOperationRight::nameOf(const QString &keyColumn, qint64 value) const
{
    // A module number gives the module's name, or the bare number without stores. Any other key
    // looks up the operation's translated name, falling back to the number, so 7 with no name
    // gives "7".
    if (keyColumn == QLatin1String("ModuleNo"))
        return env().modules ? env().modules->GetModuleNameByNo(int(value)) : QString::number(value);
    const QString name = env().caches ? env().caches->GetBaseDataFieldValue(QStringLiteral("frmOperation"), QString::number(value),
                                                                            QStringLiteral("OperationName"), false)
                                      : QString();
    return name.isEmpty() ? QString::number(value) : forms::Translate(name);
}

bool TfrmEmployeeModuleOperationRight::loadRows(RightsRows &rows, int moduleNo, int employeeNo)
{
    m_loading = true;
    // Loads the employee's rows under m_loading. On success they are shown with names, indexed by
    // the key columns joined with ';', and moved to the first row; on failure the shown rows are
    // left as before.
    const bool loaded = server::GetModuleData(rows.stored(), {.kind = sql::ModuleRequestKind::TableData, .moduleNo = moduleNo, .tableNo = 1,
                                                              .condition = QStringLiteral("a.EmployeeNo=%1").arg(employeeNo)});
    if (loaded) {
        rows.show([this](const QString &key, qint64 value) { return nameOf(key, value); });
        rows.shown().setIndexFieldNames(rows.keyColumns().join(QLatin1Char(';')));
        rows.shown().first();
    }
    m_loading = false;
    return loaded;
}

void TfrmEmployeeModuleOperationRight::LoadRights()
{
    const int employeeNo = CurrentEmployeeNo();
    // Recorded before loading, so employeeChanged stops reacting to the same employee.
    m_shownEmployeeNo = employeeNo;
    btnSaveModuleRight->setEnabled(false);
    btnSaveOperationRight->setEnabled(false);
    // With no employee, both stored sets are closed and both views emptied.
    if (employeeNo < 0 || !MPModuleRight || !MP) {
        m_moduleRights.stored().close();
        m_operationRights.stored().close();
        m_moduleRights.show({});
        m_operationRights.show({});
        return;
    }
    // A set is reloaded only when the server's insert call returns 0.
    if (server::ServerInsertEmployeeModuleRight(employeeNo) == 0)
        loadRows(m_moduleRights, MPModuleRight->ModuleNo, employeeNo);
    if (server::ServerInsertEmployeeModuleOperationRight(employeeNo) == 0)
        loadRows(m_operationRights, MP->ModuleNo, employeeNo);
    dbgModuleRight->applyColumns();
    dbgOperationRight->applyColumns();
    moduleChanged();
}

// Moves the operation cursor to the first row of the current module, for example from ModuleNo 3
// to 12, under m_loading. It then repaints so the bold rows follow.
void TfrmEmployeeModuleOperationRight::moduleChanged()
{
    core::DataSet &modules = dtsModuleRight();
    core::DataSet &operations = dtsOperationRight();
    if (modules.isEmpty() || operations.isEmpty())
        return;
    const core::Value module = modules.fieldByName(QStringLiteral("ModuleNo")).value();
    if (operations.fieldByName(QStringLiteral("ModuleNo")).value().toInt64() != module.toInt64()) {
        m_loading = true;
        operations.locate(QStringLiteral("ModuleNo"), {module});
        m_loading = false;
    }
    dbgOperationRight->viewport()->update();
}

bool TfrmEmployeeModuleOperationRight::save(RightsRows &rows, int moduleNo, QPushButton *button)
{
    if (m_shownEmployeeNo < 0)
        return false;
    // The shown ticks are copied into the stored rows before they are sent.
    rows.takeShownTicks();
    if (server::ServerApplyUpdates(rows.stored(), moduleNo, 1) != 0)
        return false;
    // The current module is remembered and found again after the reload, so the grid does not jump
    // to the first row.
    const core::Value at = rows.shown().isEmpty() ? core::Value() : rows.shown().fieldByName(QStringLiteral("ModuleNo")).value();
    loadRows(rows, moduleNo, m_shownEmployeeNo);
    if (!at.isNull())
        rows.shown().locate(QStringLiteral("ModuleNo"), {at});
    button->setEnabled(false);
    return true;
}

bool TfrmEmployeeModuleOperationRight::SaveModuleRights()
{
    return MPModuleRight && save(m_moduleRights, MPModuleRight->ModuleNo, btnSaveModuleRight);
}

bool TfrmEmployeeModuleOperationRight::SaveOperationRights()
{
    // Operation rights are saved only while module rights are shown.
    return MP && !dtsModuleRight().isEmpty() && save(m_operationRights, MP->ModuleNo, btnSaveOperationRight);
}

void TfrmEmployeeModuleOperationRight::CopyRights()
{
    // The copies live until the next copy, so they can be pasted onto any later employee.
    dtsModuleRight2 = dtsModuleRight().clone();
    dtsOperationRight2 = dtsOperationRight().clone();
}

void TfrmEmployeeModuleOperationRight::PasteRights()
{
    if (!dtsModuleRight2 || !dtsOperationRight2)
        return;
    // A save button is enabled only when the paste changed at least one row.
    if (m_moduleRights.paste(*dtsModuleRight2) > 0)
        btnSaveModuleRight->setEnabled(true);
    if (m_operationRights.paste(*dtsOperationRight2) > 0)
        btnSaveOperationRight->setEnabled(true);
}

// Only enables buttons, never disables them; saving and loading disable them.
void TfrmEmployeeModuleOperationRight::rightsEdited()
{
    if (m_loading)
        return;
    if (dtsModuleRight().hasChanges())
        btnSaveModuleRight->setEnabled(true);
    if (dtsOperationRight().hasChanges())
        btnSaveOperationRight->setEnabled(true);
}

// At width 1040: 1040 − 464 − 542 = 34, halved to 17, so the module panel is 273 wide, the
// operation panel at least 297, and the module columns 177 and 137. At 1300 the spare is capped at
// 160, giving 80 each; below 1006 it is 0.
void TfrmEmployeeModuleOperationRight::layoutPanels()
{
    // The spare width beyond the three panels (up to 160) goes half to each rights panel.
    const int spare = std::min(width() - Internal::LeftWidth - 542, 160) / 2;
    const int extra = std::max(spare, 0);
    pnlLeft->setFixedWidth(Internal::LeftWidth);
    pnlModuleRight->setFixedWidth(Internal::ModulePanelWidth + extra);
    pnlOperationRight->setMinimumWidth(Internal::OperationPanelWidth + extra);
    if (forms::GridColumnSpec *c = dbgModuleRight->columnSpec(NameColumnOf(QStringLiteral("ModuleNo"))))
        c->width = Internal::ModuleColumnWidth + extra;
    if (forms::GridColumnSpec *c = dbgOperationRight->columnSpec(NameColumnOf(QStringLiteral("ModuleNo"))))
        c->width = Internal::OperationModuleColumnWidth + extra;
    dbgModuleRight->applyColumns();
    dbgOperationRight->applyColumns();
}

void TfrmEmployeeModuleOperationRight::resizeEvent(QResizeEvent *event)
{
    TfrmBaseDialog::resizeEvent(event);
    // Layout waits until the panels exist, because layoutPanels uses them all.
    if (pnlLeft)
        layoutPanels();
}

} // namespace masterdata
