/*
 * Builds the table that ties each TModuleFieldClass member to its name, the field data set column
 * that fills it, and a pointer to the member. It also provides the case-insensitive check for the
 * columns that such a data set is allowed to lack.
 */
#include "metadata/uModuleFieldClass.h"

#include <QStringList>

namespace metadata {

// The function-local static is built on the first call, and every later call returns that same
// vector. Entries follow the struct's declaration order, so a new member of TModuleFieldClass
// needs an entry here in the matching position.
const std::vector<RecordMember<TModuleFieldClass>> &ModuleFieldClassMembers()
{
    // The middle value is the source column. It matches the member name except for
    // FieldDataTypeCode, which is read from "FieldDataTypeNo". A nullptr marks a member with no
    // source column, as with RefTableAlias.
    static const std::vector<RecordMember<TModuleFieldClass>> members = {
        {"ModuleNo", "ModuleNo", &TModuleFieldClass::ModuleNo},
        {"TableNo", "TableNo", &TModuleFieldClass::TableNo},
        {"FieldName", "FieldName", &TModuleFieldClass::FieldName},
        {"SerialNo", "SerialNo", &TModuleFieldClass::SerialNo},
        {"FieldDataTypeCode", "FieldDataTypeNo", &TModuleFieldClass::FieldDataTypeCode},
        {"IsUnique", "IsUnique", &TModuleFieldClass::IsUnique},
        {"FieldUseTypeNo", "FieldUseTypeNo", &TModuleFieldClass::FieldUseTypeNo},
        {"FieldCaption", "FieldCaption", &TModuleFieldClass::FieldCaption},
        {"Hint", "Hint", &TModuleFieldClass::Hint},
        {"ColumnWidth", "ColumnWidth", &TModuleFieldClass::ColumnWidth},
        {"ReadOnlyFlag", "ReadOnlyFlag", &TModuleFieldClass::ReadOnlyFlag},
        {"VisibleFlag", "VisibleFlag", &TModuleFieldClass::VisibleFlag},
        {"ReportVisibleFlag", "ReportVisibleFlag", &TModuleFieldClass::ReportVisibleFlag},
        {"PrintFlag", "PrintFlag", &TModuleFieldClass::PrintFlag},
        {"ColumnFixFlag", "ColumnFixFlag", &TModuleFieldClass::ColumnFixFlag},
        {"EditFlag", "EditFlag", &TModuleFieldClass::EditFlag},
        {"RequiredFlag", "RequiredFlag", &TModuleFieldClass::RequiredFlag},
        {"BoldFlag", "BoldFlag", &TModuleFieldClass::BoldFlag},
        {"IsMainTableField", "IsMainTableField", &TModuleFieldClass::IsMainTableField},
        {"GroupByFlag", "GroupByFlag", &TModuleFieldClass::GroupByFlag},
        {"SumFlag", "SumFlag", &TModuleFieldClass::SumFlag},
        {"SearchFlag", "SearchFlag", &TModuleFieldClass::SearchFlag},
        {"ControlTypeNo", "ControlTypeNo", &TModuleFieldClass::ControlTypeNo},
        {"OperatorTypeNo", "OperatorTypeNo", &TModuleFieldClass::OperatorTypeNo},
        {"FinanceFieldFlag", "FinanceFieldFlag", &TModuleFieldClass::FinanceFieldFlag},
        {"IsTempField", "IsTempField", &TModuleFieldClass::IsTempField},
        {"OriFieldName", "OriFieldName", &TModuleFieldClass::OriFieldName},
        {"KeyFieldNameTableAlias", "KeyFieldNameTableAlias", &TModuleFieldClass::KeyFieldNameTableAlias},
        {"KeyFieldName", "KeyFieldName", &TModuleFieldClass::KeyFieldName},
        {"RefModuleNo", "RefModuleNo", &TModuleFieldClass::RefModuleNo},
        {"RefTableAlias", nullptr, &TModuleFieldClass::RefTableAlias},
        {"SourceModuleNo", "SourceModuleNo", &TModuleFieldClass::SourceModuleNo},
        {"DefaultValue", "DefaultValue", &TModuleFieldClass::DefaultValue},
    };
    return members;
}

// Comparison ignores case, so "moduleno" or "EDITFLAG" count as optional. An empty name, or any
// column not among these four, returns false.
bool IsOptionalModuleFieldColumn(const QString &column)
{
    static const QStringList optional = {QStringLiteral("ModuleNo"), QStringLiteral("TableNo"),
                                         QStringLiteral("SerialNo"), QStringLiteral("EditFlag")};
    return optional.contains(column, Qt::CaseInsensitive);
}

} // namespace metadata
