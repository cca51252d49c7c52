/*
 * Runs the list window of one base-data module. It copies the module's cached rows into dtsDetail,
 * filters them by the search panel, the fixed condition and the type tree, sorts them by the sort
 * markers and shows them in a read-only grid. A button bar, mirrored in the grid's context menu,
 * opens the edit form for adding, editing and viewing. It also deletes through server-side usage
 * checks, imports sheets row by row through the same edit form, exports, prints labels and shows
 * the bill-of-material structure. InitForm builds the window, the first showing sets up choosing,
 * and every refresh goes through procSearch. The same window serves as the base-data picker
 * through PickWithList.
 */
#include "masterdata/uBaseData.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/FieldText.h"
#include "forms/BaseDataPicker.h"
#include "forms/ControlFactory.h"
#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/GridColumns.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/ModuleListColour.h"
#include "forms/Translate.h"
#include "masterdata/BaseDataImport.h"
#include "masterdata/ListRows.h"
#include "masterdata/MaterialStructure.h"
#include "masterdata/SortMarkers.h"
#include "masterdata/TypeTree.h"
#include "masterdata/uCacheFunctions.h"
#include "masterdata/uCustomerClass.h"
#include "metadata/Language.h"
#include "metadata/ModuleStores.h"
#include "output/widgets/OutputDialogs.h"
#include "server/BaseDataCaches.h"
#include "server/InterfaceHints.h"
#include "server/RemoteCalls.h"
#include "sql/SQLText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString CheckedFlagField = QStringLiteral("CheckedFlag");
const QString SystemFlagField = QStringLiteral("SystemFlag");
const QString StopFlagField = QStringLiteral("StopFlag");
const QString PrintingCountField = QStringLiteral("PrintingCount");
const QString TypeCodeSeparator = QStringLiteral(" | ");
const QString CRLF = QStringLiteral("\r\n");

// The modules with a bill of material, whose lists offer the structure diagram.
const QStringList StructureModules = {
    QStringLiteral("frmGoods"), QStringLiteral("frmGoodsComponent"), QStringLiteral("frmSelfMadeMaterial"),
    QStringLiteral("frmSelfMadeMaterialComponent"), QStringLiteral("frmOutsourcingMaterial"),
    QStringLiteral("frmOutsourcingMaterialComponent")};

// The grid's shading of every second group of a multi-field key.
const QColor GroupShade(0xB9, 0xD1, 0xEA);

QString Bracketed(const QString &word) { return QStringLiteral("【") + word + QStringLiteral("】"); }

QString FailedText(const QString &word)
{
    return Bracketed(forms::Translate(word)) + forms::Translate(QStringLiteral("失败。"));
}

// A missing field, a null value and zero all read as not set; any other number counts as set.
bool IsSet(const core::Field *field) { return field && !field->isNull() && field->value().toInt64() != 0; }

// The cache's rows as a new data set; with a tick column for multi-selection when the cache has none.
// The rows shown: the cache's columns and, where the cache lacks them, `extra` ones (a picker's tick box, the
// module's computed fields), empty but for the tick box.
std::unique_ptr<core::DataSet> CopyOfCache(const core::DataSet &cache, std::vector<core::FieldDef> extra)
{
    // Extras the cache already has are dropped, so no column appears twice.
    std::erase_if(extra, [&](const core::FieldDef &def) { return cache.findField(def.name) != nullptr; });
    // Without extras, or with a closed cache, a plain clone is enough, and the tick column is then
    // absent.
    if (extra.empty() || !cache.isActive())
        return cache.clone();
    auto copy = std::make_unique<core::DataSet>();
    for (int c = 0; c < cache.fieldCount(); ++c) {
        core::Field &field = copy->addField(cache.field(c).def());
        field.setDisplayLabel(cache.field(c).displayLabel());
        field.setDisplayFormat(cache.field(c).displayFormat());
    }
    // Extras go after the cache's columns, so column c of the cache is column c of the copy, which
    // the row loop below relies on.
    for (const core::FieldDef &def : extra)
        copy->addField(def);
    copy->createDataSet();
    // Controls stay disabled during the bulk append and are enabled again once all rows are in.
    copy->disableControls();
    std::vector<core::Value> values(size_t(copy->fieldCount()));
    // The value vector is reused for every row and its extra slots are never overwritten. So the
    // tick box starts false in each row and other extras stay empty. Example: five cache columns
    // with extras [Temp, CheckedFlag] set slot 6 to false.
    for (size_t i = 0; i < extra.size(); ++i)
        if (extra[i].name == CheckedFlagField)
            values[size_t(cache.fieldCount()) + i] = core::Value(false);
    for (int row = 0; row < cache.recordCount(); ++row) {
        for (int c = 0; c < cache.fieldCount(); ++c)
            values[size_t(c)] = cache.valueAt(row, c);
        copy->appendRowUnlogged(values);
    }
    copy->enableControls();
    copy->first();
    return copy;
}

// Fields of the module that no table holds (computed on the client), as columns.
std::vector<core::FieldDef> ComputedFields(const metadata::ModuleStores &stores, int moduleNo)
{
    std::vector<core::FieldDef> defs;
    for (const metadata::TModuleFieldClass *field : stores.TableFields(moduleNo, 1))
        if (field->IsTempField) {
            const core::ColumnType type = core::columnTypeOfCode(field->FieldDataTypeCode);
            defs.push_back({forms::ColumnOfFieldName(field->FieldName), type.kind, type.size});
        }
    return defs;
}

} // namespace

