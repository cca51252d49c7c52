// Filter texts: any text is accepted or refused with an error; an accepted filter evaluates on every row.
#include "core/DataSet.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The data set is built once and reused for every input. It has five columns of different
    // kinds and three rows: one fully filled, one with empty price and day and a name holding
    // quote and wildcard characters, and one with no values.
    static core::DataSet *ds = [] {
        auto *set = new core::DataSet;
        set->addField(QStringLiteral("ModuleNo"), core::FieldKind::Integer);
        set->addField(QStringLiteral("Name"), core::FieldKind::WideString);
        set->addField(QStringLiteral("Price"), core::FieldKind::Currency);
        set->addField(QStringLiteral("Day"), core::FieldKind::Date);
        set->addField(QStringLiteral("Flag"), core::FieldKind::Boolean);
        set->createDataSet();
        set->appendRowUnlogged({core::Value(3), core::Value("GoodsName"), core::Value("1.5"), core::Value("2024-01-02"), core::Value(true)});
        set->appendRowUnlogged({core::Value(10001), core::Value("单价 '%_"), core::Value(), core::Value(), core::Value(false)});
        set->appendRowUnlogged({});
        // Filtering is turned on once here, so each filter text set later applies at once.
        set->setFiltered(true);
        return set;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // A non-empty result is the refusal message, and a refused text ends this input.
    if (!ds->setFilterText(text).isEmpty())
        return 0;
    // A filter only hides rows, so more than the three appended rows can never be visible.
    if (ds->recordCount() > 3)
        std::abort();
    for (ds->first(); !ds->eof(); ds->next()) {}
    // Clearing the filter lets the next input start again from all three rows.
    ds->setFilterText(QString());
    return 0;
}
