#pragma once
// The common ancestor of every module window: binds the window to its module, runs the one-time steps
// around its first showing, answers the employee's operation rights, builds input panels and grid columns
// from module fields (through the control factory), runs the pickers behind reference and date fields,
// fills quick date ranges, colours out-of-limit quantities, and carries the template menus. Descendants
// extend it through the virtual operations below.
#include "forms/ControlFactory.h"
#include "forms/FormEnvironment.h"
#include "output/Templates.h"
#include "sql/SearchCondition.h"

#include <QDateTime>
#include <QDialog>
#include <memory>

class QMenu;
class QAction;
class QTimer;

namespace core {
class DataSet;
}
namespace metadata {
struct TModuleClass;
}

namespace forms {

class DataComboBox;
class DataGrid;
class PopUpEdit;

class TfrmBase : public QDialog {
    Q_OBJECT
public:
    // `formName` is the module code, possibly with "_" + a number ("frmCustomer_63"); it names the window.
    TfrmBase(const FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);
    ~TfrmBase() override;

    const FormEnvironment &env() const { return m_env; }

    QString KeyFieldValue;         // the key of the record shown; several key columns joined with ","
    QString FixedSQLCondition;     // always added to the window's data request; set by whoever opens it
    bool FormIsShowed = false;
    QDateTime FormCreatedTime;
    bool DBEditAutoSetFocus = false;
    bool FormIsInitialized = false;
    bool ComponentIsInitialized = false;
    bool AlreadyExecAfterFormShow = false;
    bool IsPrintSmallPaper = false;
    const metadata::TModuleClass *MP = nullptr;   // the window's module (not owned); null for a non-module window
    QString TabKey;                // the key of the window's tab page in the main window, when docked

    QMenu *pmnPrint = nullptr;
    QAction *NDesignPrintingTemplate = nullptr;
    QAction *NResetPrintingTemplate = nullptr;
    QMenu *pmnExport = nullptr;
    QAction *NDesignExportingTemplate = nullptr;
    QAction *NResetExportingTemplate = nullptr;
    QTimer *timerForExecAfterFormShow = nullptr;

    // ---- the hooks, in their fixed order
    virtual void InitComponentEvents();
    virtual void AfterSelectRefData(QWidget *control);
    virtual bool SelectGridCellValue(DataGrid *grid);
    // Writes the module's default template; an error text (empty on success).
    virtual QString CreateDefaultTemplate(const QString &path, output::TemplateKind kind);
    virtual void SelectUnreferencedFieldValue(int moduleNo, const QString &fieldName);
    virtual void InitForm();
    virtual void AfterFormShow();

    // ---- rights
    void InitOperationRight();
    // "add", "edit", "delete", "audit", "unaudit", "print", "export", "import".
    bool GetOperationRight(const QString &operationCode) const;
    virtual QString GetComputerName() const { return {}; }

    // ---- panels and grids from module fields
    // Fills the panel (edit panel with a data set, search panel without); inconsistent metadata is shown in
    // one message naming module and fields, and the panel goes on with the next field.
    ControlPanelBuild CreateModuleControl(QWidget *panel, int moduleNo, int tableNo, core::DataSet *dataSet,
                                          int widthMultiple = 1, bool horizontal = false);
    void CreateGridColumns(DataGrid &grid, int moduleNo, int tableNo);

    // ---- pickers
    // Resolves a typed name to the referenced row's key (ProcRefField); an error text, empty on success.
    QString ProcRefField(core::DataSet &table, const QString &refModuleCode, const QString &keyColumn,
                         const QString &nameColumn, const QString &nameValue);
    void ButtonEditSelectData(PopUpEdit *control);     // a search panel's reference picker
    void DBButtonEditSelectData(PopUpEdit *control);   // a bound reference picker
    void QuickSelectDatetime(DataComboBox *periodBox);
    void DBComboBoxEhRefreshButtonClick(DataComboBox *combo);
    bool SelectDate(const QVariant &initial, QDateTime &chosen);
    bool GridEditButtonClick(QWidget *gridOrPart);
    void DrawQuantityLimitColor(DataGrid *grid);
    void btnHelpClick();

    // ---- search panels (the conditions themselves are built by the search builder)
    sql::SearchCondition BuildSearchCondition(const QWidget *panel) const;
    QString BuildSearchFilter(const QWidget *panel, const core::DataSet &dataSet) const;
    void ClearSearchPanel(QWidget *panel);
    void SetSearchPanelChangeHandler(QWidget *panel, const std::function<void()> &handler);

    // ---- templates
    void DesignTemplate(output::TemplateKind kind);
    void ResetTemplate(output::TemplateKind kind);
    QString TemplatePath(output::TemplateKind kind) const;
    // Prints through the print template (a document passes its head as `master`); false when nothing printed.
    bool PrintDataSet(const core::DataSet &dataSet, const core::DataSet *master = nullptr);
    // Fills the export template into `targetPath`; false (shown) on failure.
    bool ExportDataSet(const core::DataSet &dataSet, const core::DataSet *master, const QString &targetPath);

signals:
    // The window closed while docked: the main window closes its tab page.
    void tabCloseRequested(const QString &tabKey);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createTemplateMenus();
    // The template of the kind, written from the module when missing; "" (shown) when there is none.
    QString EnsureTemplate(output::TemplateKind kind);
    void showProblems(const QStringList &problems);

    const FormEnvironment &m_env;
};

// A plain module window (grid viewers, special screens).
class TfrmBaseOther : public TfrmBase {
    Q_OBJECT
public:
    using TfrmBase::TfrmBase;
};

// A module dialog: dialog border, OK / Cancel, IsOK set by OK.
class TfrmBaseDialog : public TfrmBase {
    Q_OBJECT
public:
    TfrmBaseDialog(const FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);
    bool IsOK = false;
    QWidget *pnlMain = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    // Runs before OK closes the dialog; false keeps it open.
    virtual bool CheckBeforeOK() { return true; }

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace forms
