#pragma once
// Choosing rows of a base-data module. The base-data list window offers the choice (its instance in
// selection mode) by registering a BaseDataPickerWindow; the rules around it (the key of the chosen rows,
// the ticked rows or the current one) live here, the same for every caller.
#include <QString>
#include <functional>

namespace core {
class DataSet;
}

namespace forms {

struct FormEnvironment;

struct BaseDataPickRequest {
    QString moduleCode;
    QString condition;       // "1=1" plus the caller's extra condition: the picker's fixed condition
    bool multiSelect = false;
};

// What the picker window reports: whether the user chose (IsSelected) and the window's data set, its current
// record on the chosen row (multi-select: the ticked rows carry CheckedFlag = 1). The data set stays owned by
// the window and must live until the call returns.
struct BaseDataPickResult {
    bool IsSelected = false;
    const core::DataSet *dataSet = nullptr;
};

// Shows the module's list in selection mode, modally; fills the result.
using BaseDataPickerWindow = std::function<void(const FormEnvironment &, const BaseDataPickRequest &, BaseDataPickResult &)>;

// Installs the window behind the pickers (the base-data list does, and tests stand in for the user with it).
// An empty one brings back the built-in chooser over the module's cached rows.
void SetBaseDataPickerWindow(BaseDataPickerWindow window);
class ScopedBaseDataPickerWindow final {
public:
    explicit ScopedBaseDataPickerWindow(BaseDataPickerWindow window);
    ~ScopedBaseDataPickerWindow();
    ScopedBaseDataPickerWindow(const ScopedBaseDataPickerWindow &) = delete;
    ScopedBaseDataPickerWindow &operator=(const ScopedBaseDataPickerWindow &) = delete;

private:
    BaseDataPickerWindow m_previous;
};

// True when the user chose a row; `key` := its PrimaryKeyField values joined with ",". A cancel leaves `key`.
bool SelectBaseData(const FormEnvironment &env, const QString &moduleCode, QString &key,
                    const QString &extraCondition = {}, bool multiSelect = false);
// Multi-select; on success `rows` holds the chosen rows (the ticked ones, or the current row alone) and the
// current record is the first of them.
bool SelectBaseDataRecords(const FormEnvironment &env, const QString &moduleCode, core::DataSet &rows,
                           const QString &extraCondition = {});

// Single-select; on success `row` holds the chosen row alone (all the picker's columns).
bool SelectBaseDataRow(const FormEnvironment &env, const QString &moduleCode, core::DataSet &row,
                       const QString &extraCondition = {});

} // namespace forms
