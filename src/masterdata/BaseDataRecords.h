#pragma once
// The record functions the documents and pickers call: open a module's edit form for a record, by module
// code, or create a record from a name alone.
#include "masterdata/BaseDataEditing.h"

namespace masterdata {

// The edit form of `moduleCode` in `mode` for `key` (in: the record, empty for a new one; out: the saved
// record's key). True when saved.
bool EditBaseDataRecord(const forms::FormEnvironment &environment, const QString &moduleCode, EditMode mode,
                        QString &key, const QVariantMap &presets = {}, QWidget *parent = nullptr);
// As EditBaseDataRecord, editing when a key is given and adding otherwise (auto-save: saved without a window).
bool EditBaseDataRecordByCode(const forms::FormEnvironment &environment, const QString &moduleCode, QString &key,
                              const QVariantMap &presets = {}, bool autoSave = false, QWidget *parent = nullptr);
// A new record named `name`, its code the server's date and time ("yyyyMMddHHmmss"), saved without a
// window; `key` receives its key. False with the reason in `error` when it was refused.
bool AddBaseDataRecordByName(const forms::FormEnvironment &environment, const QString &moduleCode, const QString &name,
                             QString &key, QString *error = nullptr);

}   // namespace masterdata