TfrmBaseData::TfrmBaseData(const forms::FormEnvironment &env, const QString &formName, QWidget *parent)
    : forms::TfrmBase(env, formName, parent), dtsDetail(std::make_unique<core::DataSet>()),
      m_sortMarkers(std::make_unique<SortMarkers>())
{
    // The module's name from the start: a docked tab takes the caption the window has when it is docked.
    const QString moduleCode = metadata::ModuleStores::StripNumericSuffix(formName);
    // Without the module's properties the title falls back to a fixed caption.
    setWindowTitle(env.modules && env.modules->GetModulePropertyByCode(moduleCode)
                       ? env.modules->GetModuleNameByCode(moduleCode)
                       : QStringLiteral("基础资料"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setMinimumHeight(41);
    layout->addWidget(pnlTop);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);
    pnlLeft = new QWidget(splitter);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(pnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    TreeViewType = new QTreeWidget(pnlLeft);
    TreeViewType->setObjectName(QStringLiteral("TreeViewType"));
    TreeViewType->setHeaderHidden(true);
    TreeViewType->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leftLayout->addWidget(TreeViewType);
    // The type panel stays hidden until rebuildTypeTree finds a type module with its key, code and
    // name fields.
    pnlLeft->hide();

    pnlMain = new QWidget(splitter);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    pnlSearch = new QWidget(pnlMain);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setMinimumHeight(36);
    mainLayout->addWidget(pnlSearch);
    dbgDetail = new forms::DataGrid(pnlMain);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->gridReadOnly = true;
    dbgDetail->setSelectionMode(QAbstractItemView::ExtendedSelection);   // rows can be marked for deleting
    dbgDetail->setSortingEnabled(false);   // the sort markers sort, by one column or several
    dbgDetail->horizontalHeader()->setSectionsClickable(true);
    mainLayout->addWidget(dbgDetail, 1);
    splitter->setStretchFactor(1, 1);
    // Initial widths of the type tree and the list; extra width goes to the list through its
    // stretch factor.
    splitter->setSizes({200, 800});

    pmnDetail = new QMenu(this);
    pmnDetail->setObjectName(QStringLiteral("pmnDetail"));
    dbgDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmnDetail->popup(dbgDetail->viewport()->mapToGlobal(pos)); });
    // A double-click chooses while the select button shows; otherwise it edits when editing is
    // usable, and only views failing both.
    connect(dbgDetail, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnSelect && !btnSelect->isHidden())
            btnSelectClick();
        else if (btnEdit && buttonUsable(btnEdit))
            btnEditClick();
        else
            btnViewClick();
    });
    connect(dbgDetail->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const core::Field *field = dbgDetail->dataModel()->fieldAtColumn(column);
        if (!field)
            return;
        // Ctrl held during the click adds the column as a further key instead of sorting by it
        // alone.
        m_sortMarkers->click(field->name(), QApplication::keyboardModifiers() & Qt::ControlModifier);
        applySortMarkers();
    });
    // The tree is passed as sender, which FilterRecords checks only for the quick date selection,
    // so a new type node simply refilters the rows.
    connect(TreeViewType, &QTreeWidget::currentItemChanged, this, [this] { FilterRecords(TreeViewType); });
    dbgDetail->installEventFilter(this);
}

TfrmBaseData::~TfrmBaseData()
{
    // Members are destroyed before the base class deletes the child grid, so the grid is detached
    // here to keep it from reaching the destroyed data set.
    dbgDetail->setDataSet(nullptr);
}

core::DataSet *TfrmBaseData::dtsDetailSource() const
{
    // Null without a module, without caches, or when the caches hold nothing for the module.
    server::BaseDataCache *cache = MP && env().caches ? env().caches->PointToBaseData(MP->ModuleCode) : nullptr;
    return cache ? &cache->dtsDetailSource : nullptr;
}

// ---- initialisation

void TfrmBaseData::InitForm()
{
    forms::TfrmBase::InitForm();
    if (!MP)
        return;
    // The buttons must exist before applyRights sets them, and the type fields from
    // applyTypeModule must be known before procSearch rebuilds the type tree.
    buildButtonBar();
    applyTypeModule();
    EditModuleCode = MP->ModuleCode + QStringLiteral("Edit");
    applyRights();
    // Without a primary key no row can be located, edited or deleted, so the window stops before
    // reading any rows.
    if (MP->PrimaryKeyField.isEmpty()) {
        forms::ShowSystemError(forms::Translate(QStringLiteral("未设置关键字段。")));
        return;
    }
    procSearch();
    CreateGridColumns(*dbgDetail, MP->ModuleNo, 1);
    const forms::ControlPanelBuild search = CreateModuleControl(pnlSearch, MP->ModuleNo, 1, nullptr, 1, true);
    // The panel takes the height its controls need, never below 36.
    pnlSearch->setMinimumHeight(qMax(36, pnlSearch->height()));
    for (QWidget *control : search.controls)
        control->installEventFilter(this);   // Enter moves on to the grid
    forms::DrawModuleListCell(MP->ModuleCode, *dbgDetail);
    drawCells();
}

QPushButton *TfrmBaseData::addBarButton(const QString &name, const QString &word, int imageIndex, const QString &keyText,
                                        void (TfrmBaseData::*handler)())
{
    // The caption is the translated word followed by its key text, such as "(F3)".
    auto *button = new QPushButton(forms::Translate(word) + QLatin1Char(' ') + keyText, pnlTop);
    button->setObjectName(name);
    forms::SetButtonImage(button, imageIndex);
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    button->setFocusPolicy(Qt::NoFocus);
    // Example: the minimum width is 120 on a screen 1920 wide and 100 on one 1000 wide, or the
    // caption's width when larger; without a primary screen 1200 is assumed.
    const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1200;
    // A translated caption longer than the cell widens the button instead of being cut.
    button->setMinimumSize(qMax(qMin(120, screenWidth / 10), button->sizeHint().width()), 32);
    // The stretch is added first, so buttons inserted at 0, 1, 2, ... line up left of it in the
    // order they are made.
    static_cast<QHBoxLayout *>(pnlTop->layout())->insertWidget(m_barButtons++, button);
    button->show();   // built while the window shows: a layout would show it only on the next event round
    connect(button, &QPushButton::clicked, this, handler);
    // The entry's object name ties it to its button; syncMenu finds it by that name.
    QAction *item = pmnDetail->addAction(button->icon(), button->text());
    item->setObjectName(QStringLiteral("MenuItem_") + name);
    connect(item, &QAction::triggered, this, handler);
    return button;
}

