#pragma once
// The data steps of saving an order that need no window and no server: flags that must not stay empty,
// the head's sums of its lines, required fields, the order number on the lines, and the free number.
#include <QString>
#include <functional>

namespace core {
class DataSet;
class Value;
}
namespace metadata {
class ModuleStores;
struct TModuleClass;
}

namespace orders {

// Sets a column of the current record when the data set has it (edit state taken first).
void SetIfPresent(core::DataSet &data, const QString &column, const core::Value &value);

// Empty audit, quantity-finish and payment-finish flags of the head, and empty line finish flags, become 0.
void ClearNullFlags(const metadata::TModuleClass &module, core::DataSet &head, core::DataSet &lines);

// For every summed line field whose head has "Sum" + its name: the head's field := the sum over the lines.
void RecomputeHeadTotals(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, core::DataSet &head,
                         const core::DataSet &lines);

// The first required field of the table left empty in any record: "【caption】: 此项是必填项。" (translated);
// a line names its position. "" when every required field is filled. A reference field counts as filled when
// its key column is.
QString RequiredFieldsError(const metadata::ModuleStores &stores, int moduleNo, int tableNo, const core::DataSet &data);

// Writes the order number into the link column of every line that lacks it.
void StampLinesWithOrderNo(core::DataSet &lines, const QString &linkColumn, qint64 orderNo);

// Lines without a position (added by the entry line, the matrix or a paste) get the next one after `lastSerialNo`,
// which advances.
void NumberNewLines(core::DataSet &lines, const QString &serialColumn, int &lastSerialNo);

// The proposed number, or the next one above it that `taken` does not report as used.
qint64 FirstFreeOrderNo(qint64 proposed, const std::function<bool(qint64)> &taken);

// The operation-log text of a save: "新增" or "修改" + "【" + module name + ": " + number + "】".
QString SaveLogText(bool newOrder, const QString &moduleName, const QString &orderNo);

} // namespace orders
