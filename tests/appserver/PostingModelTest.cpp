// A randomized model of the document engine: a few hundred random saves, audits, unaudits, deletions and
// abandons of many kinds of documents from two sessions, each followed by a comparison of the whole posted
// state with a simple in-memory model (stock = sum of audited movements, money = sum of audited payments,
// parent finished quantities = sum over audited children, customer figures = their audited sources), and
// of every refusal with the model's expectation. The seed is printed; YC_POSTING_SEED replays one.
#include "DocumentKit.h"

#include <QRandomGenerator>
#include <iostream>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using namespace doc;

namespace {

// One document line in the model's terms. Whichever of goods, material or account is non-zero
// decides how movements() and lineValues() treat it.
struct Line {
    int goods = 0, color = 0, size = 0;   // goods lines
    int material = 0;                     // material lines
    int account = 0;                      // money lines
    double quantity = 0;
    double amount = 0;
    QString date;                         // production date
    QString location;                     // one storage location with the whole quantity
    QString code;                         // unique code (quantity 1)
    double moved = 0;                     // a stock count's difference, as the server computed it
};

struct Kind {
    Module module;
    int sign;               // stock direction
    bool materials = false;
    bool money = false;
};

// A document as the model knows it, stored in Model::docs under its module and number. A parentNo
// of 0 and parentModule Module(0) mean it has no parent.
struct Doc {
    Module module;
    qint64 no = 0;
    qint64 warehouse = 0, inWarehouse = 0, customer = 0, parentNo = 0;
    Module parentModule = Module(0);
    std::vector<Line> lines;
    bool audited = false;
    bool abandoned = false;
};

using State = std::map<QString, double>;

// Keys join their parts with '|', and the first part names the figure. S is stock, D stock by
// production date, L stock by location, M material stock, A account balance, C a customer figure,
// U a unique code in a warehouse, and F, FF, HF finish quantities and flags. For example,
// "S|1|1|1|2" is warehouse 1, goods 1, colour 1, size 2.
QString key(std::initializer_list<QString> parts) { return QStringList(parts).join(QLatin1Char('|')); }
QString n(qint64 v) { return QString::number(v); }

// +1 for modules that bring stock in, -1 for those that take it out, and 0 for all others, such as
// plans, payments, deposits and manufacture orders.
int stockSign(Module m)
{
    switch (m) {
    case PurchaseReceipt: case SalesReturn: case MaterialReceipt: case StockCount: case TransferIn: case ProductionReceipt: return 1;
    case PurchaseReturn: case SalesDelivery: case Retail: case TransferOut: case Requisition: return -1;
    default: return 0;
    }
}

// The expected engine. docs holds every saved document and state the figures their audits posted.
// refusal() predicts whether an audit or unaudit is refused, post() applies an accepted one, and
// refreshFlags() then rebuilds the finish figures.
class Model final {
public:
    std::map<std::pair<int, qint64>, Doc> docs;
    State state;   // posted figures, zero entries removed

    static void add(State &s, const QString &k, double d)
    {
        // Rounding to four decimals keeps float sums comparable with the server's values; for
        // example, 0.1 + 0.2 is stored as 0.3.
        const double v = std::round((s[k] + d) * 10000.0) / 10000.0;
        // Entries that net to zero are removed, so a figure back at zero matches a server row of 0
        // or no row. serverState adds through this same function.
        if (std::abs(v) < 0.00005)
            s.erase(k);
        else
            s[k] = v;
    }

    Doc *find(Module m, qint64 no)
    {
        const auto it = docs.find({int(m), no});
        return it == docs.end() ? nullptr : &it->second;
    }

    // What a goods line moves: a stock count moves only its difference from the stock.
    static double movedQuantity(const Doc &d, const Line &l) { return d.module == StockCount ? l.moved : l.quantity; }