void TfrmBaseData::buildButtonBar()
{
    auto *bar = new QHBoxLayout(pnlTop);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addStretch(1);
    const auto nextKey = [this] {
        ++m_hotKeyCounter;
        // Example: the ninth button, Select, gets "(F9)", and a thirteenth would get "(Shift+F2)".
        // Exit does not advance the counter and shows "(Esc)".
        return m_hotKeyCounter > 12 ? QStringLiteral("(Shift+F%1)").arg(m_hotKeyCounter - 11)
                                    : QStringLiteral("(F%1)").arg(m_hotKeyCounter);
    };
    btnAdd = addBarButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, nextKey(), &TfrmBaseData::btnAddClick);
    btnEdit = addBarButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"), 4, nextKey(), &TfrmBaseData::btnEditClick);
    btnView = addBarButton(QStringLiteral("btnView"), QStringLiteral("查看"), 72, nextKey(), &TfrmBaseData::btnViewClick);
    btnDelete = addBarButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 8, nextKey(), &TfrmBaseData::btnDeleteClick);
    btnImport = addBarButton(QStringLiteral("btnImport"), QStringLiteral("导入"), 32, nextKey(), &TfrmBaseData::btnImportClick);
    btnExport = addBarButton(QStringLiteral("btnExport"), QStringLiteral("导出"), 36, nextKey(), &TfrmBaseData::btnExportClick);
    btnPrint = addBarButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), 40, nextKey(), &TfrmBaseData::btnPrintClick);
    btnSearch = addBarButton(QStringLiteral("btnSearch"), QStringLiteral("搜索"), 24, nextKey(), &TfrmBaseData::btnSearchClick);
    btnSelect = addBarButton(QStringLiteral("btnSelect"), QStringLiteral("选择"), 44, nextKey(), &TfrmBaseData::btnSelectClick);
    btnSelect->hide();
    // Otherwise btnStructure stays null, which buttonUsable treats as unusable.
    if (env().manufacturingEnabled && StructureModules.contains(MP->ModuleCode))
        btnStructure = addBarButton(QStringLiteral("btnStructure"), QStringLiteral("结构图"), 848, nextKey(),
                                    &TfrmBaseData::btnStructureClick);
    btnHelp = addBarButton(QStringLiteral("btnHelp"), QStringLiteral("帮助"), 152, nextKey(), &TfrmBaseData::btnHelpClick);
    btnExit = addBarButton(QStringLiteral("btnExit"), QStringLiteral("退出"), 48, QStringLiteral("(Esc)"),
                           &TfrmBaseData::btnExitClick);
}

void TfrmBaseData::applyRights()
{
    // The module's flags decide which buttons show and the operation rights whether they can be
    // pressed; import shows only with the right to add.
    btnAdd->setVisible(MP->CanAddMaster);
    btnDelete->setVisible(MP->CanDeleteMaster);
    btnEdit->setVisible(MP->CanEditMaster);
    btnImport->setVisible(MP->CanAddMaster);
    const struct {
        QPushButton *button;
        const char *operation;
    } rights[] = {{btnAdd, "add"}, {btnEdit, "edit"}, {btnDelete, "delete"},
                  {btnImport, "import"}, {btnExport, "export"}, {btnPrint, "print"}};
    for (const auto &r : rights)
        r.button->setEnabled(GetOperationRight(QString::fromLatin1(r.operation)));
    // System modules never offer import, export or print, whatever the rights say.
    if (metadata::ModuleStores::IsSystemModule(MP->ModuleNo)) {
        btnImport->hide();
        btnExport->hide();
        btnPrint->hide();
    }
    if (MP->ModuleCode == QLatin1String("frmGoodsUniqueCode"))
        btnPrint->hide();
    // The menu is synced last, once every button's state is final.
    syncMenu();
}

void TfrmBaseData::syncMenu()
{
    for (QPushButton *button : pnlTop->findChildren<QPushButton *>()) {
        if (QAction *item = pmnDetail->findChild<QAction *>(QStringLiteral("MenuItem_") + button->objectName())) {
            // Buttons without a menu entry are left alone.
            item->setVisible(!button->isHidden());
            item->setEnabled(button->isEnabled());
        }
    }
}

void TfrmBaseData::applyTypeModule()
{
    const metadata::TModuleClass *typeModule = env().modules->GetModuleProperty(MP->ParentModuleNo);
    ParentPrimaryKeyField = typeModule ? typeModule->PrimaryKeyField : QString();
    ParentPrimaryCodeField = typeModule ? typeModule->PrimaryCodeField : QString();
    ParentPrimaryNameField = typeModule ? typeModule->PrimaryNameField : QString();
    TypeFieldName.clear();
    // A module that is its own type module links rows by ParentNo; otherwise the type module's key
    // field links a row to its type.
    if (!MP->ParentTableName.isEmpty())
        TypeFieldName = MP->ModuleNo == MP->ParentModuleNo ? QStringLiteral("ParentNo") : ParentPrimaryKeyField;
    TypeKeyFieldValue.clear();
    TypeParentFieldName.clear();
    // A type module with a ParentNo key field makes the type tree nest by code prefix.
    if (typeModule && env().modules->GetModuleFieldByKeyField(typeModule->ModuleNo, 1, QStringLiteral("ParentNo")))
        TypeParentFieldName = QStringLiteral("ParentNo");
}

