/*
 * Writes a user's ordered choice of sizes back into the size-group rows of one size type,
 * deleting, appending and renumbering rows in place.
 */
#include "masterdata/SizeGroups.h"

#include "forms/Translate.h"

namespace masterdata {

QString RewriteSizeGroup(core::DataSet &rows, qint64 sizeTypeNo, const QList<qint64> &chosenSizes, const QDateTime &now)
{
    if (chosenSizes.isEmpty())
        return forms::Translate(QStringLiteral("尺码组")) + QStringLiteral(": ") +
            forms::Translate(QStringLiteral("至少要选择一个尺码。"));
    core::Field &sizeNo = rows.fieldByName(QStringLiteral("SizeNo"));
    // After remove the loop does not call next, so the row that then stands under the cursor is
    // checked next.
    for (rows.first(); !rows.eof();) {
        if (chosenSizes.contains(sizeNo.asLargeInt()))
            rows.next();
        else
            rows.remove();
    }
    core::Field *editDate = rows.findField(QStringLiteral("EditDate"));
    // The stored time has whole seconds: a stamp of the same second compares equal.
    const QDateTime stamp = now.addMSecs(-now.time().msec());
    for (int i = 0; i < chosenSizes.size(); ++i) {
        const qint64 serialNo = i + 1;
        if (rows.locate(QStringLiteral("SizeNo"), {core::Value(chosenSizes[i])})) {
            // A kept row already in its place is neither edited nor stamped. Example: chosen [7,
            // 3] over rows 3 (SerialNo 1) and 7 (SerialNo 2) renumbers 7 to 1 and 3 to 2.
            if (rows.fieldByName(QStringLiteral("SerialNo")).asLargeInt() == serialNo)
                continue;
            rows.edit();
        } else {
            rows.append();
            rows.fieldByName(QStringLiteral("SizeTypeNo")).setValue(core::Value(sizeTypeNo));
            sizeNo.setValue(core::Value(chosenSizes[i]));
        }
        rows.fieldByName(QStringLiteral("SerialNo")).setValue(core::Value(serialNo));
        if (editDate)
            editDate->setValue(core::Value(stamp));
        rows.post();
    }
    return {};
}

} // namespace masterdata
