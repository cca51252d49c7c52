/*
 * Turns module field metadata into grid column specs and applies them to a DataGrid, then adjusts
 * those specs for finance masking, hot-key focus, caption lookup and detail function keys.
 * ColumnSpecOfField is the one place a field becomes a spec. CreateGridColumns gathers a table's
 * fields and hands them to CreateGridColumnsFromList, which sets the edit-button handler and then
 * the columns. The later helpers read or rewrite grid.columns() and push the result back with
 * setColumns or applyColumns, so they only have an effect once the columns exist.
 */
#include "forms/GridColumns.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "forms/HotKey.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"

#include <QHeaderView>

namespace forms {
namespace Internal {

const QString StorageLocationUseType = QStringLiteral("StorageLocationCodeQuantity");

// A field is the storage-location breakdown when its use-type code equals StorageLocationUseType.
// Such a column gets no grey title and keeps an edit button even when it is read-only.
bool IsStorageLocationBreakdown(const metadata::ModuleStores &stores, const metadata::TModuleFieldClass &field)
{
    return stores.GetFieldUseTypeCode(field.FieldUseTypeNo) == StorageLocationUseType;
}

} // namespace Internal

GridColumnSpec ColumnSpecOfField(const metadata::ModuleStores &stores, const metadata::TModuleFieldClass &field)
{
    GridColumnSpec spec;
    // Only the part after the last dot is kept, so "Detail.Quantity" gives "Quantity". With no
    // dot, lastIndexOf returns -1 and mid(0) keeps the whole name.
    spec.fieldName = field.FieldName.mid(field.FieldName.lastIndexOf(QLatin1Char('.')) + 1);
    spec.title = Translate(field.FieldCaption);
    spec.titleHint = Translate(field.Hint);
    spec.bold = field.BoldFlag;
    spec.width = field.ColumnWidth > 0 ? field.ColumnWidth : 80;
    spec.readOnly = field.ReadOnlyFlag;
    spec.visible = field.VisibleFlag;
    spec.sum = field.SumFlag;
    const bool breakdown = Internal::IsStorageLocationBreakdown(stores, field);
    // Required columns get a red title only when the user can edit them. A read-only required
    // field therefore shows grey, and a read-only breakdown column keeps the default colour.
    if (field.ReadOnlyFlag && !breakdown)
        spec.titleColour = QColor(128, 128, 128);
    else if (!field.ReadOnlyFlag && field.RequiredFlag)
        spec.titleColour = QColor(Qt::red);
    const QString control = stores.GetControlTypeCode(field.ControlTypeNo);
    // For read-only columns the button appears only on the breakdown. For editable columns it
    // appears on pop-up boxes and date fields.
    spec.editButton = field.ReadOnlyFlag ? breakdown
                                         : control == QLatin1String("PopUpBox") || field.FieldDataTypeCode == QLatin1String("date");
    return spec;
}

void CreateGridColumnsFromList(const metadata::ModuleStores &stores, DataGrid &grid,
                               const std::vector<const metadata::TModuleFieldClass *> &fields,
                               std::function<bool(DataGrid *)> editButton)
{
    QList<GridColumnSpec> columns;
    for (const metadata::TModuleFieldClass *field : fields)
        columns << ColumnSpecOfField(stores, *field);
    grid.setEditButtonHandler(std::move(editButton));
    grid.setColumns(columns);
}

void CreateGridColumns(const metadata::ModuleStores &stores, DataGrid &grid, int moduleNo, int tableNo,
                       std::function<bool(DataGrid *)> editButton)
{
    // The table number is stored before the columns are built, so the grid already knows its table
    // when setColumns runs.
    grid.tableNo = tableNo;
    std::vector<const metadata::TModuleFieldClass *> fields;
    for (const metadata::TModuleFieldClass *field : stores.TableFields(moduleNo, tableNo))
        fields.push_back(field);
    CreateGridColumnsFromList(stores, grid, fields, std::move(editButton));
}

void SetFinanceColumnMask(DataGrid &grid, const QString &financeFields, bool mayView)
{
    core::DataSet *data = grid.dataSet();
    // The list is comma-separated; empty parts are dropped and each name is trimmed, so "Price,
    // Amount," names two fields. A name with no matching column or data-set field only skips that
    // half of the work.
    for (const QString &name : financeFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (GridColumnSpec *spec = grid.columnSpec(name.trimmed()))
            spec->visible = mayView;
        if (core::Field *field = data ? data->findField(name.trimmed()) : nullptr) {
            // Withholding the right sets the hidden number format. Granting it clears the format
            // only when it is that hidden one, so a field's own display format survives.
            if (!mayView)
                field->setDisplayFormat(core::Field::HiddenNumberFormat);
            else if (field->displayFormat() == core::Field::HiddenNumberFormat)
                field->setDisplayFormat(QString());
        }
    }
    // The specs were changed in place through pointers, so the grid must reapply them before the
    // visibility change shows.
    grid.applyColumns();
}

bool FocusGridColumnByHotKey(DataGrid &grid, const QString &shortcut)
{
    // Only visible columns are tried, in column order. The first whose title carries the mark is
    // focused, and focusColumn's result is returned.
    for (const GridColumnSpec &spec : grid.columns())
        if (spec.visible && EndsWithHotKeyMark(spec.title, shortcut))
            return grid.focusColumn(spec.fieldName);
    return false;
}

QString GridColumnFieldByCaption(const DataGrid &grid, const QString &caption)
{
    for (const GridColumnSpec &spec : grid.columns())
        if (spec.title == caption || spec.title.mid(spec.title.lastIndexOf(QLatin1Char('|')) + 1) == caption)
            return spec.fieldName;
    return {};
}

int VisibleColumnsWidth(const DataGrid &grid)
{
    int width = 0;
    for (int column = 0; column < grid.horizontalHeader()->count(); ++column)
        if (!grid.isColumnHidden(column))
            width += grid.columnWidth(column);
    return width;
}

void AddDetailGridFunctionKeys(const metadata::ModuleStores &stores, DataGrid &grid, const metadata::TModuleClass &module)
{
    static const QStringList keys = {QStringLiteral("F2"), QStringLiteral("F3"), QStringLiteral("F4"), QStringLiteral("F7"),
                                     QStringLiteral("F8"), QStringLiteral("F9"), QStringLiteral("F11"), QStringLiteral("F12")};
    QStringList fields;
    // The field set is chosen by which column the grid has: goods lines first (a quantity column),
    // then account lines, then invoice lines. A grid with none of these gets no marks.
    if (grid.columnSpec(module.QuantityField))
        fields = {module.QuantityField, module.PriceField, module.DiscountRateField, QStringLiteral("PricePercentage"),
                  module.TaxRateField, module.AmountField, QStringLiteral("ProductionDate"), QStringLiteral("ExpirationDate")};
    else if (const QString account = stores.GetDetailAccountNoFieldName(module); grid.columnSpec(account))
        fields = {account, module.AccountPaymentAmountField, stores.GetDetailPaymentHandlerFieldName(module)};
    else if (grid.columnSpec(QStringLiteral("InvoiceTypeName")))
        fields = {QStringLiteral("InvoiceTypeName"), QStringLiteral("InvoiceCode"), QStringLiteral("InvoiceNo"),
                  QStringLiteral("InvoiceAmount"), QStringLiteral("InvoiceDate"), QStringLiteral("InvoiceCheckResultTypeName")};
    QList<GridColumnSpec> columns = grid.columns();
    // Field i gets key i: the quantity column gets " (F2)", the price column " (F3)" and the
    // eighth field " (F12)". Fields are matched case-insensitively and empty names are skipped. A
    // title that already ends with its mark is left alone, so a second run adds nothing.
    for (int i = 0; i < fields.size() && i < keys.size(); ++i) {
        for (GridColumnSpec &spec : columns) {
            const QString mark = QStringLiteral(" (") + keys[i] + QLatin1Char(')');
            if (!fields[i].isEmpty() && spec.fieldName.compare(fields[i], Qt::CaseInsensitive) == 0 && !spec.title.endsWith(mark))
                spec.title += mark;
        }
    }
    grid.setColumns(columns);
}

} // namespace forms