bool TfrmBaseData::buttonUsable(const QPushButton *button) const
{
    return button && !button->isHidden() && button->isEnabled();
}

// ---- showing

void TfrmBaseData::showEvent(QShowEvent *event)
{
    // Taken before the base handler runs; later showings only move to a handed key.
    const bool first = !FormIsInitialized;
    forms::TfrmBase::showEvent(event);
    if (!MP)
        return;
    if (!first) {
        goToHandedKey();
        return;
    }
    IsSelected = false;
    prepareSelection();
    maskFinanceFields();
    ClearSearchPanel(pnlSearch);
    SetSearchPanelChangeHandler(pnlSearch, [this] { FilterRecords(); });
    if (SearchAfterShow)
        btnSearchClick();
    goToHandedKey();
}

// The key is kept when it is not found, so a later showing tries again.
void TfrmBaseData::goToHandedKey()
{
    // The record the window was opened for (a reference followed, a record named by another window).
    if (!KeyFieldValue.isEmpty() && LocateKey(KeyFieldValue))
        KeyFieldValue.clear();
}

void TfrmBaseData::prepareSelection()
{
    if (!MP)
        return;
    btnSelect->setVisible(CanSelect);
    syncMenu();
    if (CanSelect) {
        dbgDetail->setFocus();
        setWindowTitle(forms::Translate(QStringLiteral("选择")) + Bracketed(forms::Translate(MP->ModuleName)));
    }
    // The tick column is removed first and put back in front only when several rows may be chosen
    // and the data set has it, so repeated calls never add it twice.
    QList<forms::GridColumnSpec> columns = dbgDetail->columns();
    columns.removeIf([](const forms::GridColumnSpec &c) { return c.fieldName == CheckedFlagField; });
    if (CanSelect && CanMultiSelect && dtsDetail->findField(CheckedFlagField)) {
        forms::GridColumnSpec ticked;
        ticked.fieldName = CheckedFlagField;
        ticked.title = forms::Translate(QStringLiteral("选择"));
        ticked.width = 48;
        columns.prepend(ticked);
    }
    // Only the tick can be edited while choosing several rows.
    dbgDetail->gridReadOnly = !(CanSelect && CanMultiSelect);
    // Every column but the tick is read-only, even when the grid itself is editable.
    for (forms::GridColumnSpec &column : columns)
        column.readOnly = column.fieldName != CheckedFlagField;
    dbgDetail->setColumns(columns);
    // The columns were replaced above, so the sort marks are drawn again.
    applySortMarkers();
}

void TfrmBaseData::maskFinanceFields()
{
    const bool mayView = env().employee.systemAdministrator || env().employee.canViewFinanceField;
    forms::SetFinanceFieldMask(*dtsDetail, MP->MasterFinanceFieldList, mayView);
    forms::SetFinanceColumnMask(*dbgDetail, MP->MasterFinanceFieldList, mayView);
}

void TfrmBaseData::PrepareForSelecting(const QString &condition, bool multiSelect)
{
    CanSelect = true;
    CanMultiSelect = multiSelect;
    FixedSQLCondition = condition;
    IsSelected = false;
    if (!FormIsInitialized)
        return;   // the first showing builds everything for the choice
    // Once shown, the rows are copied again, so the condition and the tick column take effect.
    procSearch();
    prepareSelection();
    maskFinanceFields();
}

// ---- search

void TfrmBaseData::procSearch()
{
    if (!MP || !env().caches)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    server::BaseDataCache *cache = env().caches->PointToAndSyncBaseData(MP->ModuleCode);
    if (!cache)
        return;
    // The key is read from the old rows before they are replaced.
    const QString stoodOn = dtsDetail && dtsDetail->isActive() ? CurrentKey() : QString();
    // Assigning dtsDetail below destroys the data set the grid still shows, so the grid lets go of
    // it first.
    dbgDetail->setDataSet(nullptr);
    std::vector<core::FieldDef> extra = ComputedFields(*env().modules, MP->ModuleNo);
    if (CanSelect && CanMultiSelect)
        extra.push_back({CheckedFlagField, core::FieldKind::Boolean});
    dtsDetail = CopyOfCache(cache->dtsDetailSource, std::move(extra));
    // For any language but the first, the primary name column and those of the three named columns
    // present are translated in this copy only.
    if (metadata::LanguageIndex() != 0 && dtsDetail->isActive()) {
        QStringList translated{MP->PrimaryNameField};
        for (const char *name : {"GenderName", "EducationBackgroundName", "WarehouseTypeName"})
            if (dtsDetail->findField(QString::fromLatin1(name)))
                translated << QString::fromLatin1(name);
        metadata::TranslateDataSetFields(*dtsDetail, translated.join(QLatin1Char(',')));
    }
    const bool mayView = env().employee.systemAdministrator || env().employee.canViewFinanceField;
    forms::SetFinanceFieldMask(*dtsDetail, MP->MasterFinanceFieldList, mayView);
    // The type tree, group shading and filter are prepared before the grid is given the rows.
    afterDetailOpen();
    FilterRecords();
    dbgDetail->setDataSet(dtsDetail.get());
    applySortMarkers();
    // A refresh keeps the user on the record they stood on (the first row when it is gone).
    if (!LocateKey(stoodOn) && dtsDetail->isActive())
        dtsDetail->first();
    // Example: 1234 ms shows as "1.234" on the search button.
    if (env().developmentMode)
        btnSearch->setText(QString::number(elapsed.elapsed() * 0.001, 'f', 3));
}

