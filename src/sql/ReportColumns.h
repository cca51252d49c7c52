#pragma once
// Building blocks of the report compositions: report columns made from module fields, the identity that
// matches columns across modules, the goods-type walk with its joins, and the statistics columns.
#include "metadata/ModuleStores.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sql {

inline const QString LineBreak = QStringLiteral("\r\n");

// Column names compare without regard to case; an empty name matches nothing.
bool SameName(const QString &a, const QString &b);
// "a" for the master table, "b" for the detail table.
QString TableAlias(int tableNo);
// The module's field of that name in table 1, else in table 2.
const metadata::TModuleFieldClass *FieldOfEitherTable(const metadata::ModuleStores &stores, int moduleNo, const QString &name);

// One step of the goods-type walk: a module field, or a report-template column that follows "GoodsName".
struct WalkItem {
    const metadata::TModuleFieldClass *field = nullptr;
    QString alias;
    bool fromTemplate = false;
};

// The fields of one module table in store order; after "GoodsName" the report template's "GoodsTypeCode" and
// "GoodsTypeName" follow (under the template's alias), and the joins they need go to `joins`: the goods
// table under the template's alias (its own name when that is "gt" or empty), then the goods types as "gt".
std::vector<WalkItem> GoodsTypeWalk(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                                    int tableNo, const QString &alias, QStringList &joins);

// ⏎ left join <X's table> <alias> on <toAlias>.<X's key>=<alias or X's table>.<X's key>
QString ModuleJoin(const metadata::TModuleClass &joined, const QString &alias, const QString &toAlias);
// The same join on a local key column of another name: <toAlias>.<localKey>=<alias or X's table>.<X's key>.
QString ModuleJoinOn(const metadata::TModuleClass &joined, const QString &alias, const QString &toAlias,
                     const QString &localKey);
// Appends the joins not yet in the list, keeping their order.
void CollectJoins(QStringList &joins, const QStringList &more);

// The text by which two fields of different modules count as the same report column: the use type, else
// the use type of the field its key names (or the key itself), else the field name. Case-folded.
QString ColumnIdentity(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                       const metadata::TModuleFieldClass &field);
// Letters, digits and "_" only.
bool IsPlainIdentifier(const QString &text);

// A statistics column: its name and the signed expression over the source column.
struct StatisticsColumn {
    QString name;
    QString expression;
};
std::optional<StatisticsColumn> StatisticsColumnOf(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                                                   const metadata::TModuleFieldClass &field, const QString &alias);

// Adds fields to the table 1 of a report module, in one contiguous run.
class ReportColumnWriter final {
public:
    ReportColumnWriter(metadata::ModuleStores &stores, int reportModuleNo);

    // A report column made from a module field (rename: the new name; the source name goes to OriFieldName).
    metadata::TModuleFieldClass *AddReportColumn(const metadata::TModuleClass &source, const metadata::TModuleFieldClass &field,
                                                 const QString &alias, bool withDateParts, const QString &rename = {});
    // A report-template column; nullptr when neither template has the name and `required` is set.
    metadata::TModuleFieldClass *AddTemplateColumn(const QString &name, int sourceModuleNo, bool required);
    metadata::TModuleFieldClass *AddStatisticsColumn(const StatisticsColumn &statistics,
                                                     const metadata::TModuleFieldClass &source, int sourceModuleNo);
    // A plain copy of a field (the caller has set its attributes).
    metadata::TModuleFieldClass *AddColumn(const metadata::TModuleFieldClass &field);
    bool HasColumn(const QString &name) const;
    int reportModuleNo() const { return m_reportNo; }

private:
    metadata::ModuleStores &m_stores;
    int m_reportNo;
    int m_counter = 0;
};

} // namespace sql
