#pragma once
// The rights editor: the employees who may log in (system administrators hold every right and are not
// listed), the module rights and operation rights of the current one, ticked and saved (F6, F7), all ticked
// or cleared at once, and copied from one employee (F3) onto another (F4). The server checks every change
// again and refuses rights of a system administrator.
#include "forms/uBase.h"
#include "masterdata/EmployeeRights.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace forms {
class DataGrid;
}

namespace masterdata {

class TfrmEmployeeModuleOperationRight final : public forms::TfrmBaseDialog {
    Q_OBJECT
public:
    explicit TfrmEmployeeModuleOperationRight(const forms::FormEnvironment &env, QWidget *parent = nullptr);
    ~TfrmEmployeeModuleOperationRight() override;

    const metadata::TModuleClass *MPEmployee = nullptr;
    const metadata::TModuleClass *MPModuleRight = nullptr;

    QWidget *pnlLeft = nullptr;
    QLabel *lblEmployee = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnPaste = nullptr;
    forms::DataGrid *dbgEmployee = nullptr;
    core::DataSet dtsEmployee;

    QWidget *pnlModuleRight = nullptr;
    QCheckBox *CheckBoxAllModule = nullptr;
    QPushButton *btnSaveModuleRight = nullptr;
    forms::DataGrid *dbgModuleRight = nullptr;

    QWidget *pnlOperationRight = nullptr;
    QCheckBox *CheckBoxAllOperation = nullptr;
    QPushButton *btnSaveOperationRight = nullptr;
    forms::DataGrid *dbgOperationRight = nullptr;

    void InitForm() override;
    // F5: the employees again.
    void Refresh();
    // The rights of the current employee (missing rows made by the server first).
    void LoadRights();
    bool SaveModuleRights();
    bool SaveOperationRights();
    void CopyRights();
    void PasteRights();

    RightsRows &moduleRights() { return m_moduleRights; }
    RightsRows &operationRights() { return m_operationRights; }
    core::DataSet &dtsModuleRight() { return m_moduleRights.shown(); }
    core::DataSet &dtsOperationRight() { return m_operationRights.shown(); }
    int CurrentEmployeeNo() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLeftPanel();
    QWidget *buildRightsPanel(const QString &caption, QCheckBox *&all, QPushButton *&save, const QString &saveCaption,
                              forms::DataGrid *&grid, RightsRows &rows);
    void employeeChanged();
    void moduleChanged();
    void offerUnsavedModuleRights();
    bool loadRows(RightsRows &rows, int moduleNo, int employeeNo);
    bool save(RightsRows &rows, int moduleNo, QPushButton *button);
    QString nameOf(const QString &keyColumn, qint64 value) const;
    void rightsEdited();
    void layoutPanels();

    RightsRows m_moduleRights{{QStringLiteral("ModuleNo")}};
    RightsRows m_operationRights{{QStringLiteral("ModuleNo"), QStringLiteral("OperationNo")}};
    std::unique_ptr<core::DataSet> dtsModuleRight2;      // the clipboard of F3 / F4
    std::unique_ptr<core::DataSet> dtsOperationRight2;
    int m_shownEmployeeNo = -1;
    bool m_loading = false;
};

} // namespace masterdata
