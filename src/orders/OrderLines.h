#pragma once
// The rules of an order's lines, apart from any widget: adding lines by SKU, unique code or item code,
// filling a new goods line (references, price, discount, tax, quantity), the promotion and return prices,
// and the handlers that keep a line consistent when one of its fields changes. Refusals are shown as
// information and leave the lines as they were.
#include "core/Currency.h"
#include "orders/LineAmounts.h"
#include "orders/OrderLineContext.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

namespace orders {

// How the lines' items are entered, from the module's item type.
enum class LineItemKind {
    None,          // the module has no entry line
    Goods,         // SKU or unique code
    Material,      // material types: by the item module's code
    Process,       // manufacture processes
    Employee,      // manufacture duration by employee
    Account,       // payment lines: the amount is the entry "quantity"
};

enum class DetailCodeType { SKU, UniqueCode };

// A goods' promotion as the goods cache holds it.
struct GoodsPromotion {
    bool flag = false;
    int typeNo = 0;                         // 10 = discount, 20 = special price
    core::Currency discountRate;
    core::Currency price;
    QString beginDate;                      // YYYYMMDD
    QString endDate;
    core::Currency startQuantity;
};
inline constexpr int PromotionTypeDiscount = 10;
inline constexpr int PromotionTypeSpecialPrice = 20;

// Whether the promotion applies on `today` to a line of `quantity` (begin and end day included).
bool PromotionApplies(const GoodsPromotion &promotion, const QDate &today, core::Currency quantity);
// The current record's value of a column as text or money; "" or 0 when the data set lacks the column.
QString ColumnText(const core::DataSet &dataSet, const QString &column);
core::Currency ColumnCurrency(const core::DataSet &dataSet, const QString &column);
// The text in the square brackets every message of the lines uses: "【" + text + "】".
QString Bracketed(const QString &text);
// "true", "1", "yes" or "是", any case.
bool IsTrueText(const QString &text);

class OrderLines final {
public:
    explicit OrderLines(const OrderLineContext &context);
    ~OrderLines();

    const OrderLineContext &context() const { return m_context; }
    LineItemKind itemKind() const { return m_itemKind; }
    // The item's key column in the lines, and the code the entry line looks items up by.
    const QString &DetailInputKeyField() const { return m_detailInputKeyField; }
    const QString &DetailInputCodeField() const { return m_detailInputCodeField; }
    // The column the entry quantity goes into (the quantity, or the payment amount for account lines).
    QString EntryQuantityField() const;
    // The lines' item key columns joined with "," ("GoodsNo,ColorNo,SizeNo", "MaterialNo", ...).
    QString ItemKeyFields() const;

    // "叠加相同的SKU": an entry of an item already in the lines adds to that line's quantity.
    bool superposeSameItem = true;

    // ---- adding lines: each returns the number of lines added or changed (0 = nothing, with a message
    // when something was refused)
    int AddSKU(const QString &sku, core::Currency quantity);
    int AddUniqueCode(const QString &uniqueCode);
    int AddItemByCode(const QString &code, core::Currency quantity);
    int AddItemByKey(const QString &key, core::Currency quantity);
    // Rows of SKU records with a Quantity column (the colour/size matrix's result); shelf-life goods ask for
    // their production date through `askProductionDate` (false = skip that SKU).
    int AddSKURows(const core::DataSet &skuRows,
                   const std::function<bool(const QString &sku, int shelfLifeDays, QDateTime &productionDate)> &askProductionDate = {});

    // ---- prices of a line (the current one)
    core::Currency PriceOfNewLine();
    void ApplyPromotionOrReturnPrice();
    void ApplyDiscount();
    // The head's customer changed: the discount again for every goods line.
    void HeadCustomerChanged();

    // ---- field handlers, attached to the lines' fields once the lines are open
    void AttachFieldHandlers();
    // One field of the current line changed (what the attached handlers call).
    void LineFieldChanged(const QString &fieldName);

    // Whether the last entry was refused with a message (not merely unknown).
    bool LastEntryRefused() const { return m_refused; }

    // The single-item rule: "" when `key` may join the lines, else the message.
    QString CheckSingleItem(const QString &key) const;

    LineArithmetic &arithmetic();

    // Fills the current (new) line from a SKU or unique-code record: keys and the columns shown through
    // them, price, discount, quantity (1 for a coded piece), the price-includes-tax flag and the tax rate.
    void FillGoodsLine(const core::DataSet &record, core::Currency quantity);
    // The current line's item key values joined with ",".
    QString ItemKeyValue() const;

private:
    int Refuse(const QString &message);
    void SetLinePrice();
    void SetFullPricePercentage();
    void AddToQuantity(const QString &quantityField, core::Currency quantity);
    bool IsSalesSide() const;
    bool HeadHasCustomer() const;
    core::Currency CatalogueValue(const QString &column) const;
    GoodsPromotion PromotionOfLine() const;
    bool LinePromotionApplies(int typeNo, GoodsPromotion &promotion) const;
    core::Currency PromotionOrReturnPrice(core::Currency price) const;
    void QuantityChanged();
    void InvoiceCodeChanged();
    void DateChanged(const QString &fieldName);
    // Posts the current line and remembers its price as accepted.
    void PostLine();
    void RememberPrice();
    // A price below zero: told, and the line's last accepted price put back. True when refused.
    bool RefusedNegativePrice();

    struct Impl;
    OrderLineContext m_context;
    LineItemKind m_itemKind = LineItemKind::None;
    QString m_detailInputKeyField;
    QString m_detailInputCodeField;
    bool m_refused = false;
    std::unique_ptr<Impl> d;
};

} // namespace orders
