/*
 * Computes order-line money values in 128-bit integers on the currency's raw scaled values, so a
 * product of three four-decimal values is carried exactly up to one final rounding to cents.
 * ComputeLineAmounts is pure. LineArithmetic resolves which line columns play each role, reads the
 * current line through them and writes the results back silently. Its field-change handlers first
 * keep the discount/percentage and box/quantity pairs consistent and then recompute the amounts,
 * and FieldChanged routes a changed column name to the right handler.
 */
#include "orders/LineAmounts.h"

#include "core/DataSet.h"
#include "metadata/uModuleClass.h"
#include "sql/FieldValues.h"

namespace orders {

namespace Internal {

using Wide = __int128;

// Raw units per cent: 100 when Scale is 10000.
constexpr qint64 CentStep = core::Currency::Scale / 100;
constexpr Wide Hundred = Wide(100) * core::Currency::Scale;   // 100 as a four-decimal raw value

// numerator / denominator as whole cents, exact, ties to the even cent; the denominator must be positive.
core::Currency CentsOfRatio(Wide numerator, Wide denominator)
{
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    Wide quotient = magnitude / denominator;
    // Ties are detected exactly by doubling the remainder. For 7/2 the quotient is 3 and the
    // doubled remainder 2 equals the denominator; 3 is odd, so the result is 4. For 5/2 it stays
    // 2. Rounding works on the magnitude and the sign is put back afterwards, so -7/2 gives -4.
    const Wide twiceRemainder = 2 * (magnitude % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    const qint64 cents = qint64(negative ? -quotient : quotient);
    return core::Currency::fromScaled(cents * CentStep);
}

} // namespace Internal

LineAmountResult ComputeLineAmounts(const LineAmountInput &input)
{
    using Internal::Wide;
    constexpr Wide scale = core::Currency::Scale;
    // P x Q x PP / 100 in cents: the raw product carries scale^3, cents need scale^3 / 100 / 100 ... which is
    // raw product / scale^3 (the two hundreds cancel).
    const Wide product = Wide(input.price.scaled()) * input.quantity.scaled() * input.pricePercentage.scaled();
    // Price 2.5, quantity 3 and percentage 100 are raw 25000, 30000 and 1000000; their product
    // 7.5e14 over 1e12 is 750 cents, i.e. 7.50.
    const core::Currency gross = Internal::CentsOfRatio(product, scale * scale * scale);

    LineAmountResult result;
    if (!input.splitsTax) {
        result.amount = gross;
        return result;
    }
    const Wide rate = input.taxRate.scaled();
    if (input.priceIncludesTax) {
        result.amount = gross;
        // Amount / (1 + r/100) = Amount x 100 / (100 + r); a rate of -100 or below cannot be divided out.
        const Wide divisor = Internal::Hundred + rate;
        // Gross 1.13 (raw 11300) at rate 13 (raw 130000) gives a divisor of 1130000, and 11300 x
        // 1000000 over 1130000 x 100 is 100 cents. The tax is then 1.13 - 1.00 = 0.13, so pre-tax
        // amount plus tax equals the amount.
        result.preTaxAmount = divisor > 0 ? Internal::CentsOfRatio(Wide(gross.scaled()) * Internal::Hundred, divisor * Internal::CentStep)
                                          : gross;
        result.taxAmount = (result.amount - result.preTaxAmount).roundedToCents();
    } else {
        result.preTaxAmount = gross;
        // Gross 1.00 (raw 10000) at 13% gives 10000 x 130000 over 1000000 x 100 = 13 cents, and
        // the amount 1.13 is their sum.
        result.taxAmount = Internal::CentsOfRatio(Wide(gross.scaled()) * rate, Internal::Hundred * Internal::CentStep);
        result.amount = (result.preTaxAmount + result.taxAmount).roundedToCents();
    }
    return result;
}

core::Currency ComplementPercentage(core::Currency percentage)
{
    return core::Currency::fromInteger(100) - percentage;
}

bool IsValidPricePercentage(core::Currency pricePercentage)
{
    return pricePercentage > core::Currency() && pricePercentage <= core::Currency::fromInteger(100);
}

qint64 BoxQuantity(core::Currency quantity, core::Currency quantityInBox)
{
    const qint64 content = quantityInBox.scaled() / core::Currency::Scale;
    // Both values are cut to whole units before dividing, and the integer division truncates: 25.5
    // pieces at 12 per box give 2 boxes, and a content below 1 counts as 0 and gives 0 boxes.
    return content == 0 ? 0 : (quantity.scaled() / core::Currency::Scale) / content;
}

core::Currency MultiplyQuantities(const QList<core::Currency> &factors)
{
    using Internal::Wide;
    Wide product = core::Currency::Scale;   // 1
    for (const core::Currency &factor : factors) {
        // Each step rescales the raw product back to four decimals, rounding halves away from
        // zero, so intermediate results keep a Currency's precision; 2.5 boxes of 12 give 30.
        const Wide raw = product * factor.scaled();
        const Wide magnitude = raw < 0 ? -raw : raw;
        const Wide rounded = (magnitude + core::Currency::Scale / 2) / core::Currency::Scale;
        product = raw < 0 ? -rounded : rounded;
    }
    return core::Currency::fromScaled(qint64(product));
}

core::Currency QuantityOfBoxes(core::Currency boxQuantity, core::Currency quantityInBox)
{
    return MultiplyQuantities({boxQuantity, quantityInBox});
}

std::optional<core::Currency> ParseQuantity(const QString &text)
{
    return core::Currency::parse(text.trimmed());
}

LineAmountColumns LineAmountColumns::of(const metadata::TModuleClass &module, const core::DataSet &lines)
{
    // A role counts only when the module names a column and the lines have it, so every later
    // isEmpty() check covers both conditions.
    const auto present = [&lines](const QString &name) { return !name.isEmpty() && lines.findField(name) ? name : QString(); };
    LineAmountColumns c;
    c.quantity = present(module.QuantityField);
    c.price = present(module.PriceField);
    c.discountRate = present(module.DiscountRateField);
    c.pricePercentage = present(QStringLiteral("PricePercentage"));
    c.priceIncludeTax = present(module.PriceIncludeTaxField);
    c.preTaxAmount = present(module.PreTaxAmountField);
    c.taxRate = present(module.TaxRateField);
    c.taxAmount = present(module.TaxAmountField);
    c.amount = present(module.AmountField);
    c.boxQuantity = present(module.BoxQuantityField);
    c.quantityInBox = present(module.QuantityInBoxField);
    return c;
}

LineArithmetic::LineArithmetic(const metadata::TModuleClass &module, core::DataSet &lines)
    : m_module(module), m_lines(lines), m_columns(LineAmountColumns::of(module, lines))
{
}

void LineArithmetic::ResolveColumns() { m_columns = LineAmountColumns::of(m_module, m_lines); }

core::Currency LineArithmetic::currencyOf(const QString &column) const
{
    return column.isEmpty() ? core::Currency() : m_lines.fieldByName(column).asCurrency();
}

void LineArithmetic::setCurrency(const QString &column, core::Currency value)
{
    if (!column.isEmpty())
        sql::SetFieldCurrencySilently(m_lines.fieldByName(column), value);
}

void LineArithmetic::RecomputeAmounts()
{
    // Without a price and an amount column there is nothing to compute, and an empty data set has
    // no current line to write.
    if (!m_columns.computesAmounts() || m_lines.isEmpty())
        return;
    LineAmountInput input;
    input.quantity = currencyOf(m_columns.quantity);
    input.price = currencyOf(m_columns.price);
    // A line nobody discounted yet (empty percentage) is at full price.
    if (!m_columns.pricePercentage.isEmpty() && !m_lines.fieldByName(m_columns.pricePercentage).isNull())
        input.pricePercentage = currencyOf(m_columns.pricePercentage);
    input.splitsTax = m_columns.splitsTax();
    if (input.splitsTax) {
        // Read only when splitsTax() holds, which guarantees that the flag and rate columns exist.
        input.priceIncludesTax = m_lines.fieldByName(m_columns.priceIncludeTax).asBoolean();
        input.taxRate = currencyOf(m_columns.taxRate);
    }
    const LineAmountResult result = ComputeLineAmounts(input);
    setCurrency(m_columns.amount, result.amount);
    if (input.splitsTax) {
        setCurrency(m_columns.preTaxAmount, result.preTaxAmount);
        setCurrency(m_columns.taxAmount, result.taxAmount);
    }
}

void LineArithmetic::RecomputeAllLines()
{
    if (!m_columns.computesAmounts() || m_lines.isEmpty())
        return;
    // The loop moves the cursor, so the current record is bookmarked and restored; controls are
    // off meanwhile so that bound widgets do not follow every line.
    const core::Bookmark current = m_lines.bookmark();
    m_lines.disableControls();
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        RecomputeAmounts();
        // A line left in edit or insert state by the recompute is posted before the cursor moves
        // on.
        if (m_lines.state() != core::DataSetState::Browse)
            m_lines.post();
    }
    m_lines.gotoBookmark(current);
    m_lines.enableControls();
}

void LineArithmetic::DiscountRateChanged()
{
    if (!m_columns.discountRate.isEmpty() && !m_columns.pricePercentage.isEmpty())
        setCurrency(m_columns.pricePercentage, ComplementPercentage(currencyOf(m_columns.discountRate)));
    RecomputeAmounts();
}

void LineArithmetic::PricePercentageChanged()
{
    if (!m_columns.pricePercentage.isEmpty()) {
        core::Currency percentage = currencyOf(m_columns.pricePercentage);
        if (!IsValidPricePercentage(percentage)) {
            // 0, negative values and anything over 100 are reset to 100 and written back, which
            // also makes the discount 0 below.
            percentage = core::Currency::fromInteger(100);
            setCurrency(m_columns.pricePercentage, percentage);
        }
        if (!m_columns.discountRate.isEmpty())
            setCurrency(m_columns.discountRate, ComplementPercentage(percentage));
    }
    RecomputeAmounts();
}

void LineArithmetic::QuantityChanged()
{
    RecomputeAmounts();
    if (!m_columns.hasBoxes())
        return;
    const qint64 boxes = BoxQuantity(currencyOf(m_columns.quantity), currencyOf(m_columns.quantityInBox));
    setCurrency(m_columns.boxQuantity, core::Currency::fromInteger(boxes));
}

void LineArithmetic::BoxesChanged()
{
    if (!m_columns.hasBoxes())
        return;
    const core::Currency content = currencyOf(m_columns.quantityInBox);
    // A content of 0 or less leaves the quantity as it is instead of setting it to 0.
    if (content > core::Currency() && !m_columns.quantity.isEmpty()) {
        setCurrency(m_columns.quantity, QuantityOfBoxes(currencyOf(m_columns.boxQuantity), content));
        RecomputeAmounts();
    }
}

bool LineArithmetic::IsAmountColumn(const QString &fieldName) const
{
    for (const QString &column : {m_columns.price, m_columns.priceIncludeTax, m_columns.taxRate})
        if (!column.isEmpty() && column.compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool LineArithmetic::FieldChanged(const QString &fieldName)
{
    const auto is = [&fieldName](const QString &column) {
        return !column.isEmpty() && column.compare(fieldName, Qt::CaseInsensitive) == 0;
    };
    // The checks run in this order and compare without case; a name that matches no role returns
    // false without touching the line.
    if (is(m_columns.quantity))
        QuantityChanged();
    else if (is(m_columns.discountRate))
        DiscountRateChanged();
    else if (is(m_columns.pricePercentage))
        PricePercentageChanged();
    else if (is(m_columns.boxQuantity) || is(m_columns.quantityInBox))
        BoxesChanged();
    else if (IsAmountColumn(fieldName))
        RecomputeAmounts();
    else
        return false;
    return true;
}

} // namespace orders
