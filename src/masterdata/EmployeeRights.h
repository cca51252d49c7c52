#pragma once
// The rules of employees and their rights, apart from the windows: which employees the rights editor
// lists, the employee save check, and one employee's right rows as the editor shows, pastes and saves them.
#include "core/DataSet.h"

#include <QStringList>
#include <functional>

namespace masterdata {

inline const QString EnabledColumn = QStringLiteral("EnabledFlag");

// The employees whose rights are edited: those who may log in; system administrators hold every right.
QString RightsEditorEmployeeCondition();

// The refusal of saving an employee who may log in without a password, else "". The server never sends a
// stored password back, so an empty one on a saved employee keeps the stored password: only a new employee
// is refused.
QString EmployeePasswordRefusal(bool canLogin, const QString &password, bool newEmployee);

// The name column shown for a key column: "ModuleNo" -> "ModuleName".
QString NameColumnOf(const QString &keyColumn);

// One employee's rights of one kind (module rights: key ModuleNo; operation rights: ModuleNo and OperationNo).
// `stored` holds the rows as the server sends them and takes the changes it saves; `shown` is what the grid
// edits: the keys, a name for each key and the tick.
class RightsRows final {
public:
    using NameOf = std::function<QString(const QString &keyColumn, qint64 value)>;

    explicit RightsRows(QStringList keyColumns) : m_keys(std::move(keyColumns)) {}

    const QStringList &keyColumns() const { return m_keys; }
    core::DataSet &stored() { return m_stored; }
    core::DataSet &shown() { return m_shown; }

    // Builds the shown rows from the stored ones, unchanged.
    void show(const NameOf &nameOf);
    // Writes the shown ticks that differ into the stored rows (as changes to save); how many.
    int takeShownTicks();
    // Ticks or clears every shown row.
    void tickAll(bool enabled);
    // The clipboard's tick for each shown row with the same keys, where it differs; how many changed.
    // The clipboard is a copy of another employee's shown rows.
    int paste(const core::DataSet &clipboard);

private:
    std::vector<core::Value> keysOf(const core::DataSet &rows) const;
    QString keyFieldList() const { return m_keys.join(QLatin1Char(';')); }

    QStringList m_keys;
    core::DataSet m_stored;
    core::DataSet m_shown;
};

} // namespace masterdata
