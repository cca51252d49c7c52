/*
 * Shows a read-only colour × size quantity table for the goods on a data set's current row.
 * ShowColorSizeOfCurrentRow collects every row that shares the current row's key columns: OrderNo
 * unless it is a report, plus GoodsCode and GoodsName. SizeGroupOfGoods orders the sizes by the
 * goods' size group, and ColorSizeTable turns the rows into a string grid with row, column and
 * grand totals. The modal dialog shows that grid with the outer rows and columns in bold.
 * ColorSizeQuantityColumn picks which data column holds the quantity.
 */
#include "orders/uShowGoodsColorSizeQuantity.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "server/BaseDataCaches.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace orders {
namespace Internal {

QString TotalWord() { return forms::Translate(QStringLiteral("合计")); }

// Gives an empty string when the column is absent or when recNo is 0, that is, when there is no
// current record.
QString CurrentText(const core::DataSet &data, const QString &column)
{
    const core::Field *field = data.findField(column);
    return field && data.recNo() > 0 ? field->asString() : QString();
}

// Blank or unparsable text counts as zero in every total.
core::Currency QuantityOf(const QString &text)
{
    return core::Currency::parse(text.trimmed()).value_or(core::Currency());
}

}   // namespace Internal

// Sizes start in size-group order, and sizes missing from the group are appended in first-seen
// order. For example, group [S,M,L] with (red,M,2), (red,XL,1), (blue,S,3) gives columns S, M, L,
// XL. The red row holds 2 and 1 with a total of 3, and the blue row holds 3. The column totals are
// 3, 2, 0 and 1, and the grand total is 6.
QList<QStringList> ColorSizeTable(const QStringList &sizeGroup, const QList<ColorSizeQuantity> &quantities)
{
    QStringList sizes = sizeGroup;
    QStringList colors;
    for (const ColorSizeQuantity &q : quantities) {
        if (!sizes.contains(q.size))
            sizes.append(q.size);
        if (!colors.contains(q.color))
            colors.append(q.color);
    }
    // cells[colour][size], the last of several rows of one colour and size winning.
    QList<QStringList> cells(colors.size(), QStringList(sizes.size()));
    for (const ColorSizeQuantity &q : quantities)
        cells[colors.indexOf(q.color)][sizes.indexOf(q.size)] = q.quantity;

    QList<QStringList> table;
    // The first row is the heading row: an empty corner cell, the size names, then the total word.
    table.append(QStringList{QString()} + sizes + QStringList{Internal::TotalWord()});
    QList<core::Currency> columnSums(sizes.size());
    for (int c = 0; c < colors.size(); ++c) {
        core::Currency rowSum;
        for (int s = 0; s < sizes.size(); ++s) {
            rowSum += Internal::QuantityOf(cells[c][s]);
            columnSums[s] += Internal::QuantityOf(cells[c][s]);
        }
        table.append(QStringList{colors[c]} + cells[c] + QStringList{rowSum.toString()});
    }
    QStringList totals{Internal::TotalWord()};
    core::Currency grandTotal;
    for (const core::Currency &sum : columnSums) {
        totals.append(sum.toString());
        grandTotal += sum;
    }
    totals.append(grandTotal.toString());
    table.append(totals);
    return table;
}

// Tries, in order: the focused field if the module marks it as a sum field for this table, then
// the module's QuantityField, then "Quantity". It returns the first one the data set has, or an
// empty string when none exists.
QString ColorSizeQuantityColumn(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, int tableNo,
                                const QString &focusedField, const core::DataSet &data)
{
    const metadata::TModuleFieldClass *focused =
        focusedField.isEmpty() ? nullptr : stores.GetModuleFieldRecord(module.ModuleNo, tableNo, focusedField);
    for (const QString &column :
         {focused && focused->SumFlag ? focusedField : QString(), module.QuantityField, QStringLiteral("Quantity")}) {
        if (!column.isEmpty() && data.findField(column))
            return column;
    }
    return {};
}