    // What auditing (direction +1) or unauditing (-1) doc would post; stock rows with their sign.
    State movements(const Doc &d, int direction) const
    {
        State s;
        // direction flips the stock sign: unauditing a receipt (sign +1) takes its quantity out
        // again.
        const int sign = stockSign(d.module) * direction;
        // A transfer-in posts to its receiving warehouse; every other module posts to warehouse.
        const qint64 w = d.module == TransferIn ? d.inWarehouse : d.warehouse;
        for (const Line &l : d.lines) {
            // Material lines move only material stock and skip the goods and money branches.
            if (sign != 0 && l.material) {
                add(s, key({"M", n(w), n(l.material)}), sign * l.quantity);
                continue;
            }
            if (sign != 0 && l.goods) {
                const double q = movedQuantity(d, l) * sign;
                const QString sku = key({n(w), n(l.goods), n(l.color), n(l.size)});
                add(s, key({"S", sku}), q);
                if (!l.date.isEmpty())
                    add(s, key({"D", sku, l.date}), q);
                // Stock counts post no location movement. For other modules, the location takes
                // the full line quantity; for example, a receipt of 4 at A-01-01 adds 4 to that L
                // key.
                if (!l.location.isEmpty() && d.module != StockCount)
                    add(s, key({"L", sku, l.location}), l.quantity * sign);
            }
            // Money lines post whatever the stock sign is. A customer deposit raises the account
            // by its amount, and any other module with money lines lowers it.
            if (l.account)
                add(s, key({"A", n(l.account)}), l.amount * direction * (d.module == CustomerDeposit ? 1 : -1));
        }
        // Customer figures use totals over all lines. Sales deliveries and retail post quantity Q
        // and amount A, retail also posts points P equal to its amount, and deposits post D.
        if (d.customer) {
            double quantity = 0, amount = 0;
            for (const Line &l : d.lines) {
                quantity += l.quantity;
                amount += l.amount;
            }
            if (d.module == SalesDelivery || d.module == Retail) {
                add(s, key({"C", n(d.customer), "Q"}), quantity * direction);
                add(s, key({"C", n(d.customer), "A"}), amount * direction);
            }
            if (d.module == Retail)
                add(s, key({"C", n(d.customer), "P"}), amount * direction);
            if (d.module == CustomerDeposit)
                add(s, key({"C", n(d.customer), "D"}), amount * direction);
        }
        return s;
    }

    static double amountOf(const Doc &d)
    {
        double sum = 0;
        for (const Line &l : d.lines)
            sum += l.amount;
        return sum;
    }

    // What is left to pay for an audited receipt: its amount less an audited return's.
    double goodsAmountOf(const Doc &receipt)
    {
        // A purchase return shares its receipt's number, so it is looked up by the receipt's
        // number under PurchaseReturn.
        const Doc *returned = find(PurchaseReturn, receipt.no);
        // A receipt of 30 with an audited return of 12 leaves 18 to pay; an unaudited receipt
        // leaves 0.
        return receipt.audited ? amountOf(receipt) - (returned && returned->audited ? amountOf(*returned) : 0.0) : 0.0;
    }

    // The refusal the engine gives for auditing (or unauditing) doc, or nothing.
    std::optional<QString> refusal(const Doc &d, bool audit)
    {
        // The checks run in a fixed order and the first match gives the expected hint. That order
        // has to agree with the server's for the hints to compare equal.
        if (audit && d.audited)
            return QStringLiteral("OrderHint_AlreadyAudited");
        if (!audit && !d.audited)
            return QStringLiteral("OrderHint_NotAudited");
        // Unauditing is refused while any audited child names this document as its parent, except
        // requisitions.
        if (!audit) {
            for (const auto &[k, other] : docs)
                if (other.audited && other.parentModule == d.module && other.parentNo == d.no && other.module != Requisition)
                    return QStringLiteral("OrderHint_HasAuditedSubOrder");
        }
        if (audit && d.parentModule) {
            const Doc *parent = find(d.parentModule, d.parentNo);
            if (parent && !parent->audited && d.parentModule != Module(12021))
                return QStringLiteral("OrderHint_ParentNotAudited");
            // The 0.005 tolerance absorbs rounding: paying 18.004 against 18 passes, while 18.01
            // is refused.
            if (parent && d.module == PurchasePayment && amountOf(d) > goodsAmountOf(*parent) + 0.005)
                return QStringLiteral("OrderHint_PaymentMoreThanAmount");
        }
        const int sign = stockSign(d.module) * (audit ? 1 : -1);
        const qint64 w = d.module == TransferIn ? d.inWarehouse : d.warehouse;
        if (audit && sign != 0) {
            for (const Line &l : d.lines) {
                if (l.code.isEmpty())
                    continue;
                // A line's unique code is refused if an unaudited document of the same module with
                // a lower number also carries it.
                for (const auto &[k, other] : docs)
                    if (other.module == d.module && other.no < d.no && !other.audited)
                        for (const Line &o : other.lines)
                            if (o.code == l.code)
                                return QStringLiteral("UniqueCodeUsedByAnotherOrder");
            }
            // a line that moves nothing (a count that found the stock as it was) needs no date
            for (const Line &l : d.lines)
                if (l.goods == 3 && l.date.isEmpty() && movedQuantity(d, l) != 0)
                    return QStringLiteral("GoodsWithoutProductionDate");
        }
        // When unauditing, each code or stock obstacle gives the single hint
        // OrderHint_UsedByAnotherOrder instead of the audit-side hints.
        const QString blocked = audit ? QString() : QStringLiteral("OrderHint_UsedByAnotherOrder");
        for (const Line &l : d.lines) {
            if (l.code.isEmpty() || sign == 0)
                continue;
            const auto it = state.find(key({"U", l.code}));
            // Bringing a code in needs it to be in no warehouse. Taking it out needs its U entry
            // to equal this document's warehouse w.
            if (sign > 0 && it != state.end())
                return audit ? QStringLiteral("UniqueCodeAlreadyInWarehouseSoCanNotTakeInto") : blocked;
            if (sign < 0 && (it == state.end() || qint64(it->second) != w))
                return audit ? QStringLiteral("UniqueCodeNotInWarehouseSoCanNotTakeOut") : blocked;
        }
        // Only decreases of stock keys (S, D, L, M) are checked, and none may end below zero
        // beyond 0.00005. For example, stock 3 with a delivery of 4 gives NoEnoughInventory.
        for (const auto &[k, delta] : movements(d, audit ? 1 : -1)) {
            if (delta >= 0 || !(k.startsWith(QLatin1String("S|")) || k.startsWith(QLatin1String("D|")) || k.startsWith(QLatin1String("L|"))
                                || k.startsWith(QLatin1String("M|"))))
                continue;
            const auto it = state.find(k);
            if ((it == state.end() ? 0.0 : it->second) + delta < -0.00005)
                return audit ? QStringLiteral("NoEnoughInventory") : blocked;
        }
        return std::nullopt;
    }