void TfrmBaseData::afterDetailOpen()
{
    // Names of referenced records as the caches hold them now (a renamed type shows its new name).
    CacheInitForeignTable(env(), MP->ModuleNo, 1, *dtsDetail, true);
    dtsDetail->mergeChangeLog();
    // Customers get their birthday flag computed against today's date.
    if (MP->ModuleCode == QLatin1String("frmCustomer"))
        TCustomerClass::CalcIsBirthDate(*dtsDetail, env().now().date());
    // The tree counts rows of the new copy, so it is rebuilt after every copy.
    rebuildTypeTree();
    rebuildGroupIndex();
    // Focus moves only in a window that is active and visible.
    if (isActiveWindow() && isVisible())
        dbgDetail->setFocus();
}

void TfrmBaseData::rebuildGroupIndex()
{
    GroupIndexList.clear();
    // Only modules with a multi-field key get shading; an empty list switches it off in drawCells.
    if (!MP->PrimaryKeyFieldIsMulti || !dtsDetail->isActive())
        return;
    const core::Field *first = dtsDetail->findField(MP->FirstPrimaryKeyField);
    const QStringList keys = MP->PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!first)
        return;
    int ordinal = 0;
    QString previous;
    for (int row = 0; row < dtsDetail->recordCount(); ++row) {
        const QString value = dtsDetail->valueAt(row, first->index()).toString();
        // Example: first key values 5, 5, 8, 5 in row order give ordinals 1, 1, 2, 3, and the rows
        // of ordinal 2 are shaded.
        if (row == 0 || value != previous)
            ++ordinal;
        previous = value;
        // The full row key maps to its ordinal, which drawCells looks up for each cell.
        GroupIndexList.insert(RowKey(*dtsDetail, row, keys), ordinal);
    }
}

void TfrmBaseData::rebuildTypeTree()
{
    // Signals are blocked so that clearing and filling the tree does not refilter the rows part
    // way through.
    const QSignalBlocker quiet(TreeViewType);
    TreeViewType->clear();
    const bool shown = !MP->ParentTableName.isEmpty() && !ParentPrimaryKeyField.isEmpty() &&
                       !ParentPrimaryCodeField.isEmpty() && !ParentPrimaryNameField.isEmpty();
    pnlLeft->setVisible(shown);
    if (!shown)
        return;
    const metadata::TModuleClass *typeModule = env().modules->GetModuleProperty(MP->ParentModuleNo);
    core::DataSet *types = typeModule ? env().caches->GetSyncedBaseDataSet(typeModule->ModuleCode) : nullptr;
    if (!types || !types->isActive())
        return;
    TypeTreeSource source{*types, ParentPrimaryKeyField, ParentPrimaryCodeField, ParentPrimaryNameField,
                          !TypeParentFieldName.isEmpty()};
    const QString problem = FillTypeTree(*TreeViewType, source, forms::Translate(QStringLiteral("所有类别")),
                                         CountRowsByCode(*dtsDetail, ParentPrimaryCodeField));
    if (!problem.isEmpty())
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("类别树创建失败。")),
                                typeModule->ModuleCode + QStringLiteral(" [") + ParentPrimaryCodeField +
                                    QStringLiteral("]\n") + problem);
}

QString TfrmBaseData::typeCondition() const
{
    const QTreeWidgetItem *item = TreeViewType->currentItem();
    // With no node, the root node, or a list without the code column, there is no condition and
    // all types show.
    if (!item || !item->parent() || !dtsDetail->findField(ParentPrimaryCodeField))
        return {};
    // A prefix match, so a type's rows include those of its sub-types. Example: type code 01 gives
    // "<code field> like '01%'".
    return ParentPrimaryCodeField + QStringLiteral(" like ") + sql::QuotedSQLText(TypeCodeOfItem(*item) + QLatin1Char('%'));
}

QString TfrmBaseData::CurrentFilterText() const
{
    QStringList parts;
    const QString search = BuildSearchFilter(pnlSearch, *dtsDetail);
    if (!search.isEmpty())
        parts << search;
    if (!FixedSQLCondition.isEmpty())
        parts << FixedSQLCondition;
    // Stopped rows are hidden only while choosing; the plain list still shows them.
    if (CanSelect && dtsDetail->findField(StopFlagField))
        parts << QStringLiteral("(%1=0 or %1=null)").arg(StopFlagField);
    if (const QString type = typeCondition(); !type.isEmpty())
        parts << type;
    // All parts must hold; an empty result means no filter.
    return parts.join(QStringLiteral(" and "));
}

void TfrmBaseData::FilterRecords(QObject *sender)
{
    if (!MP || !dtsDetail->isActive())
        return;
    // A quick period selector is handled by QuickSelectDatetime before the filter text is read.
    if (sender && sender->objectName().endsWith(QStringLiteral("_QuickSelectDatetime"))) {
        if (auto *period = qobject_cast<forms::DataComboBox *>(sender))
            QuickSelectDatetime(period);
    }
    const QString filter = CurrentFilterText();
    // A faulty filter is reported, and the filtering state is left as it was.
    if (const QString error = dtsDetail->setFilterText(filter); !error.isEmpty()) {
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("搜索条件有误。")), filter + QLatin1Char('\n') + error);
        return;
    }
    dtsDetail->setFiltered(!filter.isEmpty());
    // Without sort markers, rows with goods, colour and size columns fall back to that order.
    if (m_sortMarkers->markers().isEmpty() && dtsDetail->findField(QStringLiteral("GoodsNo")) &&
        dtsDetail->findField(QStringLiteral("ColorNo")) && dtsDetail->findField(QStringLiteral("SizeNo")))
        dtsDetail->setIndexFieldNames(QStringLiteral("GoodsNo;ColorNo;SizeNo"));
}

