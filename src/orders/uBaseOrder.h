#pragma once
// The one window of every business document: the head in a panel, the lines in a grid, navigation through
// the module's documents, and the buttons that move a document through its life (new, edit, cancel, save,
// audit, unaudit, delete, print, export, copy, paste). Numbering, posting and deletion run on the server;
// the window prepares the data, runs its checks in a fixed order, calls the server and shows the answers.
// Special documents are subclasses that override the numbered hooks only.
#include "core/DataSet.h"
#include "forms/uBase.h"
#include "orders/OrderButtonStates.h"
#include "orders/OrderLineContext.h"
#include "orders/OrderServer.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace forms {
class DataGrid;
class FieldEdit;
}
namespace metadata {
struct TModuleFieldClass;
}

namespace orders {
namespace Internal {
struct MonthlyLineSource;
}

class OrderLineEntry;
class OrderOptionsPanel;
class PaymentPanel;

class TfrmBaseOrder : public forms::TfrmBase {
    Q_OBJECT
public:
    TfrmBaseOrder(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);
    ~TfrmBaseOrder() override;

    int OrderSerialNo = 0;
    QString DetailInputKeyField;
    QString DetailInputCodeField;
    bool IsSelected = false;
    bool AutoCloseAfterAudited = false;
    bool MustPayAfterAudited = false;
    bool MustPayFull = false;
    bool AutoEditAfterShow = false;
    // After an audit or unaudit: the navigation map that shows this module recounts its badges.
    std::function<void(int moduleNo)> refreshMapOfModule;
    // "查验发票" on the current invoice line: the check window, which needs the embedded browser, comes from
    // whoever makes the window. True when an outcome was recorded on the line.
    std::function<bool(TfrmBaseOrder &form)> checkInvoice;

    core::DataSet dtsMain;
    core::DataSet dtsDetail;

    QWidget *pnlTop = nullptr;
    QWidget *pnlMainHead = nullptr;
    QWidget *pnlOrderBaseFields = nullptr;
    QWidget *pnlOrderNavigatorBar = nullptr;
    QWidget *pnlMain = nullptr;
    QWidget *pnlOptions = nullptr;
    QWidget *pnlBottom = nullptr;
    QWidget *pnlDetail = nullptr;
    QWidget *pnlDetailRecord = nullptr;
    QLineEdit *edtOrderNo = nullptr;
    QPushButton *btnSearchOrder = nullptr;
    forms::FieldEdit *edtOrderDate = nullptr;
    forms::FieldEdit *edtEditorName = nullptr;
    forms::FieldEdit *edtAuditDate = nullptr;
    forms::FieldEdit *edtAuditorName = nullptr;
    QLabel *lblAuditFlagName = nullptr;
    QLabel *lblAuditDate = nullptr;
    QLabel *lblAuditorName = nullptr;
    QPushButton *btnFirstOrder = nullptr;
    QPushButton *btnPreviousOrder = nullptr;
    QComboBox *ComboBoxAuditFlag = nullptr;
    QPushButton *btnNextOrder = nullptr;
    QPushButton *btnLastOrder = nullptr;
    QPushButton *btnParentOrder = nullptr;
    QPushButton *btnSubOrder = nullptr;
    forms::DataGrid *dbgDetail = nullptr;
    QMenu *pmnDetail = nullptr;
    OrderLineEntry *entryLine = nullptr;        // in pnlBottom; hidden when the module's lines have none
    OrderOptionsPanel *optionsPanel = nullptr;  // pnlOptions' check boxes
    PaymentPanel *paymentPanel = nullptr;       // in pnlOptions on payment documents
    QPushButton *btnSendOrder = nullptr;        // documents that go to the partner's account set

    QPushButton *btnGuide = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnAudit = nullptr;
    QPushButton *btnUnaudit = nullptr;
    QPushButton *btnRefresh = nullptr;
    QToolButton *btnPrint = nullptr;
    QPushButton *btnReport = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnExit = nullptr;

    QPushButton *btnReloadDetail = nullptr;
    QPushButton *btnAddNewRow = nullptr;
    QPushButton *btnDeleteRow = nullptr;
    QPushButton *btnDeleteAllRow = nullptr;
    QPushButton *btnImport = nullptr;
    QToolButton *btnExport = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnPaste = nullptr;
    QPushButton *btnColorSizeGroup = nullptr;
    QPushButton *btnCheckInvoice = nullptr;   // documents with an invoice amount
    QPushButton *btnMapForeignLines = nullptr;   // documents from a partner's account set

    // ---- the hooks, in their fixed order (an error text where one is returned; "" = go on)
    virtual QString CheckBeforeDeleteOrder();
    virtual QString DeleteOrder();
    virtual QString BeforeDeleteOrder();
    virtual void OrderSpareHook();
    virtual void AfterDeleteOrder();
    virtual QString CheckBeforeSaveOrder();
    virtual QString CheckOrderData();
    virtual QString CheckOrderSpecial();
    virtual QString SaveOrder();
    virtual QString BeforeApplyMaster();
    virtual QString SaveOrderDetail();
    virtual QString AfterSaveOrder();
    virtual void AddDetailRow();
    virtual bool DeleteDetailRow();
    virtual void ReloadDetail();
    virtual QString CheckBeforeAudit();