    void post(Doc &d, bool audit)
    {
        // Called only when refusal() gave nothing, so the model's stock is never driven negative.
        for (const auto &[k, delta] : movements(d, audit ? 1 : -1))
            add(state, k, delta);
        const int sign = stockSign(d.module) * (audit ? 1 : -1);
        const qint64 w = d.module == TransferIn ? d.inWarehouse : d.warehouse;
        for (const Line &l : d.lines) {
            if (l.code.isEmpty() || sign == 0)
                continue;
            // U entries record which warehouse holds a code: set on the way in, erased on the way
            // out.
            if (sign > 0)
                state[key({"U", l.code})] = double(w);
            else
                state.erase(key({"U", l.code}));
        }
        d.audited = audit;
        // Finish figures depend on which children are audited, so they are rebuilt after every
        // posting.
        refreshFlags();
    }

    // Finished quantities and flags of parents: plan lines from receipts, transfer and manufacture lines
    // from their completing documents.
    void refreshFlags()
    {
        // All F, FF and HF entries are erased first, so every call rebuilds them from docs alone.
        for (auto it = state.begin(); it != state.end();)
            it = (it->first.startsWith(QLatin1String("F|")) || it->first.startsWith(QLatin1String("FF|")) || it->first.startsWith(QLatin1String("HF|")))
                     ? state.erase(it)
                     : std::next(it);
        for (auto &[k, parent] : docs) {
            if (parent.module != PurchasePlan && parent.module != TransferOut && parent.module != ManufactureOrder)
                continue;
            std::vector<double> finished(parent.lines.size(), 0.0);
            for (const auto &[k2, child] : docs) {
                // Only audited children that name this parent count.
                if (!child.audited || child.parentModule != parent.module || child.parentNo != parent.no)
                    continue;
                if (parent.module == PurchasePlan) {
                    // Each receipt line adds its quantity to the first plan line with the same
                    // SKU, summed over all audited receipts of the plan.
                    for (const Line &l : child.lines)
                        for (size_t i = 0; i < parent.lines.size(); ++i)
                            if (parent.lines[i].goods == l.goods && parent.lines[i].color == l.color && parent.lines[i].size == l.size) {
                                finished[i] += l.quantity;
                                break;
                            }
                } else {
                    // Completing children copy the parent's lines in order, so quantities are
                    // taken by position. A later child in docs order overwrites an earlier one.
                    for (size_t i = 0; i < parent.lines.size(); ++i)
                        finished[i] = child.lines[i].quantity;
                }
            }
            bool all = true;
            for (size_t i = 0; i < parent.lines.size(); ++i) {
                // Only plans keep an F quantity. A plan line of 5 with audited receipts of 2 and 3
                // gets F = 5 and FF = 1.
                if (parent.module == PurchasePlan)
                    add(state, key({"F", n(parent.no), n(qint64(i + 1))}), finished[i]);
                const bool done = finished[i] >= parent.lines[i].quantity - 0.00005;
                all = all && done;
                // Transfers and manufacture orders flag a line only when something was finished on
                // it.
                if (done && (parent.module == PurchasePlan || finished[i] > 0))
                    state[key({"FF", n(parent.module), n(parent.no), n(qint64(i + 1))})] = 1;
            }
            // A document gets HF when it has lines and all are done, or when it has been
            // abandoned.
            if ((all && !parent.lines.empty()) || parent.abandoned)
                state[key({"HF", n(parent.module), n(parent.no)})] = 1;
        }
    }
};

// The server's posted state in the model's terms.
State serverState(appserver::store::AccountSetStore &store)
{
    // Reads the server's tables into the model's keys, adding through Model::add so that rounding
    // and zero removal match.
    State s;
    auto rows = [&](const QString &sql) { return store.select(sql).rows; };
    auto num = [](const core::Value &v) { return v.isNull() ? 0.0 : v.toDouble(); };
    for (const auto &r : rows(QStringLiteral("SELECT \"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\" FROM \"Inventory\"")))
        Model::add(s, key({"S", n(r[0].toInt64()), n(r[1].toInt64()), n(r[2].toInt64()), n(r[3].toInt64())}), num(r[4]));
    for (const auto &r : rows(QStringLiteral("SELECT \"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"ProductionDate\", \"Quantity\" FROM \"InventoryProductionDate\"")))
        Model::add(s, key({"D", n(r[0].toInt64()), n(r[1].toInt64()), n(r[2].toInt64()), n(r[3].toInt64()), r[4].toString().left(10)}), num(r[5]));
    for (const auto &r : rows(QStringLiteral("SELECT \"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"StorageLocationCode\", \"Quantity\" FROM \"InventoryStorageLocation\"")))
        Model::add(s, key({"L", n(r[0].toInt64()), n(r[1].toInt64()), n(r[2].toInt64()), n(r[3].toInt64()), r[4].toString()}), num(r[5]));
    for (const auto &r : rows(QStringLiteral("SELECT \"MaterialWarehouseNo\", \"MaterialNo\", \"Quantity\" FROM \"MaterialInventory\"")))
        Model::add(s, key({"M", n(r[0].toInt64()), n(r[1].toInt64())}), num(r[2]));
    // Only codes flagged as in a warehouse appear, valued by warehouse number like the model's U
    // entries.
    for (const auto &r : rows(QStringLiteral("SELECT \"UniqueCode\", \"WarehouseNo\" FROM \"GoodsUniqueCode\" WHERE \"InWarehouseFlag\" = 1")))
        s[key({"U", r[0].toString()})] = double(r[1].toInt64());
    // AccountBalance is read only when the table has columns; otherwise no A figures come from the
    // server.
    if (!store.tableColumns(QStringLiteral("AccountBalance")).isEmpty())
        for (const auto &r : rows(QStringLiteral("SELECT \"AccountNo\", \"Amount\" FROM \"AccountBalance\"")))
            Model::add(s, key({"A", n(r[0].toInt64())}), num(r[1]));
    for (const auto &r : rows(QStringLiteral("SELECT \"CustomerNo\", \"ConsumptionQuantity\", \"ConsumptionAmount\", \"ConsumptionPoints\", \"DepositAmount\" FROM \"Customer\""))) {
        // Columns 1 to 4 map in order to Q, A, P and D.
        int i = 1;
        for (const char *f : {"Q", "A", "P", "D"})
            Model::add(s, key({"C", n(r[0].toInt64()), QString::fromLatin1(f)}), num(r[size_t(i++)]));
    }
    // Plan lines give both F and FF. Transfer and manufacture lines give only their flag, and the
    // headers of all three give HF.
    for (const auto &r : rows(QStringLiteral("SELECT \"OrderNo\", \"SerialNo\", \"FinishQuantity\", \"DetailQuantityFinishFlag\" FROM \"PurchasePlanOrderDetail\""))) {
        Model::add(s, key({"F", n(r[0].toInt64()), n(r[1].toInt64())}), num(r[2]));
        if (num(r[3]) == 1)
            s[key({"FF", n(PurchasePlan), n(r[0].toInt64()), n(r[1].toInt64())})] = 1;
    }
    for (const auto &[module, table] : {std::pair{TransferOut, "AllocateOrderDetail"}, std::pair{ManufactureOrder, "GoodsManufactureOrderDetail"}})
        for (const auto &r : rows(QStringLiteral("SELECT \"OrderNo\", \"SerialNo\", \"DetailQuantityFinishFlag\" FROM \"%1\"").arg(QString::fromLatin1(table))))
            if (num(r[2]) == 1)
                s[key({"FF", n(module), n(r[0].toInt64()), n(r[1].toInt64())})] = 1;
    for (const auto &[module, table] : {std::pair{PurchasePlan, "PurchasePlanOrder"}, std::pair{TransferOut, "AllocateOutOrder"},
                                        std::pair{ManufactureOrder, "GoodsManufactureOrder"}})
        for (const auto &r : rows(QStringLiteral("SELECT \"OrderNo\", \"QuantityFinishFlag\" FROM \"%1\"").arg(QString::fromLatin1(table))))
            if (num(r[1]) == 1)
                s[key({"HF", n(module), n(r[0].toInt64())})] = 1;
    return s;
}

// Renders a state as key=value pairs in map order, so a failing comparison prints both states
// readably.
QString describe(const State &s)
{
    QStringList out;
    for (const auto &[k, v] : s)
        out << k + QLatin1Char('=') + QString::number(v);
    return out.join(QLatin1Char(' '));
}

// Fixture driving the model. Each step picks a random clerk and action, then compares serverState
// with model.state.
class PostingModel : public DocumentTest {
protected:
    quint32 seed = 0;
    QRandomGenerator random;
    Model model;
    // Numbers only increase, except for children that reuse their parent's number.
    qint64 nextNo = 1000;
    // Count of unique codes issued so far. It numbers new C- and X- codes and bounds the pick of
    // an earlier C- code.
    int codes = 0;
    std::vector<std::unique_ptr<Clerk>> clerks;
    std::map<QString, int> outcomes;   // what the steps did, printed at the end

