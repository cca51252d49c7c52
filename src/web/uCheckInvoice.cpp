/*
 * Runs the invoice check window. It lays out the invoice's read-only fields and the result inputs
 * above an address row and an embedded browser, finds the tax bureau's query page for the
 * invoice's bureau type and region among the cached bureau rows, and opens that page. Every page
 * load restarts a single-shot timer, and its timeout reads the page's inputs, writes the planned
 * invoice values into them and emits fillPassDone with the count. Saving copies the chosen result
 * type and text into InvoiceProperty and accepts. CheckInvoiceOfLine fills InvoiceProperty from a
 * document line and its head, runs the window modally and writes the outcome back into the line.
 */
#include "uCheckInvoice.h"

#include "EmbeddedBrowser.h"
#include "UrlRow.h"

#include "core/DataSet.h"
#include "forms/ClientState.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/InvoiceCodes.h"
#include "orders/OrderLines.h"
#include "server/BaseDataCaches.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace web {

namespace Internal {

// Code of the base-data module whose cached rows map a bureau type and region to a query page; the
// constructor takes its synced data set and locateBureau scans it.
const QString BureauPageModule = QStringLiteral("frmTaxRegionBureau");

// The combo box gets the module's rows, `itemColumn` ("" = the primary name) shown and `keyColumn` ("" = the
// primary key) behind each, and the item of `selected` chosen.
void FillCombo(const forms::FormEnvironment &env, QComboBox *combo, const QString &moduleCode,
               const QString &keyColumn, const QString &selected)
{
    // Cleared first so a refill never keeps items of an earlier fill; on every early return below
    // the combo stays empty.
    combo->clear();
    // Without module metadata or caches there is nothing to list; an inactive data set is treated
    // the same way.
    const metadata::TModuleClass *module = env.modules ? env.modules->GetModulePropertyByCode(moduleCode) : nullptr;
    core::DataSet *rows = module && env.caches ? env.caches->GetSyncedBaseDataSet(moduleCode) : nullptr;
    if (!rows || !rows->isActive())
        return;
    const core::Field *name = rows->findField(module->PrimaryNameField);
    // frmTaxIndustry passes its primary code field here, so its items carry codes; the other
    // callers pass "" and get the primary key behind each item.
    const core::Field *key = rows->findField(keyColumn.isEmpty() ? module->PrimaryKeyField : keyColumn);
    if (!name || !key)
        return;
    // Walks the shared cached data set itself, so its current row ends up past the last record.
    for (rows->first(); !rows->eof(); rows->next()) {
        combo->addItem(name->asString(), key->asString());
        // Matching goes through orders::SameKey rather than plain string equality; when several
        // rows match, the last one stays chosen.
        if (!selected.isEmpty() && orders::SameKey(key->asString(), selected))
            combo->setCurrentIndex(combo->count() - 1);
    }
    // With no selection, or none matched, nothing is chosen (index -1) instead of the first item
    // that QComboBox selects by itself when items are added.
    if (selected.isEmpty() || !orders::SameKey(combo->currentData().toString(), selected))
        combo->setCurrentIndex(-1);
}

} // namespace Internal

