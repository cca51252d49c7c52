/*
 * Size-group list whose add and edit bypass the usual edit form. ShowEditForm picks the size type.
 * EditSizeGroup then offers, through ChooseSizes, that type's current sizes as chosen and every
 * other unstopped size as available. It loads the group's stored rows for the size type, has
 * RewriteSizeGroup apply the chosen sizes in order, and sends the changes to the server.
 */
#include "masterdata/uSizeGroup.h"

#include "forms/BaseDataAccess.h"
#include "forms/BaseDataPicker.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/SelectMultiItems.h"
#include "forms/Translate.h"
#include "masterdata/GoodsSkuMatrix.h"
#include "masterdata/SizeGroups.h"
#include "metadata/ModuleStores.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "sql/SQLText.h"

#include <QPushButton>

namespace masterdata {

namespace Internal {

void DefineSizeColumns(core::DataSet &rows)
{
    // Both lists share these three columns; createDataSet comes last, after the fields are
    // defined.
    rows.addField(QStringLiteral("SizeNo"), core::FieldKind::Integer);
    rows.addField(QStringLiteral("SizeCode"), core::FieldKind::WideString, 64);
    rows.addField(QStringLiteral("SizeName"), core::FieldKind::WideString, 128);
    rows.createDataSet();
}

bool IsStoppedRow(const core::DataSet &rows, int row)
{
    const core::Field *stop = rows.findField(QStringLiteral("StopFlag"));
    // A missing StopFlag column or an empty value counts as not stopped.
    return stop && !rows.valueAt(row, stop->index()).isNull() && rows.valueAt(row, stop->index()).toBool();
}

} // namespace Internal

TfrmSizeGroup::TfrmSizeGroup(const forms::FormEnvironment &env, const QString &formName, QWidget *parent)
    : TfrmBaseData(env, formName, parent)
{
    // The default chooser shows each size's code and name in columns 100 and 120 wide.
    ChooseSizes = [](core::DataSet &available, core::DataSet &chosen) {
        const QList<forms::MultiItemsColumn> columns{{QStringLiteral("SizeCode"), forms::Translate(QStringLiteral("尺码编号")), 100},
                                                     {QStringLiteral("SizeName"), forms::Translate(QStringLiteral("尺码名称")), 120}};
        return forms::SelectMultiItems(forms::Translate(QStringLiteral("尺码组")), available, chosen, columns);
    };
}

void TfrmSizeGroup::InitForm()
{
    TfrmBaseData::InitForm();
    if (btnImport)
        btnImport->hide();
}

void TfrmSizeGroup::ShowEditForm(EditMode mode)
{
    QString sizeType;
    // Adding starts by picking a size type; cancelling the picker ends the method here.
    if (mode == EditMode::Add) {
        if (!forms::SelectBaseData(env(), QStringLiteral("frmSizeType"), sizeType))
            return;
    } else if (!dtsDetail->isEmpty()) {
        // Any other mode uses the current row's size type; on an empty list the type stays empty
        // and nothing opens.
        sizeType = dtsDetail->fieldByName(QStringLiteral("SizeTypeNo")).asString();
    }
    if (!sizeType.isEmpty())
        EditSizeGroup(sizeType.toLongLong(), mode == EditMode::Add);
}

QString TfrmSizeGroup::EditSizeGroup(qint64 sizeTypeNo, bool newGroup)
{
    core::DataSet *sizes = forms::CachedBaseData(env(), QStringLiteral("frmSize"), true);
    core::DataSet *groups = forms::CachedBaseData(env(), QStringLiteral("frmSizeGroup"), true);
    // Without both cached lists and a module, nothing happens and no error is returned.
    if (!sizes || !groups || !MP)
        return {};
    core::DataSet available;
    core::DataSet chosen;
    Internal::DefineSizeColumns(available);
    Internal::DefineSizeColumns(chosen);
    // The chosen list starts with the type's present sizes in their order.
    for (const MatrixSize &size : SizesOfSizeType(*groups, *sizes, sizeTypeNo))
        chosen.appendRowUnlogged({core::Value(size.sizeNo), core::Value(size.sizeCode), core::Value(size.sizeName)});
    const core::Field &sizeNo = sizes->fieldByName(QStringLiteral("SizeNo"));
    for (int row = 0; row < sizes->recordCount(); ++row) {
        const qint64 number = sizes->valueAt(row, sizeNo.index()).toInt64();
        // Stopped sizes and sizes already chosen are left out of the available list.
        if (Internal::IsStoppedRow(*sizes, row) || chosen.locate(QStringLiteral("SizeNo"), {core::Value(number)}))
            continue;
        available.appendRowUnlogged({core::Value(number), sizes->valueAt(row, sizes->fieldByName(QStringLiteral("SizeCode")).index()),
                                     sizes->valueAt(row, sizes->fieldByName(QStringLiteral("SizeName")).index())});
    }
    // A missing chooser or a cancelled dialog ends the method here with an empty result.
    if (!ChooseSizes || !ChooseSizes(available, chosen))
        return {};
    // chosenSizes keeps the order the rows have in the chosen list after the dialog.
    QList<qint64> chosenSizes;
    for (chosen.first(); !chosen.eof(); chosen.next())
        chosenSizes.append(chosen.fieldByName(QStringLiteral("SizeNo")).asLargeInt());

    core::DataSet rows;
    // Loads only the module's table 1 rows of this size type; a failed load returns empty without
    // a message.
    if (!server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = MP->ModuleNo, .tableNo = 1,
                                      .condition = QStringLiteral(" and a.SizeTypeNo=") + sql::QuotedSQLText(QString::number(sizeTypeNo))}))
        return {};
    QString error = RewriteSizeGroup(rows, sizeTypeNo, chosenSizes, env().now());
    if (error.isEmpty()) {
        // The rows are sent only when RewriteSizeGroup reported no error; the server's hint
        // becomes the error text.
        const int hint = server::ApplyUpdatesAndBackupDeleted(rows, MP->ModuleNo, false);
        error = server::HintText(hint);
    }
    if (!error.isEmpty()) {
        forms::ShowErrorMessage(error);
        return error;
    }
    const int previousRow = dtsDetail->recNo();
    btnSearchClick();
    if (newGroup)
        dtsDetail->last();
    else if (previousRow > 0)
        dtsDetail->setRecNo(qMin(previousRow, dtsDetail->recordCount()));
    return {};
}

} // namespace masterdata