    // All randomness goes through random, which is seeded from seed, so the same seed replays the
    // same choices.
    int pick(int bound) { return int(random.bounded(bound)); }
    template <typename T>
    const T &pickOf(const std::vector<T> &items) { return items[size_t(pick(int(items.size())))]; }
    Clerk &someClerk() { return *clerks[size_t(pick(int(clerks.size())))]; }

    Line goodsLine(bool outgoing, qint64 warehouse)
    {
        // Goods 3 has only colour 0 and size 0, and after run() sets its shelf life its moving
        // lines need a production date.
        static const std::vector<std::tuple<int, int, int>> skus = {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 2, 1}, {3, 0, 0}};
        const auto [g, c, s] = pickOf(skus);
        Line l{g, c, s};
        // Quantity 1 to 6 at a unit price of 2 to 6; for example, 4 × 3 gives an amount of 12.
        l.quantity = 1 + pick(6);
        l.amount = l.quantity * (2 + pick(5));
        // Nine times in ten goods 3 gets one of two dates. The tenth leaves it empty, which can
        // provoke GoodsWithoutProductionDate.
        if (g == 3 && pick(10) > 0)
            l.date = pick(2) ? QStringLiteral("2026-01-05") : QStringLiteral("2026-02-01");
        if (pick(3) == 0)
            l.location = pick(2) ? QStringLiteral("A-01-01") : QStringLiteral("A-01-02");
        // About one line in five of goods 1 or 2 becomes a unique-code line of quantity 1 and
        // amount 5 with no location.
        if (g != 3 && pick(5) == 0) {
            l.quantity = 1;
            l.amount = 5;
            l.location.clear();
            if (outgoing) {
                // a code in stock somewhere, or a made-up one
                std::vector<QString> inStock;
                for (const auto &[k, w] : model.state)
                    if (k.startsWith(QLatin1String("U|")) && qint64(w) == warehouse)
                        inStock.push_back(k.mid(2));
                // When the warehouse holds codes, outgoing lines take one of them three times in
                // four. Otherwise they take a new X- code that is in no warehouse.
                l.code = !inStock.empty() && pick(4) ? pickOf(inStock) : QStringLiteral("X-%1").arg(++codes);
            } else {
                // One time in four, incoming lines reuse an earlier C- code, which may still be in
                // stock; otherwise they issue a new one.
                l.code = pick(4) == 0 && codes > 0 ? QStringLiteral("C-%1").arg(1 + pick(codes)) : QStringLiteral("C-%1").arg(++codes);
            }
        }
        return l;
    }

