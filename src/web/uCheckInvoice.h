#pragma once
// The invoice check: the query page of the tax bureau that issued the invoice (which page serves which bureau
// type and region is configuration data, "frmTaxRegionBureau") in an embedded browser, its inputs pre-filled
// from the invoice after every page load; the user queries on the page and records the outcome here.
#include "InvoiceWebInputs.h"

#include "forms/uBase.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace core {
class DataSet;
}
namespace metadata {
struct TModuleClass;
}

namespace web {

class EmbeddedBrowser;

class TfrmCheckInvoice final : public forms::TfrmBase {
    Q_OBJECT
public:
    explicit TfrmCheckInvoice(const forms::FormEnvironment &env, QWidget *parent = nullptr);

    InvoicePropertyRecordType InvoiceProperty;   // filled by the caller; the outcome when IsOK
    bool IsOK = false;
    core::DataSet *DatasetTaxRegionBureau = nullptr;   // the cached bureau pages (not owned)

    QWidget *pnlTop = nullptr;
    QLineEdit *edtInvoiceCode = nullptr;
    QLineEdit *edtInvoiceNo = nullptr;
    QLineEdit *edtInvoiceAmount = nullptr;
    QLineEdit *edtInvoiceYear = nullptr;
    QLineEdit *edtInvoiceDate = nullptr;
    QComboBox *cbbTaxBureauType = nullptr;
    QComboBox *cbbTaxRegion = nullptr;
    QComboBox *cbbTaxIndustry = nullptr;
    QLineEdit *edtTaxpayerID = nullptr;
    QComboBox *cbbInvoiceCheckResultType = nullptr;
    QLineEdit *edtInvoiceCheckResult = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QWidget *pnlURL = nullptr;
    QLineEdit *edtURL = nullptr;
    QPushButton *btnRefresh = nullptr;
    EmbeddedBrowser *WebBrowser1 = nullptr;
    QTimer *tmr3s = nullptr;

    void btnSaveClick();
    void btnRefreshClick();
    void FillInvoiceControls();

signals:
    // A fill pass ended with this many inputs written.
    void fillPassDone(int filledInputs);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareForShowing();
    // Moves the bureau rows onto the invoice's bureau type and region; false when none is configured.
    bool locateBureau();
    void fillPass();
    void closeLater();

    InvoiceTagSettingRecordType InvoiceTagSetting;
    TaxBureauPage m_bureau;
};

// The invoice check of the current line of a document (the order window's "查验发票"): the invoice from the
// line and the head, the check window, and on saving the outcome written into the line. True when saved.
bool CheckInvoiceOfLine(const forms::FormEnvironment &env, const metadata::TModuleClass &module, core::DataSet &head,
                        core::DataSet &lines, QWidget *parent = nullptr);

} // namespace web
