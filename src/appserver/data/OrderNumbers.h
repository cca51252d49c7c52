#pragma once
// Order numbers of a document module: new numbers (never the same twice, however many sessions ask at
// once), and finding orders by number, by source, by creator and audit state, by business month.
#include "Documents.h"

namespace appserver {

enum class NavigateFlag { First = 1, Previous = 2, Next = 3, Last = 4 };
enum class AuditFilter { All = 0, UnAudited = 1, Audited = 2 };

class OrderNumbers final {
public:
    OrderNumbers(ModuleCatalogue &catalogue, store::AccountSetStore &store, int moduleNo)
        : m_store(store), m_document(catalogue, store, moduleNo) {}

    // The next number of the module's counter, above every stored order; kept in ServerOrderNumber.
    qint64 newOrderNo();
    bool exists(qint64 orderNo) { return m_document.exists(orderNo); }
    qint64 maxOrderNo();
    // Throws std::runtime_error for a flag out of range. Previous/next without an order go to last/first;
    // with nothing further that way the answer is the order itself (0 when it does not pass the filters).
    qint64 navigate(int auditFlag, int navigateFlag, qint64 orderNo, qint64 creatorNo);
    // The order whose SourceOrderNo field holds the number, or 0.
    qint64 bySourceOrderNo(qint64 sourceOrderNo);
    // Another order (not orderNo) of that business year and month, or 0. Throws for a module without them.
    qint64 anotherOfYearMonth(int year, int month, qint64 orderNo);
    // Adds one to the order's printed count; false when there is no such order. Throws for a module without one.
    bool incPrintedCount(qint64 orderNo);

    DocumentTables &document() { return m_document; }

private:
    qint64 single(const QString &sql, const std::vector<core::Value> &params);
    store::AccountSetStore &m_store;
    DocumentTables m_document;
};

} // namespace appserver