TfrmCheckInvoice::TfrmCheckInvoice(const forms::FormEnvironment &env, QWidget *parent)
    : forms::TfrmBase(env, QStringLiteral("frmCheckInvoice"), parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1184, 682);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(120);
    auto *grid = new QGridLayout(pnlTop);
    int cell = 0;
    // Places label/control pairs five to a row, each pair taking two grid columns; e.g. cell 7
    // goes to row 1, label in column 4, control in column 5.
    auto place = [&](const QString &caption, QWidget *control) {
        auto *label = new QLabel(forms::Translate(caption), pnlTop);
        // The buddy lets the label's mnemonic move focus to its control.
        label->setBuddy(control);
        grid->addWidget(label, cell / 5, (cell % 5) * 2);
        grid->addWidget(control, cell / 5, (cell % 5) * 2 + 1);
        ++cell;
    };
    auto readOnlyEdit = [this](const char *name) {
        auto *edit = new QLineEdit(pnlTop);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        return edit;
    };
    auto combo = [this](const char *name, bool editable) {
        auto *box = new QComboBox(pnlTop);
        box->setObjectName(QLatin1String(name));
        // Only the result-type combo is created enabled; bureau type, region and industry are
        // shown for reference only.
        box->setEnabled(editable);
        return box;
    };
    edtInvoiceCode = readOnlyEdit("edtInvoiceCode");
    edtInvoiceNo = readOnlyEdit("edtInvoiceNo");
    edtInvoiceAmount = readOnlyEdit("edtInvoiceAmount");
    edtInvoiceYear = readOnlyEdit("edtInvoiceYear");
    edtInvoiceDate = readOnlyEdit("edtInvoiceDate");
    cbbTaxBureauType = combo("cbbTaxBureauType", false);
    cbbTaxRegion = combo("cbbTaxRegion", false);
    cbbTaxIndustry = combo("cbbTaxIndustry", false);
    edtTaxpayerID = readOnlyEdit("edtTaxpayerID");
    cbbInvoiceCheckResultType = combo("cbbInvoiceCheckResultType", true);
    // The result text is the only line edit left editable.
    edtInvoiceCheckResult = new QLineEdit(pnlTop);
    edtInvoiceCheckResult->setObjectName(QStringLiteral("edtInvoiceCheckResult"));
    place(QStringLiteral("发票代码"), edtInvoiceCode);
    place(QStringLiteral("发票号码"), edtInvoiceNo);
    place(QStringLiteral("发票金额"), edtInvoiceAmount);
    place(QStringLiteral("发票年份"), edtInvoiceYear);
    place(QStringLiteral("发票日期"), edtInvoiceDate);
    place(QStringLiteral("税种"), cbbTaxBureauType);
    place(QStringLiteral("所属地区"), cbbTaxRegion);
    place(QStringLiteral("行业"), cbbTaxIndustry);
    place(QStringLiteral("纳税人识别号"), edtTaxpayerID);
    // Cell 15 is row 3, columns 0 and 1, after the nine pairs filled cells 0 to 8; the result
    // content is then placed by hand at row 3, label in column 2 and edit spanning columns 3 to 5.
    cell = 15;   // the outcome on a row of its own
    place(QStringLiteral("发票验证结果类型"), cbbInvoiceCheckResultType);
    auto *resultLabel = new QLabel(forms::Translate(QStringLiteral("发票验证结果内容")), pnlTop);
    resultLabel->setBuddy(edtInvoiceCheckResult);
    grid->addWidget(resultLabel, 3, 2);
    grid->addWidget(edtInvoiceCheckResult, 3, 3, 1, 3);
    btnSave = new QPushButton(forms::Translate(QStringLiteral("保存")), pnlTop);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("Ctrl + S"));
    // Without autoDefault, Enter in the dialog does not press Save.
    btnSave->setAutoDefault(false);
    btnCancel = new QPushButton(forms::Translate(QStringLiteral("取消")), pnlTop);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    grid->addWidget(btnSave, 3, 7);
    grid->addWidget(btnCancel, 3, 8);
    Memo1 = new QPlainTextEdit(pnlTop);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();
    // The filter lets eventFilter select the memo's text when the pointer enters it; its
    // visibility is decided in prepareForShowing.
    Memo1->installEventFilter(this);
    grid->addWidget(Memo1, 0, 10, 4, 1);
    layout->addWidget(pnlTop);

    const UrlRow urlRow = BuildUrlRow(this, forms::Translate(QStringLiteral("刷新")), QStringLiteral("btnRefresh"));
    pnlURL = urlRow.panel;
    edtURL = urlRow.address;
    // The address comes only from the bureau row; the user reloads it with Refresh.
    edtURL->setReadOnly(true);
    btnRefresh = urlRow.button;
    layout->addWidget(pnlURL);

    WebBrowser1 = new EmbeddedBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(WebBrowser1, 1);

    // Single-shot with a 2000 ms interval: each pageLoaded restarts it, so a quick run of loads
    // leads to one fill pass after the last.
    tmr3s = new QTimer(this);
    tmr3s->setSingleShot(true);
    tmr3s->setInterval(2000);

    setWindowTitle(forms::Translate(QStringLiteral("查验发票")));
    // Taken once at construction; without caches it stays null, locateBureau then fails and the
    // window closes.
    if (env.caches)
        DatasetTaxRegionBureau = env.caches->GetSyncedBaseDataSet(Internal::BureauPageModule);

    connect(btnSave, &QPushButton::clicked, this, &TfrmCheckInvoice::btnSaveClick);
    // Cancel leaves IsOK false, so CheckInvoiceOfLine writes nothing.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmCheckInvoice::btnRefreshClick);
    // qOverload<> selects the argument-less QTimer::start, which reuses the interval set above.
    connect(WebBrowser1, &EmbeddedBrowser::pageLoaded, tmr3s, qOverload<>(&QTimer::start));
    connect(tmr3s, &QTimer::timeout, this, &TfrmCheckInvoice::fillPass);
}

