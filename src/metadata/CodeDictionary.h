#pragma once
// A number <-> code dictionary built from one of the type data sets ("FieldDataType", "ControlType", ...).
#include <QHash>
#include <QString>

namespace core { class DataSet; }

namespace metadata {

class CodeDictionary final {
public:
    // Reads every record: number column -> code column. Returns an error text ("" = read) when a column is missing.
    QString load(const core::DataSet &dataSet, const QString &numberColumn, const QString &codeColumn);
    void add(int number, const QString &code);
    void clear();

    QString code(int number) const;              // "" when the number is not listed
    int number(const QString &code) const;       // 0 when the code is not listed (codes compare without case)
    bool containsCode(const QString &code) const;
    int size() const { return int(m_codes.size()); }

private:
    QHash<int, QString> m_codes;
    QHash<QString, int> m_numbers;               // key: case-folded code; the first number of a code wins
};

// Code text of the six dictionaries, named as the client relies on them.
namespace Codes {
inline const QString PrimaryKey = QStringLiteral("PrimaryKey");
inline const QString ControlText = QStringLiteral("Text");
inline const QString ControlComboBox = QStringLiteral("ComboBox");
inline const QString ControlPopUpBox = QStringLiteral("PopUpBox");
inline const QString ControlCheckBox = QStringLiteral("CheckBox");
inline const QString OperatorContains = QStringLiteral("**ABC**");
inline const QString OperatorEqual = QStringLiteral("=");
inline constexpr int RangeOperatorNo = 60;   // the two-value range: needs a second input control
} // namespace Codes

} // namespace metadata
