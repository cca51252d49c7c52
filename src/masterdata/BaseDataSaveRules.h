#pragma once
// The rules of saving a base-data record that need only the module's cached rows: the automatic code of
// a module that is its own type tree, the characters a code may hold, and the walk up a type tree that
// finds a parent chosen among the record's own descendants.
#include <QDateTime>
#include <QString>

#include <functional>

namespace core {
class DataSet;
}

namespace masterdata {

// Codes of a self-typed module are three-digit segments, a child's code being its parent's plus one.
inline constexpr int CodeSegmentLength = 3;

struct SelfTypeCodeInput {
    QString keyColumn;   // the module's key ("CustomerTypeNo")
    QString codeColumn;   // PrimaryCodeField
    QString parentColumn = QStringLiteral("ParentNo");
    qint64 parentNo = 0;   // 0: a top-level record
    QString enteredCode;
};

// The code a new record of a self-typed module gets: the entered code when it already extends its parent's
// code by one segment, else the parent's code plus the segment after the greatest sibling's (the first
// segment of the greatest code of all for a top-level record).
QString NextSelfTypeCode(const core::DataSet &cachedRows, const SelfTypeCodeInput &input);

// A code from the server's time ("yyyyMMddHHmmss"); when a record holds it already (records made within one
// second) "-2", "-3"... is added until one is free.
QString TimeRecordCode(const QDateTime &now, const std::function<bool(const QString &code)> &taken);

// A code holds printable ASCII only (33..126) and neither " | " nor ",".
bool IsValidRecordCode(const QString &code);

// The record that would become its own ancestor's parent when `ownKey` takes `newParent` as parent: the
// last record met walking up from `newParent` before reaching `ownKey` (`ownKey` itself when it names
// itself). Empty when the walk ends at 0 or a record not in the cache. A loop already in the cache ends
// the walk too.
QString DescendantChosenAsParent(const core::DataSet &cachedRows, const QString &keyColumn, const QString &parentColumn,
                                 const QString &ownKey, const QString &newParent);

}   // namespace masterdata