void TfrmCheckInvoice::showEvent(QShowEvent *event)
{
    forms::TfrmBase::showEvent(event);
    // Centered on its screen only when it has no parent widget.
    if (const QScreen *screen = this->screen(); screen && !parentWidget())
        move(screen->availableGeometry().center() - rect().center());
    // Runs on every showing, so the controls and page are rebuilt each time.
    prepareForShowing();
}

void TfrmCheckInvoice::closeLater()
{
    // A zero-delay timer makes the reject run after the current show handling returns, not inside
    // it.
    QTimer::singleShot(0, this, &QDialog::reject);
}

void TfrmCheckInvoice::prepareForShowing()
{
    // Reset on each showing so a cancelled later showing does not report an earlier save.
    IsOK = false;
    if (const QString refusal = orders::CheckInvoiceCode(InvoiceProperty.InvoiceCode, forms::Translate);
        !refusal.isEmpty()) {
        forms::ShowHintMessage(refusal);
        closeLater();
    }
    // Runs before the bureau lookup, so the controls are filled even on the path that closes the
    // window.
    FillInvoiceControls();
    // A configured row whose address is blank counts as no page.
    if (!locateBureau() || m_bureau.URL.trimmed().isEmpty()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("系统中未能找到该税局的查询网址。")) +
                               QStringLiteral("\n") +
                               forms::Translate(QStringLiteral("如果您知道该税局的查询网址，请与我们联系。")));
        closeLater();
        return;
    }
    edtURL->setText(m_bureau.URL);
    edtInvoiceCheckResult->setFocus();   // Esc and Ctrl+S reach the window until the user works in the page
    // Loads the bureau page; its pageLoaded signal then starts the fill timer.
    btnRefreshClick();
    Memo1->setVisible(forms::IsInDevelopment());
}

bool TfrmCheckInvoice::locateBureau()
{
    if (!DatasetTaxRegionBureau || !DatasetTaxRegionBureau->isActive())
        return false;
    // Both keys are derived from the invoice code; a row must match both to be taken.
    const QString bureauType = orders::InvoiceBureauTypeKey(InvoiceProperty.InvoiceCode);
    const QString region = orders::InvoiceRegionKey(InvoiceProperty.InvoiceCode);
    core::DataSet &rows = *DatasetTaxRegionBureau;
    // The first matching row wins; when none matches, m_bureau keeps whatever it held before.
    for (rows.first(); !rows.eof(); rows.next()) {
        if (orders::SameKey(orders::ColumnText(rows, QStringLiteral("TaxBureauTypeNo")), bureauType) &&
            orders::SameKey(orders::ColumnText(rows, QStringLiteral("TaxRegionNo")), region)) {
            m_bureau = TaxBureauPageOfRow(rows);
            return true;
        }
    }
    return false;
}

