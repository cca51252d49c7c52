#pragma once
// The money arithmetic of an order line: amount, pre-tax amount and tax from quantity, price, price
// percentage and tax rate, exact on the four-decimal values and rounded to cents with ties to even; the
// discount / price-percentage pair; boxes. LineArithmetic applies it to the current line of a data set and
// keeps the line consistent whichever of its fields changed.
#include "core/Currency.h"

#include <QList>
#include <QString>
#include <optional>

namespace core {
class DataSet;
}
namespace metadata {
struct TModuleClass;
}

namespace orders {

struct LineAmountInput {
    core::Currency quantity;
    core::Currency price;
    core::Currency pricePercentage = core::Currency::fromInteger(100);
    bool splitsTax = false;          // the lines carry pre-tax amount, tax rate and the price-includes-tax flag
    bool priceIncludesTax = false;
    core::Currency taxRate;          // percent
};

struct LineAmountResult {
    core::Currency amount;
    core::Currency preTaxAmount;     // zero unless the input splits tax
    core::Currency taxAmount;
};

LineAmountResult ComputeLineAmounts(const LineAmountInput &input);

// 100 - the discount rate, and the other way round (both are percentages).
core::Currency ComplementPercentage(core::Currency percentage);
// A price percentage must lie in (0, 100].
bool IsValidPricePercentage(core::Currency pricePercentage);
// Whole boxes: the whole quantity divided by the whole content per box; 0 when the content is 0.
qint64 BoxQuantity(core::Currency quantity, core::Currency quantityInBox);
// The product of the factors with four decimals (halves away from zero); 1 for no factor.
core::Currency MultiplyQuantities(const QList<core::Currency> &factors);
// Box quantity times content per box, four decimals.
core::Currency QuantityOfBoxes(core::Currency boxQuantity, core::Currency quantityInBox);
// A decimal typed by a user ("12", "3.5"); nothing when it is not a number.
std::optional<core::Currency> ParseQuantity(const QString &text);

// The columns of the lines that play an amount role, as the module names them; a column the lines do not
// have is left empty.
struct LineAmountColumns {
    QString quantity;
    QString price;
    QString discountRate;
    QString pricePercentage;         // fixed name "PricePercentage"
    QString priceIncludeTax;
    QString preTaxAmount;
    QString taxRate;
    QString taxAmount;
    QString amount;
    QString boxQuantity;
    QString quantityInBox;

    static LineAmountColumns of(const metadata::TModuleClass &module, const core::DataSet &lines);
    bool computesAmounts() const { return !price.isEmpty() && !amount.isEmpty(); }
    bool splitsTax() const { return !preTaxAmount.isEmpty() && !taxRate.isEmpty() && !priceIncludeTax.isEmpty(); }
    bool hasBoxes() const { return !boxQuantity.isEmpty() && !quantityInBox.isEmpty(); }
};

// The arithmetic on the current line of `lines` (which must be in edit or insert state for the setters).
// Derived values are written silently, so the lines' own change handlers do not run again.
class LineArithmetic final {
public:
    LineArithmetic(const metadata::TModuleClass &module, core::DataSet &lines);

    const LineAmountColumns &columns() const { return m_columns; }
    // The lines were opened again (their columns may be new): the roles are looked up again.
    void ResolveColumns();

    // Amounts of the current line from its quantity, price, price percentage and tax.
    void RecomputeAmounts();
    // Every line, leaving the current one current; lines are posted.
    void RecomputeAllLines();
    // The discount rate changed: price percentage := 100 - discount, then the amounts.
    void DiscountRateChanged();
    // The price percentage changed: outside (0, 100] it becomes 100; discount := 100 - percentage; amounts.
    void PricePercentageChanged();
    // Quantity changed: boxes follow the quantity, then the amounts.
    void QuantityChanged();
    // Box quantity or content per box changed: quantity := boxes x content when the content is above 0.
    void BoxesChanged();
    // The field names one of the line's amount columns (price, tax rate, price-includes-tax...).
    bool IsAmountColumn(const QString &fieldName) const;
    // Dispatch by field name to the handlers above; false when the field plays no role here.
    bool FieldChanged(const QString &fieldName);

private:
    core::Currency currencyOf(const QString &column) const;
    void setCurrency(const QString &column, core::Currency value);

    const metadata::TModuleClass &m_module;
    core::DataSet &m_lines;
    LineAmountColumns m_columns;
};

} // namespace orders
