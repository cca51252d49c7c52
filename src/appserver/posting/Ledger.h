#pragma once
// Applies posting effects to the balance rows (stock, materials, accounts, customer figures, parent lines)
// and keeps the journal of what each audit did, so that unauditing takes back exactly that.
#include "Document.h"

#include <optional>

namespace appserver::posting {

// Adds deltas to the value columns of one keyed row.
struct Effect {
    enum class Kind { Balance, UniqueCode };
    enum class Cost { None, Given, Average };   // how the Amount column of a stock row moves

    Kind kind = Kind::Balance;
    QString table;
    QStringList keyColumns;
    std::vector<core::Value> keyValues;
    QStringList valueColumns;
    std::vector<double> deltas;
    bool insertMissing = true;      // balance rows come into being with their first movement
    bool mustNotGoNegative = false; // the first value column (stock)
    Cost cost = Cost::None;         // Given: deltas[1] is the amount; Average: the amount follows the row's average
    QString label;                  // the line as a refusal lists it
    std::vector<std::pair<QString, core::Value>> insertExtras;   // columns set when the row is created
};

// A unique code's move: keyValues = code, warehouse, goods, colour, size, production date; deltas[0] = +1 / -1.
Effect uniqueCodeMove(const QString &code, qint64 warehouseNo, qint64 goodsNo, qint64 colorNo, qint64 sizeNo,
                      const core::Value &productionDate, int direction, const QString &label);

class Ledger final {
public:
    Ledger(store::AccountSetStore &store, const Document &doc) : m_store(store), m_doc(doc) {}

    // Creates the journal and the account balances when missing (outside a transaction).
    static void ensureTables(store::AccountSetStore &store);

    // Applies the effects of an audit and journals them. Throws Refusal (nothing kept) when stock would go
    // negative (unless allowed) or a unique code cannot move.
    void post(std::vector<Effect> effects, bool allowNegativeStock);
    // Applies the journalled effects of this document reversed and drops them. A stock row that would go
    // negative, or a unique code that moved on since, is blocked by the later document that depends on it.
    void reverse(bool allowNegativeStock);

private:
    void apply(Effect &effect, bool allowNegative, std::vector<QString> &shortLines, std::optional<Refusal> &refusal);
    void applyUniqueCode(const Effect &effect, std::optional<Refusal> &refusal);
    void journal(const std::vector<Effect> &effects);
    std::vector<Effect> journalled();
    Refusal blockedBy(const Effect &effect, const QString &hintCode);
    QString keyText(const Effect &effect) const;

    store::AccountSetStore &m_store;
    const Document &m_doc;
};

// The tables the engine keeps (created on first use): what each audit did, and the money per account.
inline const QString JournalTable = QStringLiteral("PostingJournal");
inline const QString AccountBalanceTable = QStringLiteral("AccountBalance");

} // namespace appserver::posting