void TfrmCheckInvoice::FillInvoiceControls()
{
    const QString code = InvoiceProperty.InvoiceCode;
    Internal::FillCombo(env(), cbbTaxBureauType, QStringLiteral("frmTaxBureauType"), {}, orders::InvoiceBureauTypeKey(code));
    Internal::FillCombo(env(), cbbTaxRegion, QStringLiteral("frmTaxRegion"), {}, orders::InvoiceRegionKey(code));
    Internal::FillCombo(env(), cbbInvoiceCheckResultType, QStringLiteral("frmInvoiceCheckResultType"), {},
                        QString::number(InvoiceProperty.InvoiceCheckResultTypeNo));
    // The industry combo is keyed by the module's primary code field because the invoice code
    // yields an industry code; when the module is unknown, "" falls back to the primary key.
    const metadata::TModuleClass *industry =
        env().modules ? env().modules->GetModulePropertyByCode(QStringLiteral("frmTaxIndustry")) : nullptr;
    Internal::FillCombo(env(), cbbTaxIndustry, QStringLiteral("frmTaxIndustry"),
                        industry ? industry->PrimaryCodeField : QString(), orders::InvoiceIndustryCode(code));
    edtInvoiceCode->setText(code);
    edtInvoiceNo->setText(InvoiceProperty.InvoiceNo);
    edtInvoiceAmount->setText(InvoiceProperty.InvoiceAmount.toString());
    edtInvoiceYear->setText(orders::InvoiceYearOfCode(code));
    // An invalid date leaves the field empty; a valid one is shown as yyyy-MM-dd.
    edtInvoiceDate->setText(InvoiceProperty.InvoiceDate.isValid()
                                ? InvoiceProperty.InvoiceDate.date().toString(QStringLiteral("yyyy-MM-dd"))
                                : QString());
    edtTaxpayerID->setText(InvoiceProperty.TaxpayerID);
    edtInvoiceCheckResult->setText(InvoiceProperty.InvoiceCheckResult);
}

void TfrmCheckInvoice::btnRefreshClick()
{
    // openAddress returns a refusal text, empty when the page is being opened.
    if (const QString refused = WebBrowser1->openAddress(edtURL->text()); !refused.isEmpty())
        forms::ShowErrorMessage(refused);
}

void TfrmCheckInvoice::fillPass()
{
    tmr3s->stop();
    // The page source goes to the developer memo; this read and the input listing below finish in
    // their own callbacks.
    WebBrowser1->readHtml([this](const QString &html) { Memo1->setPlainText(html); });
    WebBrowser1->listInputs([this](const QList<PageInput> &inputs) {
        // PlanInvoiceFillPass decides which page input gets which value, from the inputs, the
        // bureau page, the invoice and the tag setting; only those planned fills are written.
        const QList<InputFill> fills = PlanInvoiceFillPass(inputs, m_bureau, InvoiceProperty, InvoiceTagSetting);
        const int filled = int(fills.size());
        // fillPassDone carries the number of planned fills and is emitted from writeInputs'
        // completion callback.
        WebBrowser1->writeInputs(fills, [this, filled] { emit fillPassDone(filled); });
    });
}

void TfrmCheckInvoice::btnSaveClick()
{
    IsOK = true;
    bool number = false;
    // No selection or a non-numeric key gives 0; e.g. empty data fails toInt, so
    // InvoiceCheckResultTypeNo becomes 0, which CheckInvoiceOfLine writes as an empty column.
    const int key = cbbInvoiceCheckResultType->currentData().toString().toInt(&number);
    InvoiceProperty.InvoiceCheckResultTypeNo = number ? key : 0;
    InvoiceProperty.InvoiceCheckResultTypeName = cbbInvoiceCheckResultType->currentText();
    InvoiceProperty.InvoiceCheckResult = edtInvoiceCheckResult->text();
    accept();
}

void TfrmCheckInvoice::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+S saves from anywhere in the window and the key is consumed; other keys go to the base
    // handler.
    if (event->matches(QKeySequence::Save)) {
        btnSaveClick();
        return;
    }
    forms::TfrmBase::keyPressEvent(event);
}

