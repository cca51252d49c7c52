/*
 * Holds the non-window rules for employees and their rights: the SQL filter of the rights editor's
 * employee list, the password check on save, and a pair of data sets per right kind. The stored
 * set is what the server sent. show rebuilds the shown set from it without logging changes, and
 * the grid, tickAll and paste then change only the shown set. takeShownTicks carries the
 * differences back into the stored set as logged edits, so the stored set holds changes only after
 * that call.
 */
#include "masterdata/EmployeeRights.h"

#include "forms/Translate.h"

namespace masterdata {

namespace {

bool ticked(const core::Value &value)
{
    // A null tick counts as unticked.
    return !value.isNull() && value.toBool();
}

// Sets the tick of the current row when it differs; true when it did.
bool setTick(core::DataSet &rows, bool enabled)
{
    // Acts on the current row. Writing only when the value differs keeps unchanged rows out of the
    // change log.
    core::Field &tick = rows.fieldByName(EnabledColumn);
    if (ticked(tick.value()) == enabled)
        return false;
    rows.edit();
    tick.setValue(core::Value(enabled));
    rows.post();
    return true;
}

} // namespace

QString RightsEditorEmployeeCondition()
{
    // A fragment appended to a where clause, hence the leading space. IsNull makes a missing
    // SystemFlag count as not a system user and a missing CanLoginSystem as no login.
    return QStringLiteral(" IsNull(a.SystemFlag,0)=0 and IsNull(a.CanLoginSystem,0)=1");
}

QString EmployeePasswordRefusal(bool canLogin, const QString &password, bool newEmployee)
{
    // Login not allowed, a password given, or an existing employee: any one of these means no
    // refusal.
    if (!canLogin || !password.isEmpty() || !newEmployee)
        return {};
    return QStringLiteral("【") + forms::Translate(QStringLiteral("允许登陆系统")) + QStringLiteral("】") +
           forms::Translate(QStringLiteral("已勾选。")) + QLatin1Char('\n') + QStringLiteral("【") +
           forms::Translate(QStringLiteral("登陆密码")) + QStringLiteral("】") + forms::Translate(QStringLiteral("不能为空。"));
}

QString NameColumnOf(const QString &keyColumn)
{
    // Only a trailing "No" is replaced: "OperationNo" gives "OperationName", while "Code" gives
    // "CodeName".
    return (keyColumn.endsWith(QLatin1String("No")) ? keyColumn.chopped(2) : keyColumn) + QStringLiteral("Name");
}

std::vector<core::Value> RightsRows::keysOf(const core::DataSet &rows) const
{
    std::vector<core::Value> keys;
    for (const QString &k : m_keys)
        keys.push_back(rows.fieldByName(k).value());
    return keys;
}

void RightsRows::show(const NameOf &nameOf)
{
    // The fields are redefined on each call, so the shown columns follow the current key list.
    m_shown.close();
    m_shown.clearFields();
    for (const QString &k : m_keys) {
        m_shown.addField(k, core::FieldKind::LargeInt);
        m_shown.addField(NameColumnOf(k), core::FieldKind::WideString, 255);
    }
    m_shown.addField(EnabledColumn, core::FieldKind::Boolean);
    m_shown.createDataSet();
    m_shown.disableControls();
    for (int row = 0; row < m_stored.recordCount(); ++row) {
        std::vector<core::Value> values;
        for (const QString &k : m_keys) {
            // The stored position is found through the field's defined name. Without nameOf, the
            // key's text stands as its name.
            const core::Value key = m_stored.valueAt(row, m_stored.fieldNames().indexOf(m_stored.fieldByName(k).def().name));
            values.push_back(core::Value(key.toInt64()));
            values.push_back(core::Value(nameOf ? nameOf(k, key.toInt64()) : key.toString()));
        }
        values.push_back(core::Value(ticked(m_stored.valueAt(row, m_stored.fieldNames().indexOf(m_stored.fieldByName(EnabledColumn).def().name)))));
        // Unlogged appends leave the shown set with no pending changes.
        m_shown.appendRowUnlogged(values);
    }
    m_shown.enableControls();
    m_shown.first();
}

int RightsRows::takeShownTicks()
{
    int changed = 0;
    for (int row = 0; row < m_shown.recordCount(); ++row) {
        std::vector<core::Value> keys;
        for (const QString &k : m_keys)
            keys.push_back(m_shown.valueAt(row, m_shown.fieldNames().indexOf(k)));
        // Shown rows with no stored row of the same keys are skipped. locate also moves the stored
        // set's current row, which setTick then edits.
        if (m_stored.locate(keyFieldList(), keys)
            && setTick(m_stored, ticked(m_shown.valueAt(row, m_shown.fieldNames().indexOf(EnabledColumn)))))
            ++changed;
    }
    return changed;
}

void RightsRows::tickAll(bool enabled)
{
    // The bookmark puts the grid's current row back after the walk.
    const core::Bookmark at = m_shown.bookmark();
    for (m_shown.first(); !m_shown.eof(); m_shown.next())
        setTick(m_shown, enabled);
    m_shown.gotoBookmark(at);
}

int RightsRows::paste(const core::DataSet &clipboard)
{
    int changed = 0;
    const core::Bookmark at = m_shown.bookmark();
    for (m_shown.first(); !m_shown.eof(); m_shown.next()) {
        const core::Value copied = clipboard.lookup(keyFieldList(), keysOf(m_shown), EnabledColumn);
        // A null result leaves the row alone; it comes from no matching clipboard row or from an
        // empty tick there. The change reaches the stored rows only through takeShownTicks.
        if (!copied.isNull() && setTick(m_shown, ticked(copied)))
            ++changed;
    }
    m_shown.gotoBookmark(at);
    return changed;
}

} // namespace masterdata
