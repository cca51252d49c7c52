/*
 * Lets the user split a document line's quantity across storage locations. The dialog fills an
 * in-memory data set from the location text already stored on the line. When that text is empty,
 * it fills it instead from the stock module's locations holding more than 0 of the line's
 * warehouse, goods, color and size, sorted by the warehouse type's strategy. Codes are added by
 * typing them. Confirm checks the codes, duplicates and the total against the line quantity, then
 * writes every row back as text into the line's location column. EditStorageLocations runs the
 * dialog and returns whether it ended through Confirm.
 */
#include "orders/StorageLocationDialog.h"

#include "forms/DataGrid.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderLines.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "sql/SQLText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orders {

namespace Internal {

// These are the column names of the dialog's data set and the module code of the stock table
// looked up in the module stores.
const QString LocationCode = QStringLiteral("StorageLocationCode");
const QString LocationQuantity = QStringLiteral("Quantity");
const QString LocationStock = QStringLiteral("InventoryQuantity");
const QString StockModule = QStringLiteral("frmInventoryStorageLocation");

} // namespace Internal

// Returns true only when the warehouse has a type, the strategy data set exists and is active, and
// the row for that type and direction holds a true large-quantity flag. Every other case means the
// smallest stock comes first.
bool LargeQuantityFirst(const OrderLineContext &context, const QString &warehouseNo, int direction)
{
    server::BaseDataCaches &caches = *context.env->caches;
    const QString type = caches.GetBaseDataFieldValue(QStringLiteral("frmWarehouse"), warehouseNo, QStringLiteral("WarehouseTypeNo"), true);
    core::DataSet *strategies = caches.GetSyncedBaseDataSet(QStringLiteral("frmWarehouseStorageLocationInOutStrategy"));
    if (type.isEmpty() || !strategies || !strategies->isActive())
        return false;
    const core::Value flag = strategies->lookup(QStringLiteral("WarehouseTypeNo;Direction"),
                                                {core::Value(type.toLongLong()), core::Value(qint64(direction))},
                                                QStringLiteral("StorageLocationWithLargeQuantityPriority"));
    return IsTrueText(flag.toString());
}

QList<StorageLocationQuantity> StockedLocationsOfLine(const OrderLineContext &context)
{
    const metadata::TModuleClass &module = *context.module;
    const QString warehouseNo = ColumnText(*context.master, module.WarehouseNoField).trimmed();
    const metadata::ModuleStores &stores = *context.env->modules;
    const metadata::TModuleClass *stock = stores.GetModulePropertyByCode(Internal::StockModule);
    if (warehouseNo.isEmpty() || !stock)
        return {};
    // Direction is 1 when the module's UpdateInventoryFlag is 1, otherwise 2, matching the
    // strategy table's Direction key.
    const bool largeFirst = LargeQuantityFirst(context, warehouseNo, module.UpdateInventoryFlag == 1 ? 1 : 2);
    const core::DataSet &line = *context.detail;
    // Numbers as numbers, texts quoted: nothing typed reaches the condition unquoted.
    QString condition = QStringLiteral("WarehouseNo=") + QString::number(warehouseNo.toLongLong());
    // Goods, color and size go through toLongLong, so a value that is not a number becomes 0 in
    // the condition.
    for (const char *key : {"GoodsNo", "ColorNo", "SizeNo"})
        condition += QStringLiteral(" and ") + QString::fromLatin1(key) + QLatin1Char('=')
                     + QString::number(ColumnText(line, QString::fromLatin1(key)).toLongLong());
    // The date and the code only where the stock table keeps them.
    if (stores.GetModuleFieldRecord(stock->ModuleNo, 1, QStringLiteral("ProductionDate")) && line.findField(QStringLiteral("ProductionDate"))) {
        const core::Field &date = line.fieldByName(QStringLiteral("ProductionDate"));
        // A null production date is compared with an empty quoted string.
        condition += QStringLiteral(" and ProductionDate=")
                     + sql::QuotedSQLText(date.isNull() ? QString() : date.asDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (stores.GetModuleFieldRecord(stock->ModuleNo, 1, QStringLiteral("UniqueCode")) && line.findField(QStringLiteral("UniqueCode")))
        condition += QStringLiteral(" and UniqueCode=") + sql::QuotedSQLText(ColumnText(line, QStringLiteral("UniqueCode")));
    // The stock column is the module's InventoryQuantityField, or Quantity when none is set; only
    // rows with a stock above 0 are requested.
    const QString stockColumn = stock->InventoryQuantityField.isEmpty() ? QStringLiteral("Quantity") : stock->InventoryQuantityField;
    condition += QStringLiteral(" and ") + stockColumn + QStringLiteral(">0");
    core::DataSet rows;
    // A failed read returns no locations, the same result as a warehouse with no stock.
    if (!server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::SqlFieldData,
                                      .moduleNo = stock->ModuleNo,
                                      .tableNo = 1,
                                      .condition = condition,
                                      .fieldList = Internal::LocationCode + QLatin1Char(',') + stockColumn}))
        return {};
    QList<StorageLocationQuantity> locations;
    for (rows.first(); !rows.eof(); rows.next())
        locations.append({ColumnText(rows, Internal::LocationCode), std::nullopt, rows.fieldByName(stockColumn).asCurrency()});
    // The stable sort keeps the server's order among equal stocks. For example, stocks 5, 12, 5
    // become 12, 5, 5 when largeFirst is set and 5, 5, 12 otherwise.
    std::stable_sort(locations.begin(), locations.end(), [largeFirst](const auto &a, const auto &b) {
        return largeFirst ? a.inventoryQuantity > b.inventoryQuantity : a.inventoryQuantity < b.inventoryQuantity;
    });
    return locations;
}