// Looks up the goods' SizeTypeNo in the frmGoods cache and takes the frmSizeGroup rows of that
// type. They are ordered by SerialNo, or by row index when that column is absent; the sort is
// stable, so ties keep their row order. Each is then mapped to its SizeName from frmSize. An empty
// list comes back when the type, the group or its columns are missing.
QStringList SizeGroupOfGoods(const forms::FormEnvironment &env, const QString &goodsNo)
{
    const QString sizeType =
        env.caches->GetBaseDataFieldValue(QStringLiteral("frmGoods"), goodsNo, QStringLiteral("SizeTypeNo"), false);
    const core::DataSet *group =
        sizeType.isEmpty() ? nullptr : env.caches->GetSyncedBaseDataSet(QStringLiteral("frmSizeGroup"));
    const core::Field *type = group ? group->findField(QStringLiteral("SizeTypeNo")) : nullptr;
    const core::Field *size = group ? group->findField(QStringLiteral("SizeNo")) : nullptr;
    const core::Field *serial = group ? group->findField(QStringLiteral("SerialNo")) : nullptr;
    if (!type || !size)
        return {};
    QList<std::pair<qint64, QString>> ordered;   // serial number, size number
    for (int row = 0; row < group->recordCount(); ++row) {
        if (group->valueAt(row, type->index()).toString() == sizeType)
            ordered.append({serial ? group->valueAt(row, serial->index()).toInt64() : row,
                            group->valueAt(row, size->index()).toString()});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    for (const auto &[serialNo, sizeNo] : ordered)
        names.append(
            env.caches->GetBaseDataFieldValue(QStringLiteral("frmSize"), sizeNo, QStringLiteral("SizeName"), false));
    return names;
}

QList<ColorSizeQuantity> ColorSizeQuantitiesOfCurrentGoods(const core::DataSet &data, const QString &quantityColumn,
                                                           const QStringList &keyColumns)
{
    const core::Field *color = data.findField(QStringLiteral("ColorName"));
    const core::Field *size = data.findField(QStringLiteral("SizeName"));
    const core::Field *quantity = data.findField(quantityColumn);
    if (!color || !size || !quantity || data.recNo() == 0)
        return {};
    QList<std::pair<int, QString>> keys;   // column index, the current row's value
    for (const QString &column : keyColumns)
        if (const core::Field *key = data.findField(column))
            keys.append({key->index(), key->asString()});
    QList<ColorSizeQuantity> quantities;
    for (int row = 0; row < data.recordCount(); ++row) {
        const bool sameGoods = std::all_of(keys.begin(), keys.end(), [&](const auto &key) {
            return data.valueAt(row, key.first).toString() == key.second;
        });
        if (sameGoods)
            quantities.append({data.valueAt(row, color->index()).toString(),
                               data.valueAt(row, size->index()).toString(),
                               data.valueAt(row, quantity->index()).toString()});
    }
    return quantities;
}

// The headers are hidden because the table's first row and first column carry the headings
// themselves.
TfrmShowGoodsColorSizeQuantity::TfrmShowGoodsColorSizeQuantity(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowGoodsColorSizeQuantity"));
    setWindowTitle(forms::Translate(QStringLiteral("尺码组")));
    auto *layout = new QGridLayout(this);
    edtGoodsCode = new QLineEdit(this);
    edtGoodsCode->setObjectName(QStringLiteral("edtGoodsCode"));
    edtGoodsCode->setReadOnly(true);
    edtGoodsName = new QLineEdit(this);
    edtGoodsName->setObjectName(QStringLiteral("edtGoodsName"));
    edtGoodsName->setReadOnly(true);
    grdQuantity = new QTableWidget(this);
    grdQuantity->setObjectName(QStringLiteral("grdQuantity"));
    grdQuantity->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQuantity->setWordWrap(false);
    grdQuantity->horizontalHeader()->hide();
    grdQuantity->verticalHeader()->hide();
    auto *btnCancel = new QPushButton(forms::Translate(QStringLiteral("取消")) + QStringLiteral(" (Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(new QLabel(forms::Translate(QStringLiteral("商品编号")), this), 0, 0);
    layout->addWidget(edtGoodsCode, 0, 1);
    layout->addWidget(new QLabel(forms::Translate(QStringLiteral("商品名称")), this), 0, 2);
    layout->addWidget(edtGoodsName, 0, 3);
    layout->addWidget(grdQuantity, 1, 0, 1, 4);
    layout->addWidget(btnCancel, 2, 3, Qt::AlignRight);
    resize(640, 360);
}

void TfrmShowGoodsColorSizeQuantity::ShowTable(const QString &goodsCode, const QString &goodsName,
                                               const QList<QStringList> &table)
{
    edtGoodsCode->setText(goodsCode);
    edtGoodsName->setText(goodsName);
    grdQuantity->clear();
    grdQuantity->setRowCount(int(table.size()));
    // The column count comes from the heading row; every row from ColorSizeTable has the same
    // length.
    grdQuantity->setColumnCount(table.isEmpty() ? 0 : int(table.first().size()));
    QFont bold = grdQuantity->font();
    bold.setBold(true);
    for (int row = 0; row < table.size(); ++row) {
        for (int column = 0; column < table[row].size(); ++column) {
            auto *item = new QTableWidgetItem(table[row][column]);
            item->setTextAlignment(Qt::AlignCenter);
            // The first and last rows and columns hold the sizes, colours and totals, so they are
            // bold.
            const bool heading = row == 0 || column == 0 || row == table.size() - 1 || column == table[row].size() - 1;
            if (heading)
                item->setFont(bold);
            grdQuantity->setItem(row, column, item);
        }
    }
}

bool ShowColorSizeOfCurrentRow(const forms::FormEnvironment &env, const core::DataSet &data,
                               const QString &quantityColumn, bool isReport, QWidget *parent)
{
    QStringList keyColumns{QStringLiteral("GoodsCode"), QStringLiteral("GoodsName")};
    if (!isReport)
        keyColumns.prepend(QStringLiteral("OrderNo"));
    const QList<ColorSizeQuantity> quantities = ColorSizeQuantitiesOfCurrentGoods(data, quantityColumn, keyColumns);
    // When there are no quantities, false comes back and no dialog is shown.
    if (quantities.isEmpty())
        return false;
    const metadata::TModuleClass *goods = env.modules->GetModulePropertyByCode(QStringLiteral("frmGoods"));
    const QString goodsNo = Internal::CurrentText(data, QStringLiteral("GoodsNo"));
    // Uses the current row's own column when it is filled; otherwise reads it from the frmGoods
    // cache by GoodsNo.
    const auto goodsText = [&](const QString &column) {
        const QString shown = Internal::CurrentText(data, column);
        return shown.isEmpty() && !goodsNo.isEmpty()
            ? env.caches->GetBaseDataFieldValue(QStringLiteral("frmGoods"), goodsNo, column, false)
            : shown;
    };
    // The dialog lives on the stack: exec blocks until it is closed, and it is destroyed when this
    // function returns.
    TfrmShowGoodsColorSizeQuantity dialog(parent);
    dialog.ShowTable(goods ? goodsText(goods->PrimaryCodeField) : QString(),
                     goods ? goodsText(goods->PrimaryNameField) : QString(),
                     ColorSizeTable(SizeGroupOfGoods(env, goodsNo), quantities));
    dialog.exec();
    return true;
}

}   // namespace orders