void TfrmBaseData::applySortMarkers()
{
    m_sortMarkers->apply(*dtsDetail);
    QList<forms::GridColumnSpec> columns = dbgDetail->columns();
    bool changed = false;
    for (forms::GridColumnSpec &column : columns) {
        QString title = column.title;
        // Old marks are cut with everything after them, so "Name ▲2" becomes "Name" before the
        // current mark is added.
        for (const QString &mark : {QStringLiteral(" ▲"), QStringLiteral(" ▼")})
            if (const qsizetype at = title.lastIndexOf(mark); at >= 0)
                title.truncate(at);
        if (const QString mark = m_sortMarkers->markOf(column.fieldName); !mark.isEmpty())
            title += QLatin1Char(' ') + mark;
        changed = changed || title != column.title;
        column.title = title;
    }
    // The grid's columns are reset only when a title really changed.
    if (changed)
        dbgDetail->setColumns(columns);
}

// ---- drawing

void TfrmBaseData::drawCells()
{
    const QString moduleCode = MP->ModuleCode;
    const QStringList keys = MP->PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts);
    dbgDetail->setCellStyle([this, moduleCode, keys](int row, const QString &fieldName) {
        forms::CellStyle style = forms::ModuleListCellStyle(moduleCode, *dtsDetail, row, fieldName, env().now());
        // The group ordinal of the row's key decides: even ordinals are shaded over the module's
        // own background.
        if (!GroupIndexList.isEmpty() && GroupIndexList.value(RowKey(*dtsDetail, row, keys)) % 2 == 0)
            style.background = GroupShade;
        return style;
    });
}

// ---- keys of rows

QString TfrmBaseData::CurrentKey() const
{
    // recNo counts from 1, so 0 or less means there is no current row.
    if (!MP || !dtsDetail->isActive() || dtsDetail->recNo() <= 0)
        return {};
    return RowKey(*dtsDetail, dtsDetail->recNo() - 1, MP->PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

bool TfrmBaseData::LocateKey(const QString &key)
{
    if (!MP || key.isEmpty() || !dtsDetail->isActive())
        return false;
    const QStringList keys = MP->PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A linear scan comparing the full key string in view order; recNo is set 1-based.
    for (int row = 0; row < dtsDetail->recordCount(); ++row) {
        if (RowKey(*dtsDetail, row, keys) == key) {
            dtsDetail->setRecNo(row + 1);
            return true;
        }
    }
    return false;
}

// ---- add, edit, view

void TfrmBaseData::DoAdd() { ShowEditForm(EditMode::Add); }

void TfrmBaseData::DoEdit()
{
    const core::Field *systemFlag = dtsDetail->findField(SystemFlagField);
    const bool systemEmployeeOnEmployees =
        MP->ModuleCode == QLatin1String("frmEmployee") && env().employee.systemAdministrator;
    // System rows cannot be edited, except in development mode or by a system administrator in the
    // employee module.
    if (IsSet(systemFlag) && !env().developmentMode && !systemEmployeeOnEmployees) {
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("不允许编辑系统数据。")));
        return;
    }
    ShowEditForm(EditMode::Edit);
}

QVariantMap TfrmBaseData::NewRecordPresets() const
{
    QVariantMap presets;
    const QTreeWidgetItem *item = TreeViewType->currentItem();
    // A new record takes the type of the selected node; the root node gives no preset.
    if (!TypeFieldName.isEmpty() && item && item->parent())
        presets.insert(TypeFieldName, TypeKeyOfItem(*item));
    return presets;
}

void TfrmBaseData::ShowEditForm(EditMode mode)
{
    if (!MP)
        return;
    EditRequest request{MP->ModuleCode, mode, {}, {}};
    if (mode == EditMode::Add) {
        request.presets = NewRecordPresets();
    } else {
        request.keyValue = CurrentKey();
        // Edit and view need a current row; without one nothing opens.
        if (request.keyValue.isEmpty())
            return;
    }
    const int previousRow = dtsDetail->recNo();
    const EditOutcome outcome = OpenBaseDataEdit(env(), request, this);
    if (!outcome.saved)
        return;
    if (metadata::ModuleStores::IsSystemModule(MP->ModuleNo))
        if (core::DataSet *cache = dtsDetailSource())
            cache->close();   // a system module's cache is read whole again
    btnSearchClick();
    // The saved record is found by the key the edit form returns; when it is not among the rows,
    // the old position is kept if it still exists.
    if (!LocateKey(outcome.keyValue) && previousRow > 0 && previousRow <= dtsDetail->recordCount())
        dtsDetail->setRecNo(previousRow);
}

// ---- delete

QString TfrmBaseData::CheckBeforeDelete()
{
    if (MP->ModuleCode != QLatin1String("frmGoods"))
        return {};
    const core::Field *goodsNo = dtsDetail->findField(QStringLiteral("GoodsNo"));
    // Only goods are checked: their SKUs are deleted here, before the usage check, and a result
    // above 0 refuses the delete.
    if (goodsNo && server::DeleteGoodsSKU(int(goodsNo->value().toInt64())) > 0)
        return FailedText(QStringLiteral("删除"));
    return {};
}