    // Field values for one line, sending only the fields the module takes: no Amount for
    // transfers, counts or manufacture orders, and no date for plans or manufacture orders.
    Values lineValues(const Doc &d, const Line &l)
    {
        Values v;
        if (l.goods) {
            v = {{QStringLiteral("GoodsNo"), core::Value(qint64(l.goods))}, {QStringLiteral("ColorNo"), core::Value(qint64(l.color))},
                 {QStringLiteral("SizeNo"), core::Value(qint64(l.size))}, {QStringLiteral("Quantity"), core::Value(l.quantity)}};
            if (d.module != TransferOut && d.module != StockCount && d.module != ManufactureOrder)
                v.emplace_back(QStringLiteral("Amount"), core::Value(l.amount));
            if (!l.date.isEmpty() && d.module != ManufactureOrder && d.module != PurchasePlan)
                v.emplace_back(QStringLiteral("ProductionDate"), core::Value(l.date));
            if (!l.location.isEmpty())
                v.emplace_back(QStringLiteral("StorageLocationCodeQuantity"), core::Value(QStringLiteral("%1:%2").arg(l.location).arg(l.quantity)));
            if (!l.code.isEmpty())
                v.emplace_back(QStringLiteral("UniqueCode"), core::Value(l.code));
        } else if (l.material) {
            v = {{QStringLiteral("MaterialNo"), core::Value(qint64(l.material))}, {QStringLiteral("Quantity"), core::Value(l.quantity)}};
        } else if (l.account) {
            v = {{QStringLiteral("AccountNo"), core::Value(qint64(l.account))}, {QStringLiteral("Amount"), core::Value(l.amount)}};
        }
        return v;
    }

