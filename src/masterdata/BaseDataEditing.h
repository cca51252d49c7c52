#pragma once
// The one way into a base-data record's edit form, for the list, its import, the pickers' "add" and the
// documents (EditBaseDataRecord, EditBaseDataRecordByCode, AddBaseDataRecordByName).
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace forms {
struct FormEnvironment;
}

namespace masterdata {

class TfrmBaseDataEdit;

enum class EditMode {
    Add,        // a new record; presets and the list's current type fill it
    Edit,       // the record of keyValue, saved on OK
    View,       // the record of keyValue, nothing editable
    AutoSave,   // filled by the caller (the import), checked and saved without showing the form
};

struct EditRequest {
    QString moduleCode;      // a base-data module
    EditMode mode = EditMode::Add;
    QString keyValue;        // Edit, View: the record's key
    QVariantMap presets;     // field name -> value written into a new record (a typed name, the current type)
    // AutoSave: what the caller changes in the opened form beyond field values (an imported SKU of a goods);
    // an error text stops the save.
    std::function<QString(TfrmBaseDataEdit &form)> prepare;
};

struct EditOutcome {
    bool saved = false;
    QString keyValue;   // the saved record's key
    QString error;      // AutoSave: why the record was refused ("" when saved)
};

// Shows the edit form modally (AutoSave: does not show it) and saves through the server's base-data save;
// the module's cache is updated on success.
EditOutcome OpenBaseDataEdit(const forms::FormEnvironment &environment, const EditRequest &request,
                             QWidget *parent = nullptr);

} // namespace masterdata