QString TfrmBaseData::DeleteCurrentRow()
{
    try {
        // Each refusal is shown here and also returned, so DoDelete stops at the first row that
        // fails.
        if (IsSet(dtsDetail->findField(SystemFlagField))) {
            const QString error = forms::Translate(QStringLiteral("不允许删除系统数据。"));
            forms::ShowErrorMessage(error);
            return error;
        }
        if (const QString error = CheckBeforeDelete(); !error.isEmpty()) {
            forms::ShowErrorMessage(error);
            return error;
        }
        const QString key = CurrentKey();
        // A key with an empty part, such as "5,", is skipped without an error, and DoDelete goes
        // on to the next marked row.
        if (key.isEmpty() || key.split(QLatin1Char(',')).contains(QString()))
            return {};
        int useModuleNo = 0;
        QString useKey;
        // Rows other records use are kept. The usage hint is shown, and the general failure text
        // is returned when the hint is empty.
        if (const int code = server::CheckDataUsage(MP->ModuleNo, key, useModuleNo, useKey); code != 0) {
            const QString usage = server::DescribeUsage(code, useModuleNo, useKey);
            forms::ShowHintMessage(usage);
            return usage.isEmpty() ? FailedText(QStringLiteral("删除")) : usage;
        }
        if (server::DeleteBaseData(MP->ModuleNo, key) > 0) {
            const QString error = FailedText(QStringLiteral("删除"));
            forms::ShowErrorMessage(error);
            return error;
        }
        // The local row goes at once; DoDelete reads all rows again afterwards.
        if (LocateKey(key))
            dtsDetail->remove();
        return {};
    } catch (const std::exception &e) {
        // Any exception from the checks or the server is shown and returned as this row's error.
        const QString error = QString::fromUtf8(e.what());
        forms::ShowErrorMessage(error);
        return error.isEmpty() ? FailedText(QStringLiteral("删除")) : error;
    }
}

QStringList TfrmBaseData::MarkedKeys() const
{
    QStringList keys;
    const QStringList keyFields = MP->PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (const QItemSelectionModel *selection = dbgDetail->selectionModel()) {
        QList<int> rows;
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
        // Keys follow row order, not the order in which rows were marked.
        std::sort(rows.begin(), rows.end());
        for (int row : rows)
            keys << RowKey(*dtsDetail, row, keyFields);
    }
    // One marked row or none means the current row alone.
    if (keys.size() <= 1)
        return {CurrentKey()};
    return keys;
}

void TfrmBaseData::DoDelete()
{
    const QStringList keys = MarkedKeys();
    const QString question = forms::Translate(QStringLiteral("删除")) + QLatin1Char(' ') + QString::number(keys.size()) +
                             QLatin1Char(' ') + forms::Translate(QStringLiteral("个")) + QStringLiteral(" ... ") + CRLF +
                             forms::Translate(QStringLiteral("确定要删除该资料吗？"));
    // Nothing is deleted unless the user confirms the count.
    if (!forms::AskDangerQuestion(question, forms::Translate(QStringLiteral("删除")), 8))
        return;
    const int previousRow = dtsDetail->recNo();
    for (const QString &key : keys) {
        // The first row not found or not deleted ends the loop without a refresh.
        if (!LocateKey(key) || !DeleteCurrentRow().isEmpty())
            return;
    }
    btnSearchClick();
    // Example: standing on row 10 with eight rows left moves to row 8.
    if (previousRow > 0)
        dtsDetail->setRecNo(qMin(previousRow, dtsDetail->recordCount()));
}

// ---- import

QString TfrmBaseData::CheckImportDataset(const core::DataSet &sheet)
{
    return CheckImportSheet(*env().modules, *MP, sheet);
}

void TfrmBaseData::DoImport()
{
    core::DataSet sheet;
    if (!output::ImportExcelSheet(sheet, this))
        return;
    const QString errors = ImportSheet(sheet);
    if (!errors.isEmpty())
        forms::ShowHintMessage(Bracketed(forms::Translate(QStringLiteral("导入"))) +
                                   forms::Translate(QStringLiteral("已完成。")),
                               errors);
    // The rows are read again even when errors were reported, so every imported record shows.
    btnSearchClick();
}

QString TfrmBaseData::ImportSheet(core::DataSet &sheet)
{
    // An unread or empty sheet imports nothing and reports nothing.
    if (!sheet.isActive() || sheet.isEmpty())
        return {};
    // Unknown columns or a failed check stop the import before any row is written; both are shown
    // here, and the returned text stays empty.
    if (const QString unknown = MapImportColumns(*env().modules, *MP, sheet); !unknown.isEmpty()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("系统检测到有部分字段不属于本模块。")) + CRLF + unknown);
        return {};
    }
    if (const QString error = CheckImportDataset(sheet); !error.isEmpty()) {
        forms::ShowHintMessage(error);
        return {};
    }
    // ImportProgress, when set, supplies the progress instead of the dialog.
    std::unique_ptr<output::Progress> progress = ImportProgress ? ImportProgress() : output::CreateProgressDialog(this);
    QStringList errors;
    progress->begin(forms::Translate(QStringLiteral("导入")), sheet.recordCount());
    int line = 0;
    try {
        for (sheet.first(); !sheet.eof(); sheet.next()) {
            ++line;
            // A cancelled step ends the loop, and the rows already imported stay.
            if (!progress->step(line)) {
                errors << forms::Translate(QStringLiteral("导入已取消。"));
                break;
            }
            if (const QString error = ImportRecord(sheet); !error.isEmpty())
                errors << QStringLiteral("(%1): ").arg(line + 1) + error;   // the sheet's line, counting its title line
        }
    } catch (const std::exception &e) {
        // An exception ends the loop. It is shown, the progress still ends, and the errors
        // gathered so far are returned.
        forms::ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    progress->end();
    return errors.join(CRLF);
}

QString TfrmBaseData::ImportRecord(const core::DataSet &sheet)
{
    const core::Field *codeColumn = ImportColumnOf(sheet, MP->PrimaryCodeField);
    const QString code = codeColumn ? codeColumn->asString().trimmed() : QString();
    // Rows without a code are skipped without an error.
    if (code.isEmpty())
        return {};
    // The key the cache finds for the sheet's code selects the record, and the sheet's fields go
    // in as presets.
    EditRequest request{MP->ModuleCode, EditMode::AutoSave, env().caches->FindBaseDataKeyByCode(MP->ModuleCode, code), {}};
    if (const QString error = WriteImportFields(sheet, request.presets); !error.isEmpty())
        return error;
    const EditOutcome outcome = OpenBaseDataEdit(env(), request, this);
    return outcome.saved ? QString() : outcome.error;
}