TfrmInputStorageLocationCodeQuantity::TfrmInputStorageLocationCodeQuantity(const OrderLineContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_column(context.module->StorageLocationCodeQuantityField)
{
    setObjectName(QStringLiteral("frmInputStorageLocationCodeQuantity"));
    setWindowTitle(forms::Translate(QStringLiteral("请输入")) + Bracketed(forms::Translate(QStringLiteral("库位编号"))));
    // The columns are added in the order code, quantity, stock, which is the index order 0, 1, 2
    // that rows() reads back. The stock column is read-only.
    dtsLocations.addField(Internal::LocationCode, core::FieldKind::WideString, 32);
    dtsLocations.addField(Internal::LocationQuantity, core::FieldKind::Currency);
    dtsLocations.addField(Internal::LocationStock, core::FieldKind::Currency).setReadOnly(true);
    dtsLocations.createDataSet();
    dtsLocations.fieldByName(Internal::LocationCode).setDisplayLabel(forms::Translate(QStringLiteral("库位编号")));
    dtsLocations.fieldByName(Internal::LocationQuantity).setDisplayLabel(forms::Translate(QStringLiteral("数量")));
    dtsLocations.fieldByName(Internal::LocationStock).setDisplayLabel(forms::Translate(QStringLiteral("库存数量")));

    auto *layout = new QVBoxLayout(this);
    auto *entry = new QHBoxLayout;
    edtStorageLocationCode = new QLineEdit(this);
    edtStorageLocationCode->setObjectName(QStringLiteral("edtStorageLocationCode"));
    btnInput = new QPushButton(forms::Translate(QStringLiteral("确定")) + QStringLiteral(" (Enter)"), this);
    btnInput->setObjectName(QStringLiteral("btnInput"));
    // No button is auto-default, so no button becomes the dialog's default for Enter. Enter in the
    // code edit is handled through returnPressed.
    btnInput->setAutoDefault(false);
    entry->addWidget(edtStorageLocationCode, 1);
    entry->addWidget(btnInput);
    layout->addLayout(entry);
    grdLocations = new forms::DataGrid(this);
    grdLocations->setObjectName(QStringLiteral("grdLocations"));
    grdLocations->setDataSet(&dtsLocations);
    layout->addWidget(grdLocations, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK (F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel (Esc)"), this);
    cancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(480, 360);

    // Empty text means success. Any other text from InputCode or Confirm is shown as a hint, and
    // the dialog stays open.
    const auto showRefusal = [](const QString &refusal) {
        if (!refusal.isEmpty())
            forms::ShowHintMessage(refusal);
    };
    connect(edtStorageLocationCode, &QLineEdit::returnPressed, this, [this, showRefusal] { showRefusal(InputCode()); });
    connect(btnInput, &QPushButton::clicked, this, [this, showRefusal] { showRefusal(InputCode()); });
    connect(btnOK, &QPushButton::clicked, this, [this, showRefusal] { showRefusal(Confirm()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadRows();
    edtStorageLocationCode->setFocus();
}

TfrmInputStorageLocationCodeQuantity::~TfrmInputStorageLocationCodeQuantity()
{
    // Detaches the grid first. The dtsLocations member is destroyed before the base QDialog
    // deletes its child widgets, grid included.
    grdLocations->setDataSet(nullptr);
}

core::Currency TfrmInputStorageLocationCodeQuantity::lineQuantity() const
{
    // A line without the module's quantity column counts as quantity 0.
    const core::Field *quantity = m_context.detail->findField(m_context.module->QuantityField);
    return quantity ? quantity->asCurrency() : core::Currency();
}

void TfrmInputStorageLocationCodeQuantity::LoadRows()
{
    dtsLocations.emptyDataSet();
    // Stored text takes priority; stocked locations are offered only when the line holds none.
    QList<StorageLocationQuantity> locations = ReadStorageLocationText(ColumnText(*m_context.detail, m_column));
    if (locations.isEmpty()) {
        locations = StockedLocationsOfLine(m_context);
        // With UpdateInventoryFlag -1, the offered locations and the line quantity go through
        // AllocateStorageLocations. Otherwise their quantities stay empty.
        if (m_context.module->UpdateInventoryFlag == -1)
            AllocateStorageLocations(locations, lineQuantity());
    }
    for (const StorageLocationQuantity &location : locations) {
        // An absent quantity is stored as a null value, which rows() reads back as no quantity.
        std::vector<core::Value> values = {core::Value(location.code),
                                           location.quantity ? core::Value(*location.quantity) : core::Value(),
                                           core::Value(location.inventoryQuantity)};
        dtsLocations.appendRowUnlogged(values);
    }
    dtsLocations.first();
}

QString TfrmInputStorageLocationCodeQuantity::InputCode()
{
    // Codes are trimmed and upper-cased, the same form rows() produces, so duplicates compare
    // alike.
    const QString code = edtStorageLocationCode->text().trimmed().toUpper();
    // Focus and selection return to the edit whatever happens, so the next typing replaces the
    // text.
    edtStorageLocationCode->setFocus();
    edtStorageLocationCode->selectAll();
    if (code.isEmpty())
        return {};
    if (QString refusal = CheckStorageLocationCode(code); !refusal.isEmpty())
        return refusal;
    // A row still being edited is posted first, so locate searches committed values.
    if (dtsLocations.state() != core::DataSetState::Browse)
        dtsLocations.post();
    // A code already listed is only moved to. No second row is added, and the edit keeps its text
    // selected.
    if (dtsLocations.locate(Internal::LocationCode, {core::Value(code)}, core::LocateOptions{true, false}))
        return {};
    const bool first = dtsLocations.isEmpty();
    dtsLocations.append();
    dtsLocations.fieldByName(Internal::LocationCode).setValue(code);
    // Only the first row in an empty list gets the whole line quantity, for example 10 when the
    // line holds 10. Later rows start empty.
    if (first)
        dtsLocations.fieldByName(Internal::LocationQuantity).setValue(lineQuantity());
    dtsLocations.post();
    edtStorageLocationCode->clear();
    return {};
}

QList<StorageLocationQuantity> TfrmInputStorageLocationCodeQuantity::rows() const
{
    QList<StorageLocationQuantity> out;
    for (int row = 0; row < dtsLocations.recordCount(); ++row) {
        StorageLocationQuantity location;
        location.code = dtsLocations.valueAt(row, 0).toString().trimmed().toUpper();
        if (!dtsLocations.valueAt(row, 1).isNull())
            location.quantity = dtsLocations.valueAt(row, 1).toCurrency();
        location.inventoryQuantity = dtsLocations.valueAt(row, 2).toCurrency();
        out.append(location);
    }
    return out;
}

QString TfrmInputStorageLocationCodeQuantity::Confirm()
{
    if (dtsLocations.state() != core::DataSetState::Browse)
        dtsLocations.post();
    QStringList seen;
    core::Currency sum;
    bool any = false;
    const QList<StorageLocationQuantity> locations = rows();
    for (const StorageLocationQuantity &location : locations) {
        // Rows with no code, or with an empty or zero quantity, are skipped in the checks and the
        // sum.
        if (location.code.isEmpty() || !location.quantity || *location.quantity == core::Currency())
            continue;
        if (QString refusal = CheckStorageLocationCode(location.code); !refusal.isEmpty())
            return refusal;
        // Duplicates are looked for among the counted rows only.
        if (seen.contains(location.code))
            return Bracketed(location.code) + QStringLiteral("：\n") + forms::Translate(QStringLiteral("已存在。"));
        seen.append(location.code);
        sum += *location.quantity;
        any = true;
    }
    core::DataSet &line = *m_context.detail;
    const QString &moduleCode = m_context.module->ModuleCode;
    const bool stockCheck = moduleCode == QLatin1String("frmCheckInventoryOrder") || moduleCode == QLatin1String("frmCheckAllInventoryOrder");
    // Suppose the line quantity is 10 and the rows are 6 and 3, for a sum of 9. Ordinary documents
    // are refused with the line quantity. The two stock-check modules instead set the line
    // quantity to 9. With no counted rows, the total is not checked.
    if (any && sum != lineQuantity()) {
        if (!stockCheck)
            return Bracketed(forms::Translate(QStringLiteral("总数量"))) + QStringLiteral("<> ") + lineQuantity().toString();
        line.edit();
        line.fieldByName(m_context.module->QuantityField).setValue(sum);
    }
    line.edit();
    // Every row, counted or not, goes into WriteStorageLocationText, and the line is posted.
    line.fieldByName(m_column).setValue(WriteStorageLocationText(locations));
    line.post();
    // IsOK tells EditStorageLocations that the dialog ended through Confirm; cancelling leaves it
    // false.
    IsOK = true;
    accept();
    return {};
}

bool EditStorageLocations(const OrderLineContext &context, QWidget *parent)
{
    // No dialog is shown when the module names no location column, the lines are empty, or the
    // lines lack that column.
    if (context.module->StorageLocationCodeQuantityField.isEmpty() || context.detail->isEmpty()
        || !context.detail->findField(context.module->StorageLocationCodeQuantityField))
        return false;
    TfrmInputStorageLocationCodeQuantity dialog(context, parent);
    // The return value of exec is not used; only IsOK, set by Confirm, counts.
    dialog.exec();
    return dialog.IsOK;
}

} // namespace orders
