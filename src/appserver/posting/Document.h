#pragma once
// One document as the posting reads it: the module, the head row and the lines, with the columns named by
// the module's roles.
#include "store/Store.h"

#include "metadata/ModuleStores.h"

#include <QHash>
#include <memory>
#include <vector>

namespace appserver::posting {

// A stored row, read by column name without regard to case.
class Row final {
public:
    Row() = default;
    Row(const store::QueryRows &rows, size_t index);
    // Every row of a select, sharing one column index.
    static std::vector<Row> all(const store::QueryRows &rows);

    core::Value value(const QString &column) const;
    bool has(const QString &column) const { return !column.isEmpty() && m_index && m_index->contains(column.toLower()); }
    double number(const QString &column) const;   // 0 for null or a missing column
    qint64 integer(const QString &column) const;
    QString text(const QString &column) const;     // trimmed; "" for null
    bool flag(const QString &column) const;

private:
    static std::shared_ptr<const QHash<QString, int>> indexOf(const QStringList &columns);

    std::shared_ptr<const QHash<QString, int>> m_index;
    std::vector<core::Value> m_values;
};

// Why a request is bad; thrown as std::runtime_error with the message.
[[noreturn]] void badInput(const QString &message);

// A refusal the client knows (hint code and var parameters); rolls the transaction back.
struct Refusal {
    QString hintCode;
    int useModuleNo = 0;
    QString keyFieldValue;
};

struct Document {
    const metadata::TModuleClass *module = nullptr;
    qint64 orderNo = 0;
    Row head;
    std::vector<Row> lines;

    QString headTable() const { return module->TableName; }
    QString lineTable() const { return module->DetailTableName; }
    QString lineLink() const;                // the lines' column that holds the order number
    bool audited() const { return head.flag(module->AuditFlagField); }
    bool isGoods() const { return module->ModuleUseTypeCode == QLatin1String("Goods"); }
    bool isMaterial() const;
    bool isMoney() const { return module->ModuleUseTypeCode == QLatin1String("Account") && module->UpdateAccountFlag != 0; }
    // The quantity a line moves: the stock-check difference where the module has one, else the quantity.
    double movedQuantity(const Row &line) const;
};

// The order number sent as text; refuses a non-numeric, zero or negative one.
qint64 parseOrderNo(const QString &text);

// The module, refusing one that is not an auditable document.
const metadata::TModuleClass &documentModule(const metadata::ModuleStores &modules, int moduleNo);

// Reads the head and lines; refuses an order that does not exist (in this account set).
Document readDocument(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo);

// Small SQL helpers on the store's dialect.
QString quoted(const QString &identifier);
QString marks(store::AccountSetStore &store, int from, int count);   // "$1, $2" or "?, ?"

} // namespace appserver::posting