bool TfrmCheckInvoice::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the memo focuses it and selects its whole text; the event still goes on to the base
    // filter.
    if (watched == Memo1 && event->type() == QEvent::Enter) {
        Memo1->setFocus();
        Memo1->selectAll();
    }
    return forms::TfrmBase::eventFilter(watched, event);
}

// ---- from a document's line

namespace {

void setLineText(core::DataSet &lines, const QString &column, const QString &text)
{
    // An empty column name or a column the line lacks is skipped without error.
    if (core::Field *field = column.isEmpty() ? nullptr : lines.findField(column))
        field->setText(text);
}

} // namespace

bool CheckInvoiceOfLine(const forms::FormEnvironment &env, const metadata::TModuleClass &module, core::DataSet &head,
                        core::DataSet &lines, QWidget *parent)
{
    // Without a current line no window is opened and false is returned.
    if (lines.isEmpty())
        return false;
    auto line = [&lines](const QString &column) { return orders::ColumnText(lines, column); };
    TfrmCheckInvoice form(env, parent);
    InvoicePropertyRecordType &invoice = form.InvoiceProperty;
    invoice.InvoiceTypeNo = line(QStringLiteral("InvoiceTypeNo")).toInt();
    invoice.InvoiceTypeName = line(QStringLiteral("InvoiceTypeName"));
    invoice.InvoiceCode = line(QStringLiteral("InvoiceCode"));
    invoice.InvoiceNo = line(QStringLiteral("InvoiceNo"));
    // The amount column's name comes from the module metadata and is read only when named and
    // present in the lines.
    if (const core::Field *amount = module.InvoiceAmountField.isEmpty() ? nullptr : lines.findField(module.InvoiceAmountField))
        invoice.InvoiceAmount = amount->asCurrency();
    if (const core::Field *date = lines.findField(QStringLiteral("InvoiceDate")))
        invoice.InvoiceDate = date->asDateTime();
    invoice.InvoiceCheckResultTypeNo = line(QStringLiteral("InvoiceCheckResultTypeNo")).toInt();
    invoice.InvoiceCheckResult = line(QStringLiteral("InvoiceCheckResult"));
    // The own company: the first record of the company module.
    core::DataSet *company = env.caches ? env.caches->GetSyncedBaseDataSet(QStringLiteral("frmCompany")) : nullptr;
    // Each call moves the company data set to its first row; empty text when the data set is
    // missing, inactive or empty.
    auto companyText = [company](const QString &column) {
        if (!company || !company->isActive() || company->isEmpty())
            return QString();
        company->first();
        return orders::ColumnText(*company, column);
    };
    // The head's TaxpayerID column is used when the head has one, otherwise the own company's.
    invoice.TaxpayerID = head.findField(QStringLiteral("TaxpayerID")) ? orders::ColumnText(head, QStringLiteral("TaxpayerID"))
                                                                      : companyText(QStringLiteral("TaxpayerID"));
    // Modules with a customer field take the payer from the head's CustomerName, the others from
    // the own company's name.
    invoice.Payer = module.CustomerNoField.isEmpty() ? companyText(QStringLiteral("CompanyName"))
                                                     : orders::ColumnText(head, QStringLiteral("CustomerName"));
    // Modal; the form lives on the stack and is destroyed when this function returns.
    form.exec();
    if (!form.IsOK)
        return false;
    // Puts the current line into edit mode; nothing is posted here.
    lines.edit();
    // Result type 0 is written as an empty text rather than "0".
    setLineText(lines, QStringLiteral("InvoiceCheckResultTypeNo"),
                form.InvoiceProperty.InvoiceCheckResultTypeNo ? QString::number(form.InvoiceProperty.InvoiceCheckResultTypeNo)
                                                              : QString());
    setLineText(lines, QStringLiteral("InvoiceCheckResultTypeName"), form.InvoiceProperty.InvoiceCheckResultTypeName);
    setLineText(lines, QStringLiteral("InvoiceCheckResult"), form.InvoiceProperty.InvoiceCheckResult);
    return true;
}

} // namespace web