    // Material modules name their warehouse MaterialWarehouseNo. ParentOrderNo is sent only for
    // the listed modules; other children are linked by sharing the parent's number.
    Values headValues(const Doc &d)
    {
        Values v;
        if (d.warehouse)
            v.emplace_back(d.module == MaterialReceipt || d.module == Requisition ? QStringLiteral("MaterialWarehouseNo") : QStringLiteral("WarehouseNo"),
                           core::Value(d.warehouse));
        if (d.inWarehouse)
            v.emplace_back(QStringLiteral("InWarehouseNo"), core::Value(d.inWarehouse));
        if (d.customer)
            v.emplace_back(QStringLiteral("CustomerNo"), core::Value(d.customer));
        if (d.module == PurchaseReceipt || d.module == PurchasePlan || d.module == MaterialReceipt)
            v.emplace_back(QStringLiteral("SupplierNo"), core::Value(qint64(1)));
        if (d.parentNo && (d.module == PurchaseReceipt || d.module == TransferIn || d.module == ProductionReceipt || d.module == Requisition))
            v.emplace_back(QStringLiteral("ParentOrderNo"), core::Value(d.parentNo));
        return v;
    }

    // Pointers into model.docs stay valid until that document is erased from the map.
    std::vector<const Doc *> docsOf(std::initializer_list<Module> modules, std::optional<bool> audited = std::nullopt)
    {
        std::vector<const Doc *> out;
        for (const auto &[k, d] : model.docs)
            if (std::find(modules.begin(), modules.end(), d.module) != modules.end() && (!audited || d.audited == *audited))
                out.push_back(&d);
        return out;
    }

