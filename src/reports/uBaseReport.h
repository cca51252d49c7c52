#pragma once
// The one window of every report module: a search panel and group-by check boxes from the module's fields,
// the search on the server (the ticked fields grouped there, the summed fields summed), then on the client
// the footer sums, percentages, up to four charts, local filtering while typing, sorting by the column
// titles, colouring and the jump from a row to the document it came from. Special reports derive from it.
#include "forms/DataGrid.h"
#include "forms/uBase.h"

#include <QElapsedTimer>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;

namespace forms {
class FieldControl;
}

namespace reports {

class ReportCharts;

// The inventory reports, whose rows are coloured by their quantity limits.
class TInventory final {
public:
    static bool IsInventoryModule(const QString &moduleCode);
};

class TfrmBaseReport : public forms::TfrmBase {
    Q_OBJECT
public:
    TfrmBaseReport(const forms::FormEnvironment &env, const QString &moduleCode, QWidget *parent = nullptr);
    ~TfrmBaseReport() override;

    bool CanSelect = false;
    bool IsSelected = false;
    QString SelectedOrderNo;
    int PlanAuditFlag = -1;
    int AuditFlag = -1;
    int ReturnAuditFlag = -1;

    QWidget *pnlTop = nullptr;
    QWidget *pnlSearch = nullptr;
    QWidget *pnlSummary = nullptr;
    QLabel *lblSearchTimeCaption = nullptr;
    QLabel *lblSearchTime = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblSearchError = nullptr;   // the server's refusal of the last search; the rows stay as they were
    forms::DataGrid *dbgDetail = nullptr;
    ReportCharts *pnlChart = nullptr;
    std::unique_ptr<core::DataSet> dtsDetail;
    QPushButton *btnExport = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnDetail = nullptr;
    QPushButton *btnColorSizeGroup = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnExit = nullptr;

    // ---- hooks after those of the base form
    virtual void ExecuteSearch();
    virtual void SelectCurrentRow();
    virtual QString GetExtraSQLCondition() { return {}; }

    // The ticked group-by fields, comma-separated, in control order.
    QString GetGroupByField() const;
    void SetDBGridColumnVisible(const QString &groupBy);
    void CalculatePercentage();
    bool SetDefaultDatetime();
    // The Search button: runs ExecuteSearch and shows its duration.
    void Search();
    // Shows rows the caller fetched (the MRP result); false when the packet cannot be read.
    bool ShowRows(const QByteArray &packet);
    // Shows rows built on the client (the balance sheet's layout) and runs what follows a fetch.
    void ShowDataSet(std::unique_ptr<core::DataSet> rows);
    void JumpToSourceModule();
    void Export();
    // The colours by sizes of the current row's goods, of the selected column's quantity.
    void ShowColorSizeGroup();

    QCheckBox *groupByBox(const QString &fieldName) const;

protected:
    void InitForm() override;
    void AfterFormShow() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The font colour of a row of the grid (invalid: the normal one); inventory reports colour by the limits.
    virtual QColor RowFontColour(int row) const;

    // Puts the rows in place and runs everything that follows a fetch.
    void AfterDataSetOpen();
    // Runs a server call and reads its rows; a refusal or an unreadable answer is shown under the search
    // panel and the rows on screen stay: nullptr then.
    std::unique_ptr<core::DataSet> FetchRows(const std::function<QByteArray()> &fetch);
    // The same, and the rows shown.
    bool ShowServerRows(const std::function<QByteArray()> &fetch);
    // The search panel's control of a field; nullptr when the panel has none.
    forms::FieldControl *searchControl(const QString &fieldName) const;

private:
    void createButtons();
    void createGroupByBoxes();
    // The audit presets a caller set (0 or more) chosen in their search controls, which the user cannot change.
    void applyAuditPresets();
    void layoutSummary();
    void sortBy(int column, bool add);
    void applyLocalFilter();
    QString chartLabelField() const;
    forms::CellStyle cellStyle(int row, const QString &fieldName) const;

    QList<QCheckBox *> m_groupBy;
    QStringList m_sortFields;
    QStringList m_sortDescending;
    QSplitter *m_splitter = nullptr;
};

} // namespace reports