    void InitForm() override;
    // The head's parent-order field has no referenced module: its button picks the parent document.
    void SelectUnreferencedFieldValue(int moduleNo, const QString &fieldName) override;
    // The lines' storage-location field opens its dialog; other cells as in every window.
    bool SelectGridCellValue(forms::DataGrid *grid) override;

    // What the line units work on: this window's module, head and lines.
    OrderLineContext lineContext() const;
    // An option of the module's option panel (false when the module does not show it).
    bool IsOptionOn(const QString &key) const;

    // Shows the order (an empty number: an empty head with all columns); false when it does not exist.
    // Callable by name: the shell turns an open document window to a number it is asked for.
    Q_INVOKABLE bool OpenOrderNo(const QString &strOrderNo);
    // The order of KeyFieldValue, else the first one navigation finds.
    bool OpenDefaultOrderNo();
    // New: an empty head stamped with its creator and the server's time (what the add button does).
    bool NewOrder();
    QString CheckYearMonthInAnotherOrder(qint64 &intAnotherOrderNo);

    OrderEditState editState() const { return m_state; }
    bool isEditing() const { return m_state != OrderEditState::Browse; }
    bool orderLoaded() const { return !KeyFieldValue.isEmpty(); }
    bool orderAudited() const;

    // ---- the buttons' actions (each does nothing while its button is disabled)
    void btnAddClick();
    void btnEditClick();
    void btnCancelClick();
    void btnSaveClick();
    void btnAuditClick();
    void btnUnauditClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnPrintClick();
    void btnExportClick();
    void btnAddNewRowClick();
    void btnDeleteRowClick();
    void btnDeleteAllRowClick();
    void btnCopyClick();
    void btnPasteClick();
    void btnReloadDetailClick();
    void btnImportClick();
    void btnColorSizeGroupClick();
    void btnCheckInvoiceClick();
    void btnGuideClick();
    // The abandon-remainder box of the head: the server takes the box's new state, the order is reopened.
    void QuantityAbandonFinishFlagOnClick();
    // The calculate-quantity assistant for the current line (double-click on its quantity column).
    bool CalculateQuantityOfCurrentLine();
    // The number box's button: an order picked from the module's report is opened. True when one was.
    bool SelectOrderNo();
    void btnSendOrderClick();
    // A document from a partner: its lines the mapping tables do not know are mapped through the dialog.
    void btnMapForeignLinesClick();
    // The payment panel's figures for the head as it stands.
    void refreshPaymentPanel();
    // flag 1 first, 2 previous, 3 next, 4 last.
    void NavigateOrder(int navigateFlag);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    OrderServer server() const { return OrderServer(env(), MP ? MP->ModuleNo : 0); }
    // Runs a sequence of server steps; a failed call is shown as an error. False when one failed.
    bool RunShowingFailure(const std::function<void()> &steps);

private:
    void createHeadBar();
    void createNavigatorBar();
    void createMainButtons();
    void createDetailButtons();
    void applyModuleFlags();
    void keepEnterForTheControls();
    void setState(OrderEditState state);
    bool headFieldReadOnly(const QWidget *control) const;
    void openLines(const QString &orderNo);
    void afterLinesOpen();
    void refreshAuditLabel();
    void refreshPrintCaption();
    bool requireEditing();
    bool saveSteps(bool &checksPassed);
    void rememberLastPartners();
    void fillLastPartners();
    void attachHeadHandlers();
    void showAuditSuccess();
    void refreshMapCount();
    void refillLineReferences();
    // The monthly document's reload: the missing lines from the referenced records, then the accounts of the
    // module's newest document.
    void appendMonthlyLines(const Internal::MonthlyLineSource &source);
    void copyAccountsOfNewestOrder(const QString &lineKey);
    QWidget *abandonRemainderBox() const;
    void createAbandonRemainderBox();
    void openFieldPicker(const metadata::TModuleFieldClass &field);
    void createPaymentComponents();
    void attachPaymentLineHandler();
    bool startPaymentOf(const QString &paidOrderNo);
    QString checkPayment();
    void giveChange();
    bool partnerReadyForSending();
    void sendIfOptionOn();
    // Maps the lines of a document from a partner, asking the user when `askUser`; outside editing the
    // mapped lines are stored at once. The unmapped lines' text, "" when all are mapped.
    QString mapForeignLines(bool askUser);
    qint64 currentOrderNo() const;
    QString orderDateColumn() const;
    OrderRights rights() const;
    QPushButton *addMainButton(const QString &name, const QString &word, int image, const QString &keyText);
    QPushButton *addDetailButton(const QString &name, const QString &caption, int image);

    OrderEditState m_state = OrderEditState::Browse;
    QList<QWidget *> m_mainButtons;
    QList<QWidget *> m_detailButtons;
    QList<QWidget *> m_headControls;
};

} // namespace orders