    // A new document of a random kind (some written against an existing parent).
    void saveSomething(Clerk &clerk)
    {
        Doc d;
        d.no = ++nextNo;
        // Warehouse 1 or 2; a transfer goes to the other one, 3 − w.
        const qint64 w = 1 + pick(2);
        // Fourteen equally likely cases: receipts have weight 2 and child documents weight 3.
        switch (pick(14)) {
        case 0: d.module = PurchasePlan; break;
        case 1: case 2: {
            d.module = PurchaseReceipt;
            d.warehouse = w;
            const auto plans = docsOf({PurchasePlan});
            if (!plans.empty() && pick(2)) {
                const Doc *plan = pickOf(plans);
                d.parentModule = PurchasePlan;
                d.parentNo = plan->no;
                for (const Line &l : plan->lines) {
                    Line copy = l;
                    // Each receipt line from a plan gets 1 to quantity + 2, so it may fall short
                    // of, meet, or exceed the plan.
                    copy.quantity = 1 + pick(int(l.quantity) + 2);
                    copy.amount = copy.quantity * 3;
                    // Goods 3 always gets a date here, so the copied line can be audited.
                    if (copy.goods == 3)
                        copy.date = QStringLiteral("2026-01-05");
                    d.lines.push_back(copy);
                }
            }
            break;
        }
        case 3: d.module = SalesDelivery; d.warehouse = w; d.customer = 1 + pick(3); break;
        case 4: d.module = Retail; d.warehouse = w; d.customer = 1 + pick(3); break;
        case 5: d.module = TransferOut; d.warehouse = w; d.inWarehouse = 3 - w; break;
        case 6: d.module = StockCount; d.warehouse = w; break;
        // A deposit has one money line on account 1 to 3 with an amount from 10 to 59.
        case 7: d.module = CustomerDeposit; d.customer = 1 + pick(3); d.lines.push_back(Line{0, 0, 0, 0, 1 + pick(3), 0, double(10 + pick(50))}); break;
        case 8: d.module = MaterialReceipt; d.warehouse = 1; break;
        case 9: d.module = Requisition; d.warehouse = 1; break;
        case 10: d.module = ManufactureOrder; break;
        case 11: case 12: case 13: {
            // a document that shares its parent's number: return, payment, completing transfer or production
            const auto parents = docsOf({PurchaseReceipt, SalesDelivery, TransferOut, ManufactureOrder});
            if (parents.empty())
                return;
            const Doc &parent = *pickOf(parents);
            // The child kind follows the parent. Receipts get a return or payment, deliveries a
            // return, transfers a transfer-in, and manufacture orders a production receipt.
            const Module kind = parent.module == PurchaseReceipt ? (pick(2) ? PurchaseReturn : PurchasePayment)
                              : parent.module == SalesDelivery ? SalesReturn
                              : parent.module == TransferOut   ? TransferIn
                                                               : ProductionReceipt;
            // Since the child takes its parent's number, there can be only one child of each kind
            // per parent.
            if (model.find(kind, parent.no))
                return;
            d.no = parent.no;
            // Gives back the number drawn above, as the child uses its parent's.
            --nextNo;
            d.parentModule = parent.module;
            d.parentNo = parent.no;
            d.warehouse = parent.warehouse;
            if (kind == PurchasePayment) {
                d.module = PurchasePayment;
                d.lines.push_back(Line{0, 0, 0, 0, 1 + pick(3), 0, double(5 + pick(20))});
            } else if (kind == PurchaseReturn) {
                d.module = PurchaseReturn;
                // Returns copy the parent's lines without unique codes, so auditing one undoes
                // exactly those movements.
                for (const Line &l : parent.lines)
                    if (l.code.isEmpty())
                        d.lines.push_back(l);
            } else if (parent.module == SalesDelivery) {
                d.module = SalesReturn;
                d.customer = parent.customer;
                for (const Line &l : parent.lines)
                    if (l.code.isEmpty()) {
                        Line copy = l;
                        copy.location.clear();
                        d.lines.push_back(copy);
                    }
            } else {
                d.module = parent.module == TransferOut ? TransferIn : ProductionReceipt;
                d.warehouse = parent.module == TransferOut ? parent.warehouse : w;
                d.inWarehouse = parent.module == TransferOut ? parent.inWarehouse : 0;
                // Completing lines take 1 to the parent's quantity, which need not finish the
                // parent.
                for (const Line &l : parent.lines) {
                    Line copy = l;
                    copy.quantity = 1 + pick(int(l.quantity));
                    copy.location.clear();
                    d.lines.push_back(copy);
                }
                // Saved with its header only, and a refused save leaves the model as it was. The
                // finished quantities then go in per line, numbered from 1.
                if (clerk.save(d.module, d.no, headValues(d), {}) != 0)
                    return;
                std::map<int, Values> finish;
                for (size_t i = 0; i < d.lines.size(); ++i)
                    finish[int(i + 1)] = {{QStringLiteral("FinishQuantity"), core::Value(d.lines[i].quantity)}};
                ASSERT_EQ(clerk.editLines(d.module, d.no, finish), 0);
                if (d.module == ProductionReceipt)
                    d.warehouse = w;
                model.docs[{int(d.module), d.no}] = d;
                return;
            }
            break;
        }
        }
        // Documents not filled from a parent get 1 or 2 random lines (one for transfers and
        // manufacture orders). A draw repeating a SKU or code is dropped, so the second draw may
        // add nothing.
        if (d.lines.empty()) {
            const int count = d.module == TransferOut || d.module == ManufactureOrder ? 1 : 1 + pick(2);
            for (int i = 0; i < count; ++i) {
                if (d.module == MaterialReceipt || d.module == Requisition) {
                    Line l;
                    l.material = 1 + pick(2);
                    l.quantity = 1 + pick(8);
                    d.lines.push_back(l);
                } else {
                    // Outgoing modules draw codes from stock in the document's own warehouse.
                    Line l = goodsLine(stockSign(d.module) < 0, d.warehouse);
                    if (d.module == ManufactureOrder || d.module == PurchasePlan) {
                        l.code.clear();
                        l.location.clear();
                        l.date.clear();
                    }
                    if (d.module == TransferOut || d.module == StockCount)
                        l.code.clear();
                    if (d.module == TransferOut)
                        l.location.clear();
                    // one line per SKU and per unique code
                    const bool repeated = std::any_of(d.lines.begin(), d.lines.end(), [&](const Line &o) {
                        return (o.goods == l.goods && o.color == l.color && o.size == l.size) || (!l.code.isEmpty() && o.code == l.code);
                    });
                    if (!repeated)
                        d.lines.push_back(l);
                }
            }
        }
        ASSERT_EQ(clerk.save(d.module, d.no, headValues(d), [&] {
            std::vector<Values> lines;
            for (const Line &l : d.lines)
                lines.push_back(lineValues(d, l));
            return lines;
        }()), 0);
        if (d.module == StockCount) {
            // For a stock count, the server computes each line's difference from stock. It is read
            // back into moved because that is what auditing the count will post.
            ASSERT_EQ(clerk.call(QStringLiteral("UpdateProfitLossQuantity"), {rpc::WireValue::int32(StockCount), rpc::WireValue::string(n(d.no)),
                                                                             rpc::WireValue::boolean(false)}).result.toInt32(), 0);
            // Rows come in SerialNo order so they pair with d.lines by position.
            const auto rows = accountSet->select(QStringLiteral("SELECT \"ProfitLossQuantity\" FROM \"CheckInventoryOrderDetail\" WHERE \"OrderNo\" = %1 ORDER BY \"SerialNo\"").arg(d.no));
            for (size_t i = 0; i < d.lines.size(); ++i)
                d.lines[i].moved = rows.rows.at(i)[0].toDouble();
        }
        model.docs[{int(d.module), d.no}] = d;
    }

