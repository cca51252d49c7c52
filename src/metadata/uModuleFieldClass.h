#pragma once
// The module-field record: one column of one table of one module.
#include "metadata/RecordMembers.h"

#include <QString>

namespace metadata {

struct TModuleFieldClass {
    int ModuleNo = 0;
    int TableNo = 0;                        // 1 = master, 2 = detail
    QString FieldName;
    int SerialNo = 0;                       // running number within its table
    QString FieldDataTypeCode;              // "int", "bit", "date", "datetime", "varchar(255)", "nvarchar(3072)", ...
    bool IsUnique = false;
    int FieldUseTypeNo = 0;                 // business role, 0 = none
    QString FieldCaption;
    QString Hint;
    int ColumnWidth = 0;
    bool ReadOnlyFlag = false;
    bool VisibleFlag = false;
    bool ReportVisibleFlag = false;
    bool PrintFlag = false;
    bool ColumnFixFlag = false;             // carried
    bool EditFlag = false;
    bool RequiredFlag = false;
    bool BoldFlag = false;
    bool IsMainTableField = false;
    bool GroupByFlag = false;
    bool SumFlag = false;
    bool SearchFlag = false;
    int ControlTypeNo = 0;                  // 0 = no control
    int OperatorTypeNo = 0;                 // 60 = the two-value range
    bool FinanceFieldFlag = false;
    bool IsTempField = false;
    QString OriFieldName;                   // referenced column, possibly "alias.column"
    QString KeyFieldNameTableAlias;
    QString KeyFieldName;                   // local column holding the referenced row's key
    int RefModuleNo = 0;                    // referenced module, 0 = none
    QString RefTableAlias;                  // carried, empty
    int SourceModuleNo = 0;
    QString DefaultValue;
};

// Every member in declaration order with its "ModuleField" column. "FieldDataTypeCode" is filled from the
// column "FieldDataTypeNo" through the data type dictionary; "RefTableAlias" is not filled.
const std::vector<RecordMember<TModuleFieldClass>> &ModuleFieldClassMembers();
// Columns that a field data set may lack: "ModuleNo", "TableNo", "SerialNo", "EditFlag".
bool IsOptionalModuleFieldColumn(const QString &column);

} // namespace metadata
