/*
 * Two-way lookup between numbers and codes, filled from two columns of a data set; codes are
 * looked up ignoring case.
 */
#include "metadata/CodeDictionary.h"

#include "core/DataSet.h"

namespace metadata {

QString CodeDictionary::load(const core::DataSet &dataSet, const QString &numberColumn, const QString &codeColumn)
{
    clear();
    if (!dataSet.isActive())
        return {};
    const core::Field *number = dataSet.findField(numberColumn);
    const core::Field *code = dataSet.findField(codeColumn);
    // Names the first missing column, which is the number column if both are absent; the
    // dictionary stays empty.
    if (!number || !code)
        return QStringLiteral("the data set lacks the column \"%1\"").arg(number ? codeColumn : numberColumn);
    for (int row = 0; row < dataSet.recordCount(); ++row)
        add(int(dataSet.valueAt(row, number->index()).toInt64()), dataSet.valueAt(row, code->index()).toString());
    return {};
}

void CodeDictionary::add(int number, const QString &code)
{
    // A repeated number keeps its latest code, while a repeated code, compared case-folded, keeps
    // its first number.
    m_codes.insert(number, code);
    const QString key = code.toCaseFolded();
    if (!m_numbers.contains(key))
        m_numbers.insert(key, number);
}

void CodeDictionary::clear()
{
    m_codes.clear();
    m_numbers.clear();
}

QString CodeDictionary::code(int number) const { return m_codes.value(number); }

// An unknown code gives 0.
int CodeDictionary::number(const QString &code) const { return m_numbers.value(code.toCaseFolded(), 0); }

bool CodeDictionary::containsCode(const QString &code) const { return m_numbers.contains(code.toCaseFolded()); }

} // namespace metadata