    void auditSomething(Clerk &clerk, bool audit)
    {
        std::vector<Doc *> candidates;
        for (auto &[k, d] : model.docs)
            if (d.module != PurchasePlan || true)
                candidates.push_back(&d);
        if (candidates.empty())
            return;
        // mostly the right way round; sometimes the wrong way, which must be refused
        Doc *d = nullptr;
        // Up to six draws. A draw is taken when it suits this action, or one time in eight
        // regardless, so wrong-way requests also get tried.
        for (int tries = 0; tries < 6 && !d; ++tries) {
            Doc *c = candidates[size_t(pick(int(candidates.size())))];
            if (c->audited != audit || pick(8) == 0)
                d = c;
        }
        if (!d)
            return;
        // The prediction is made from the model's state before the call.
        const std::optional<QString> expected = model.refusal(*d, audit);
        // Snapshot used to show that a refusal changed no posted figure.
        const State before = serverState(*accountSet);
        const AuditAnswer answer = clerk.audit(d->module, d->no, audit);
        const QString what = QStringLiteral("%1 %2 of module %3").arg(audit ? "audit" : "unaudit").arg(d->no).arg(int(d->module));
        // Tallies each expected outcome for the summary printed at the end of run().
        ++outcomes[(audit ? QStringLiteral("audit ") : QStringLiteral("unaudit ")) + expected.value_or(QStringLiteral("done"))];
        if (expected) {
            ASSERT_EQ(answer.hint, hintNo(*expected)) << what.toStdString() << " expected " << expected->toStdString();
            ASSERT_EQ(serverState(*accountSet), before) << "a refusal changed the data: " << what.toStdString();
        } else {
            ASSERT_EQ(answer.hint, 0) << what.toStdString() << " refused where the model expected it to pass: "
                                      << answer.keyFieldValue.toStdString();
            // Only accepted requests change the model.
            model.post(*d, audit);
        }
    }

    void removeSomething(Clerk &clerk)
    {
        std::vector<Doc *> candidates;
        // Only unaudited documents outside transfer and manufacture chains are candidates.
        for (auto &[k, d] : model.docs)
            if (!d.audited && d.module != TransferOut && d.module != ManufactureOrder && d.module != TransferIn && d.module != ProductionReceipt)
                candidates.push_back(&d);
        if (candidates.empty())
            return;
        Doc *d = candidates[size_t(pick(int(candidates.size())))];
        // A refused removal leaves the model unchanged.
        if (clerk.remove(d->module, d->no) == 0)
            model.docs.erase({int(d->module), d->no});
    }

    void abandonSomething(Clerk &clerk)
    {
        // Passes over each audited plan with probability one half and toggles the abandon flag of
        // the first one not passed over, so at most one plan changes per call.
        for (auto &[k, d] : model.docs) {
            if (d.module != PurchasePlan || !d.audited || pick(2))
                continue;
            const bool abandon = !d.abandoned;
            ASSERT_EQ(clerk.call(QStringLiteral("UpdateQuantityAbandonFinishFlag"), {rpc::WireValue::int32(PurchasePlan), rpc::WireValue::int64(d.no),
                                                                                    rpc::WireValue::boolean(abandon)}).result.toInt32(), 0);
            d.abandoned = abandon;
            model.refreshFlags();
            return;
        }
    }

    void run(int steps)
    {
        // goods 3 keeps a shelf life: its lines need a production date
        accountSet->execute(QStringLiteral("UPDATE \"Goods\" SET \"ShelfLifeEnabled\" = 1, \"ShelfLifeDays\" = 365 WHERE \"GoodsNo\" = 3"));
        // The fixture's own clerk becomes the first of two sessions and is handed back at the end.
        clerks.push_back(std::move(clerk));
        clerks.push_back(std::make_unique<Clerk>(*server, AccountSetName));
        const QByteArray replay = qgetenv("YC_POSTING_SEED");
        // A seed in YC_POSTING_SEED replays that run; otherwise a fresh seed is drawn and printed.
        seed = replay.isEmpty() ? QRandomGenerator::global()->generate() : replay.toUInt();
        random.seed(seed);
        std::cout << "posting model seed " << seed << " (replay with YC_POSTING_SEED=" << seed << ")" << std::endl;
        for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
            Clerk &clerk = someClerk();
            // Weights out of 10: save 4, audit 3, unaudit 2, and remove or abandon sharing 1.
            const int action = pick(10);
            if (action < 4)
                saveSomething(clerk);
            else if (action < 7)
                auditSomething(clerk, true);
            else if (action < 9)
                auditSomething(clerk, false);
            else if (pick(2))
                removeSomething(clerk);
            else
                abandonSomething(clerk);
            // A failed ASSERT in a helper returns only from that helper, so fatal failures are
            // checked here to stop the loop.
            if (HasFatalFailure())
                break;
            // Rebuilds the flags even after steps that post nothing, so every comparison sees
            // flags built from the current documents.
            model.refreshFlags();
            // Comparing the rendered strings makes a mismatch print both whole states.
            ASSERT_EQ(describe(serverState(*accountSet)), describe(model.state)) << "after step " << step << ", seed " << seed;
        }
        for (const auto &[what, count] : outcomes)
            std::cout << "  " << what.toStdString() << ": " << count << std::endl;
        if (HasFailure())
            std::cout << "failed with seed " << seed << std::endl;
        // Hands the borrowed clerk back to the fixture and drops it from the list.
        clerk = std::move(clerks.front());
        clerks.erase(clerks.begin());
    }
};

TEST_P(PostingModel, RandomDocumentsMatchTheModel)
{
    // SQLite runs 500 steps and any other backend 200.
    run(GetParam() == Backend::Sqlite ? 500 : 200);
}

YC_INSTANTIATE_BACKENDS(PostingModel);

} // namespace
