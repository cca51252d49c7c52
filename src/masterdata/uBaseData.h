#pragma once
// The one list window of every base-data module: the module's rows in a grid with a type tree beside it,
// filtered on the client while the user types into the search panel, with add, edit, view, delete, import,
// export and label printing; also the picker of the module's records (CanSelect). The rows shown are a copy
// of the module's cache (server::BaseDataCaches, one per module), filtered through the data set's own filter.
#include "forms/uBase.h"
#include "masterdata/BaseDataEditing.h"

#include <QHash>
#include <QVariantMap>
#include <functional>
#include <memory>

class QMenu;
class QPushButton;
class QTreeWidget;

namespace core {
class DataSet;
}
namespace forms {
class DataGrid;
}
namespace output {
class Progress;
}

namespace masterdata {

class SortMarkers;

class TfrmBaseData : public forms::TfrmBase {
    Q_OBJECT
public:
    TfrmBaseData(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);
    ~TfrmBaseData() override;

    QWidget *pnlTop = nullptr;
    QWidget *pnlLeft = nullptr;
    QTreeWidget *TreeViewType = nullptr;
    QWidget *pnlMain = nullptr;
    QWidget *pnlSearch = nullptr;
    forms::DataGrid *dbgDetail = nullptr;
    QMenu *pmnDetail = nullptr;
    std::unique_ptr<core::DataSet> dtsDetail;   // the rows shown: a copy of the cache, filtered
    // The module's cache, shared with every lookup of the module; nullptr before the first search.
    core::DataSet *dtsDetailSource() const;

    QHash<QString, int> GroupIndexList;   // multi-field keys: joined key -> group ordinal (alternate shading)
    QString ParentPrimaryKeyField;
    QString ParentPrimaryCodeField;
    QString ParentPrimaryNameField;
    QString TypeFieldName;
    QString TypeKeyFieldValue;
    QString TypeParentFieldName;
    QString EditModuleCode;
    bool CanSelect = false;
    bool CanMultiSelect = false;
    bool InSelecting = false;
    bool IsSelected = false;
    bool SearchAfterShow = false;
    // The progress of an import; a window with a cancel button when unset.
    std::function<std::unique_ptr<output::Progress>()> ImportProgress;

    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnView = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnStructure = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnExit = nullptr;

    // ---- the hooks, in their fixed order
    virtual void DoAdd();
    virtual void DoEdit();
    virtual void DoDelete();
    virtual void ShowEditForm(EditMode mode);
    // Whether a read sheet can be imported; an error text.
    virtual QString CheckImportDataset(const core::DataSet &sheet);
    virtual void DoImport();
    // Imports the sheet's current row through the edit form (saved without showing it); an error text.
    virtual QString ImportRecord(const core::DataSet &sheet);
    // The sheet row's values as presets of the edit form; an error text for a bad value of a required field.
    virtual QString WriteImportFields(const core::DataSet &sheet, QVariantMap &presets);
    virtual QString CheckOther() { return {}; }
    virtual QString CheckBeforeDelete();

    void InitForm() override;
    // Picker mode: the caller's fixed condition, one row or several (ticked); searches again when the window
    // was shown before.
    void PrepareForSelecting(const QString &condition, bool multiSelect);

    // Copies the synchronised cache into the rows shown, then filters and sorts them again.
    void procSearch();
    // Filters the rows shown by the search panel, the window's fixed condition, the picker's stop rule and the
    // chosen type. `sender` is the control that changed (a period box fills its dates instead).
    void FilterRecords(QObject *sender = nullptr);
    // The filter text FilterRecords sets.
    QString CurrentFilterText() const;

    // The current row's key (several key columns joined with ","); "" when there is no row.
    QString CurrentKey() const;
    bool LocateKey(const QString &key);
    // The keys of the rows marked in the grid, in view order; the current row's alone when fewer than two are.
    QStringList MarkedKeys() const;
    // What a new record starts with: the type chosen in the tree.
    QVariantMap NewRecordPresets() const;
    // Deletes the current row after the server's checks; an error text (shown already), "" when deleted.
    QString DeleteCurrentRow();
    // Imports a sheet already read (one text column per sheet column) row by row, with progress and cancel.
    // Returns the row errors, one a line, each with its sheet line; a refused sheet is shown and gives "".
    QString ImportSheet(core::DataSet &sheet);

    void btnAddClick();
    void btnEditClick();
    void btnViewClick();
    void btnDeleteClick();
    void btnImportClick();
    void btnExportClick();
    void btnPrintClick();
    void btnSearchClick();
    void btnSelectClick();
    void btnStructureClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildButtonBar();
    QPushButton *addBarButton(const QString &name, const QString &word, int imageIndex, const QString &keyText,
                              void (TfrmBaseData::*handler)());
    void applyRights();
    void syncMenu();
    void applySortMarkers();
    void applyTypeModule();
    void afterDetailOpen();
    void rebuildGroupIndex();
    void rebuildTypeTree();
    QString typeCondition() const;
    void prepareSelection();
    void maskFinanceFields();
    void drawCells();
    bool buttonUsable(const QPushButton *button) const;
    void goToHandedKey();

    std::unique_ptr<SortMarkers> m_sortMarkers;
    int m_hotKeyCounter = 1;
    int m_barButtons = 0;
};

// Installs the list in selection mode as the window behind the base-data pickers.
void InstallBaseDataPickerWindow();

} // namespace masterdata
