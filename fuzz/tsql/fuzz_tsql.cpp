// Feeds arbitrary text to the statement parser and writers, and to the guard as a client condition,
// group-by list and field list. Besides crashes it checks that accepted client text can never put a
// statement separator or a comment into the SQL that is run.

#include "appserver/tsql/Guard.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

const QString kStatement =
    "select a.OrderNo, a.OrderDate, b.GoodsNo, b.Quantity, b.Amount, convert(char(7), a.OrderDate, 120) as OrderMonth"
    " from PurchaseOrder a left join PurchaseOrderDetail b on a.OrderNo=b.OrderNo where a.AuditFlag=1";

QStringList tableColumns(const QString& table) {
  if (table == "PurchaseOrder") return {"OrderNo", "OrderDate", "AuditFlag", "Remark", "WarehouseNo"};
  if (table == "PurchaseOrderDetail") return {"OrderNo", "GoodsNo", "Quantity", "Amount", "Price"};
  return {};
}

tsql::WriteOptions options(tsql::Dialect dialect) {
  tsql::WriteOptions o;
  o.dialect = dialect;
  o.columnType = [](const QString&, const QString& column) {
    if (column == "Remark") return tsql::SqlType::Text;
    if (column == "OrderDate") return tsql::SqlType::DateTime;
    if (column == "AuditFlag") return tsql::SqlType::Bool;
    return tsql::SqlType::Unknown;
  };
  return o;
}

// Outside quoted literals and names, the text must hold no ';', "--" or "/*".
void checkNoInjection(const QString& sql) {
  QChar quote;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    QChar c = sql[i];
    if (!quote.isNull()) {
      if (c == quote) {
        if (i + 1 < sql.size() && sql[i + 1] == quote) ++i;
        else quote = QChar();
      }
      continue;
    }
    if (c == u'\'' || c == u'"') quote = c;
    else if (c == u';' || (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') ||
             (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*')) abort();
  }
  if (!quote.isNull()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  tsql::ParsedQuery statement = tsql::parseStatement(text);
  if (statement.query) {
    tsql::writeQuery(*statement.query, options(tsql::Dialect::SQLite));
    tsql::writeQuery(*statement.query, options(tsql::Dialect::PostgreSQL));
    tsql::cloneQuery(*statement.query);
  }

  static const tsql::ParsedQuery module = tsql::parseStatement(kStatement);
  static const tsql::StatementColumns columns = tsql::statementColumns(*module.query, tableColumns);
  for (tsql::Dialect dialect : {tsql::Dialect::SQLite, tsql::Dialect::PostgreSQL}) {
    tsql::ModuleRequest request;
    request.condition = text;
    tsql::SqlText sql = tsql::composeModuleQuery(*module.query, request, columns, options(dialect));
    if (sql.ok()) checkNoInjection(sql.text);

    tsql::ModuleRequest grouped;
    grouped.groupBy = text;
    grouped.fieldList = text;
    grouped.sumFields = {"Quantity", "Amount"};
    sql = tsql::composeModuleQuery(*module.query, grouped, columns, options(dialect));
    if (sql.ok()) checkNoInjection(sql.text);
  }
  return 0;
}