QString TfrmBaseData::WriteImportFields(const core::DataSet &sheet, QVariantMap &presets)
{
    return ImportPresets(env(), *MP, sheet, dtsDetailSource(), presets);
}

// ---- export and labels

void TfrmBaseData::btnExportClick()
{
    if (!buttonUsable(btnExport))
        return;
    core::Field *printingCount = dtsDetail->findField(PrintingCountField);
    // The count column is hidden during export and then gets back the visibility it had.
    const bool countShown = printingCount && printingCount->isVisible();
    if (printingCount)
        printingCount->setVisible(false);
    output::ExportGridToExcel(output::GridFromDataSet(*dtsDetail, windowTitle()), windowTitle(), this);
    if (printingCount)
        printingCount->setVisible(countShown);
}

void TfrmBaseData::btnPrintClick()
{
    if (!buttonUsable(btnPrint))
        return;
    const core::Field *count = dtsDetail->findField(PrintingCountField);
    if (!count) {
        forms::ShowTimedHint(forms::Translate(QStringLiteral("请先导出到Excel，然后在Excel中打印。")));
        return;
    }
    // Example: counts 2, 0 and 1 give three labels; all zero gives none and the message below.
    const std::unique_ptr<core::DataSet> labels = LabelRows(*dtsDetail, *count);
    if (labels->isEmpty()) {
        // The message prefers the grid's column title to the field's label.
        const forms::GridColumnSpec *column = dbgDetail->columnSpec(PrintingCountField);
        forms::ShowHintMessage(Bracketed(column ? column->title : count->displayLabel()) +
                               forms::Translate(QStringLiteral("不允许为零。")));
        return;
    }
    PrintDataSet(*labels);
}

// ---- buttons

void TfrmBaseData::btnAddClick()
{
    if (buttonUsable(btnAdd))
        DoAdd();
}

void TfrmBaseData::btnEditClick()
{
    if (buttonUsable(btnEdit))
        DoEdit();
}

void TfrmBaseData::btnViewClick()
{
    if (buttonUsable(btnView))
        ShowEditForm(EditMode::View);
}

void TfrmBaseData::btnDeleteClick()
{
    if (buttonUsable(btnDelete))
        DoDelete();
}

void TfrmBaseData::btnImportClick()
{
    if (buttonUsable(btnImport))
        DoImport();
}

void TfrmBaseData::btnSearchClick()
{
    if (!buttonUsable(btnSearch))
        return;
    // The label-count search control is cleared before every search.
    if (auto *count = pnlSearch->findChild<QWidget *>(QStringLiteral("dynamicPrintingCount")))
        if (forms::FieldControl *control = forms::AsFieldControl(count))
            control->setValue(QString());
    procSearch();
}

void TfrmBaseData::btnSelectClick()
{
    if (!btnSelect || btnSelect->isHidden())
        return;
    // Choosing needs a current row; only then does the window close with accept.
    IsSelected = !CurrentKey().isEmpty();
    if (IsSelected)
        accept();
}

void TfrmBaseData::btnStructureClick()
{
    if (!buttonUsable(btnStructure))
        return;
    // For a component module the key holds assembly and component, and the structure takes the
    // assembly.
    ShowBillOfMaterialStructure(env(), MP->ModuleCode, CurrentKey(), this);
}

void TfrmBaseData::btnExitClick() { close(); }

// ---- keys

bool TfrmBaseData::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == dbgDetail) {
            btnSelectClick();
            // Enter on the grid is consumed only while choosing; otherwise it goes on to the base
            // handler.
            return btnSelect && !btnSelect->isHidden();
        }
        // Enter in a search control moves focus to the grid instead of acting in the panel.
        if (enter && watched != dbgDetail && qobject_cast<QWidget *>(watched) &&
            pnlSearch->isAncestorOf(static_cast<QWidget *>(watched))) {
            dbgDetail->setFocus();
            return true;
        }
    }
    return forms::TfrmBase::eventFilter(watched, event);
}

// ---- picker

namespace {

// Windows of finished choices: their rows are read by the caller right after the choice, so each lives until
// the next choice begins.
QList<QPointer<TfrmBaseData>> &FinishedPickers()
{
    // Entries turn null when their window is deleted.
    static QList<QPointer<TfrmBaseData>> windows;
    return windows;
}

void PickWithList(const forms::FormEnvironment &env, const forms::BaseDataPickRequest &request,
                  forms::BaseDataPickResult &result)
{
    // Windows of earlier choices that are no longer visible are deleted first, since a new choice
    // replaces their rows.
    for (const QPointer<TfrmBaseData> &window : std::as_const(FinishedPickers()))
        if (window && !window->isVisible())
            delete window.data();
    // The deletes above nulled those entries, and they are dropped here.
    FinishedPickers().removeAll(nullptr);
    auto *window = new TfrmBaseData(env, request.moduleCode, QApplication::activeWindow());
    // The window must outlive its close, because the caller reads its rows after exec returns.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->PrepareForSelecting(request.condition, request.multiSelect);
    window->exec();
    FinishedPickers().append(window);
    result.IsSelected = window->IsSelected;
    // The result points into the window's data set, which stays valid until the next choice
    // deletes the window.
    result.dataSet = window->dtsDetail.get();
}

} // namespace

// Makes PickWithList the picker that other windows use to choose base-data records.
void InstallBaseDataPickerWindow() { forms::SetBaseDataPickerWindow(PickWithList); }

} // namespace masterdata
