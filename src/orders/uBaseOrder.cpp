/*
 * The base window for an order module: a head bound to dtsMain, a line grid bound to dtsDetail, a
 * bar of main buttons, a wrapping bar with the entry line and line buttons, and an options panel,
 * all shaped by the module's metadata in MP. The constructor builds the fixed panels and bars;
 * InitForm then creates the buttons, opens the default order so the data sets have their columns,
 * and only after that binds controls to them. setState derives each button's enabled state from
 * the edit state, the user's rights and whether the loaded order is audited. Opening, saving,
 * auditing and deleting go through the server helper, and most actions run inside
 * RunShowingFailure, which turns OrderCallFailed and DataSetError into error messages.
 */
#include "orders/uBaseOrder.h"

#include "forms/DataGrid.h"
#include "forms/FieldBinder.h"
#include "forms/FieldControls.h"
#include "forms/GridColumns.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "forms/OrderNoPicker.h"
#include "orders/HeadPartners.h"
#include "orders/InvoiceCodes.h"
#include "orders/OrderClipboard.h"
#include "orders/OrderDataRules.h"
#include "orders/OrderGuide.h"
#include "orders/OrderLineChecks.h"
#include "orders/OrderLineEntry.h"
#include "orders/OrderOptions.h"
#include "orders/ParentOrders.h"
#include "orders/OrderRefusals.h"
#include "orders/StorageLocationDialog.h"
#include "orders/uShowGoodsColorSizeQuantity.h"
#include "orders/WrappingLayout.h"
#include "orders/PaymentOrders.h"
#include "orders/PaymentPanel.h"
#include "orders/ForeignLineMappingDialog.h"
#include "orders/SupplyChainSend.h"
#include "output/Templates.h"
#include "server/BaseDataCaches.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "sql/ModuleQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSet>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace orders {
namespace Internal {

// Message lines built in this file are joined with CR LF.
const QString LineBreak = QStringLiteral("\r\n");
// The head's key column; a payment shares its number with the order it pays.
const QString OrderNoColumn = QStringLiteral("OrderNo");
// Line numbers within an order; OrderSerialNo continues from the highest one loaded.
const QString SerialNoColumn = QStringLiteral("SerialNo");

// Translates UTF-8 text through the form translation table.
QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

// Told when the window opens for an employee who may not see the lines' finance fields.
QString NoFinanceRightNotice(const QString &employeeName)
{
    return T("员工") + QStringLiteral("【") + employeeName + QStringLiteral("】") + LineBreak + T("您没有以下权限。") + LineBreak +
           T("权限名称") + QStringLiteral(":【") + T("允许查看财务字段") + QStringLiteral("】") + LineBreak + T("部分字段将无法显示。");
}

QString NotEditingText() { return T("当前不处于编辑模式中。如果要编辑，请先点击【新增】或者【编辑】按钮。"); }

// Only a record in Edit or Insert state is posted; in browse state the call does nothing, so it
// can be called before any step that needs the values stored.
void PostIfEditing(core::DataSet &data)
{
    if (data.state() == core::DataSetState::Edit || data.state() == core::DataSetState::Insert)
        data.post();
}

// The sign word of a posting direction: "+" for 1, "-" for -1.
QString Sign(int flag) { return flag > 0 ? QStringLiteral("+") : flag < 0 ? QStringLiteral("-") : QString(); }

// Empty when the column name is empty, when the head has no such column, or when it has no current
// record (recNo 0).
QString HeadText(const core::DataSet &head, const QString &column)
{
    const core::Field *field = column.isEmpty() ? nullptr : head.findField(column);
    return field && head.recNo() > 0 ? field->asString() : QString();
}

// The grid and the bound controls follow a data set again once a walk over its rows is done.
class ControlsDisabled final {
public:
    // Controls are disabled for the object's lifetime and enabled in the destructor, so an
    // exception thrown through the scope still turns them back on.
    explicit ControlsDisabled(core::DataSet &data) : m_data(data) { m_data.disableControls(); }
    ~ControlsDisabled() { m_data.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    core::DataSet &m_data;
};

// Where a monthly document's lines come from: one line per record of the module its line key refers to, with
// the listed columns of that record. An empty amount column stands for the document's payment amount field.
struct MonthlyLineSource {
    // The module whose documents get monthly lines; matched exactly against MP->ModuleCode.
    const char *moduleCode;
    // The line column holding the referenced record's key; one line is added for each record of
    // the referenced module.
    const char *lineKey;
    const char *copiedColumns;
};

// Only these three modules have monthly lines; any other code gives no source and ReloadDetail
// adds nothing.
constexpr MonthlyLineSource MonthlyLineSources[] = {
    {"frmFixedExpenseOrder", "FixedExpenseNo", ""},
    {"frmFixedIncomeOrder", "FixedIncomeNo", ""},
    {"frmEmployeeSalaryOrder", "EmployeeNo",
     "BankNo,BankName,BankAccountCode,BasicSalaryAmount,SocialInsuranceAmount,PublicAccumulationFundAmount"},
};

const MonthlyLineSource *MonthlyLineSourceOf(const QString &moduleCode)
{
    for (const MonthlyLineSource &source : MonthlyLineSources)
        if (moduleCode == QLatin1String(source.moduleCode))
            return &source;
    return nullptr;
}

QStringList CopiedColumns(const MonthlyLineSource &source, const metadata::TModuleClass &module)
{
    const QString listed = QString::fromLatin1(source.copiedColumns);
    if (listed.isEmpty())
        return module.AccountPaymentAmountField.isEmpty() ? QStringList() : QStringList{module.AccountPaymentAmountField};
    // Split on commas without trimming, so the listed names must not contain spaces.
    return listed.split(QLatin1Char(','));
}

// The values of `column` over all rows, as text.
QSet<QString> ColumnTexts(const core::DataSet &data, const QString &column)
{
    QSet<QString> texts;
    const core::Field *field = data.findField(column);
    // Without the column the loop never runs and the set is empty; values compare as text, so a
    // number and its text form are one key.
    for (int row = 0; field && row < data.recordCount(); ++row)
        texts.insert(data.valueAt(row, field->index()).toString());
    return texts;
}

} // namespace Internal

using namespace Internal;

TfrmBaseOrder::TfrmBaseOrder(const forms::FormEnvironment &env, const QString &formName, QWidget *parent)
    : forms::TfrmBase(env, formName, parent)
{
    // A placeholder, replaced just below when the module code is known.
    setWindowTitle(QStringLiteral("单据基类"));
    // The module's name from the start: a tab takes the caption when the window is docked, before it shows.
    const QString moduleCode = metadata::ModuleStores::StripNumericSuffix(formName);
    if (env.modules && env.modules->GetModulePropertyByCode(moduleCode))
        setWindowTitle(env.modules->GetModuleNameByCode(moduleCode));
    resize(1024, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    // The buttons keep their captions whole; where the window is too narrow for them the bar takes a second row.
    (new WrappingLayout(pnlTop, 2))->setContentsMargins(2, 2, 2, 2);
    pnlMainHead = new QWidget(this);
    pnlMainHead->setObjectName(QStringLiteral("pnlMainHead"));
    auto *headLayout = new QVBoxLayout(pnlMainHead);
    headLayout->setContentsMargins(4, 0, 4, 0);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setMinimumHeight(64);
    pnlOptions = new QWidget(this);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    // Hidden until applyModuleFlags knows whether options or a payment panel are to be shown.
    pnlOptions->setFixedHeight(16);
    pnlOptions->hide();
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    // The entry line and the line buttons continue on a second row where the window is too narrow for one.
    (new WrappingLayout(pnlBottom))->setContentsMargins(2, 2, 2, 2);
    pnlDetail = new QWidget(this);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    new QVBoxLayout(pnlDetail);
    pnlDetail->layout()->setContentsMargins(0, 0, 0, 0);
    dbgDetail = new forms::DataGrid(pnlDetail);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    // The grid follows dtsDetail until the destructor unbinds it.
    dbgDetail->setDataSet(&dtsDetail);
    pnlDetail->layout()->addWidget(dbgDetail);
    pnlDetailRecord = new QWidget(this);
    pnlDetailRecord->setObjectName(QStringLiteral("pnlDetailRecord"));
    pnlDetailRecord->setFixedHeight(80);
    pnlDetailRecord->hide();
    pmnDetail = new QMenu(this);
    pmnDetail->setObjectName(QStringLiteral("pmnDetail"));
    dbgDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so the viewport maps it
    // to the screen.
    connect(dbgDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnDetail->popup(dbgDetail->viewport()->mapToGlobal(at)); });

    for (QWidget *panel : {pnlTop, pnlMainHead, pnlMain, pnlOptions, pnlBottom})
        layout->addWidget(panel);
    // Stretch 1: the line grid takes every pixel the other panels leave.
    layout->addWidget(pnlDetail, 1);
    layout->addWidget(pnlDetailRecord);
    // Both bars go into pnlMainHead's vertical layout, the fields row above the navigation bar.
    createHeadBar();
    createNavigatorBar();
}

void TfrmBaseOrder::keepEnterForTheControls()
{
    // In a dialog Enter would click the focused or default button; here it belongs to the entry line and
    // the pickers, and the buttons answer their own keys.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

TfrmBaseOrder::~TfrmBaseOrder()
{
    // The controls bound to the data sets go first.
    for (forms::FieldBinder *binder : findChildren<forms::FieldBinder *>())
        binder->detach();
    // Unbound before the data-set members are destroyed.
    dbgDetail->setDataSet(nullptr);
}

// ---- building

void TfrmBaseOrder::createHeadBar()
{
    pnlOrderBaseFields = new QWidget(pnlMainHead);
    pnlOrderBaseFields->setObjectName(QStringLiteral("pnlOrderBaseFields"));
    // One grid row holding caption and control pairs for the order's base fields.
    auto *grid = new QGridLayout(pnlOrderBaseFields);
    grid->setContentsMargins(0, 2, 0, 2);
    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, pnlOrderBaseFields);
        l->setObjectName(name);
        return l;
    };
    auto readOnlyEdit = [this](const QString &name) {
        auto *edit = new forms::FieldEdit(pnlOrderBaseFields);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        return edit;
    };
    edtOrderNo = new QLineEdit(pnlOrderBaseFields);
    edtOrderNo->setObjectName(QStringLiteral("edtOrderNo"));
    edtOrderNo->setToolTip(QStringLiteral("回车即可跳转到该单据"));
    btnSearchOrder = new QPushButton(QStringLiteral("->"), pnlOrderBaseFields);
    btnSearchOrder->setObjectName(QStringLiteral("btnSearchOrder"));
    btnSearchOrder->setFixedWidth(32);
    edtOrderDate = readOnlyEdit(QStringLiteral("edtOrderDate"));
    edtEditorName = readOnlyEdit(QStringLiteral("edtEditorName"));
    edtAuditDate = readOnlyEdit(QStringLiteral("edtAuditDate"));
    // The audit fields are shown but never enabled: only auditing sets them.
    edtAuditDate->setEnabled(false);
    edtAuditorName = readOnlyEdit(QStringLiteral("edtAuditorName"));
    edtAuditorName->setEnabled(false);
    lblAuditFlagName = label(QStringLiteral("lblAuditFlagName"), QStringLiteral("未审核"));
    QFont bold = lblAuditFlagName->font();
    bold.setBold(true);
    lblAuditFlagName->setFont(bold);
    lblAuditFlagName->setStyleSheet(QStringLiteral("color: red;"));
    lblAuditDate = label(QStringLiteral("lblAuditDate"), QStringLiteral("审核/反审核日期"));
    lblAuditorName = label(QStringLiteral("lblAuditorName"), QStringLiteral("审核/反审核人"));
    int column = 0;
    // Every pair goes on row 0 in consecutive columns: the order number takes columns 0 to 2 with
    // its search button, the date columns 3 and 4.
    auto place = [&](QWidget *caption, QWidget *control, QWidget *extra = nullptr) {
        grid->addWidget(caption, 0, column++);
        grid->addWidget(control, 0, column++);
        if (extra)
            grid->addWidget(extra, 0, column++);
    };
    place(label(QStringLiteral("lblOrderNo"), QStringLiteral("单据编号")), edtOrderNo, btnSearchOrder);
    place(label(QStringLiteral("lblOrderDate"), QStringLiteral("单据日期")), edtOrderDate);
    place(label(QStringLiteral("lblEditorName"), QStringLiteral("编辑员")), edtEditorName);
    place(label(QStringLiteral("lblAuditFlag"), QStringLiteral("审核状态")), lblAuditFlagName);
    place(lblAuditDate, edtAuditDate);
    place(lblAuditorName, edtAuditorName);
    // pnlMainHead's layout is the QVBoxLayout made in the constructor.
    static_cast<QVBoxLayout *>(pnlMainHead->layout())->addWidget(pnlOrderBaseFields);

    // Ignored while editing. A number that opens no order is tried as the paid order of a new
    // payment, which only payment modules with the add right accept.
    auto jump = [this] {
        const QString wanted = edtOrderNo->text().trimmed();
        if (!isEditing() && !OpenOrderNo(wanted))
            startPaymentOf(wanted);
    };
    connect(btnSearchOrder, &QPushButton::clicked, this, jump);
    connect(edtOrderNo, &QLineEdit::returnPressed, this, jump);
    // The box's button: an order picked from the module's report.
    QAction *pick =
        edtOrderNo->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actSelectOrderNo"));
    connect(pick, &QAction::triggered, this, [this] {
        // No picking while editing, so a changed document is not replaced by another.
        if (!isEditing())
            SelectOrderNo();
    });
}

void TfrmBaseOrder::createNavigatorBar()
{
    pnlOrderNavigatorBar = new QWidget(pnlMainHead);
    pnlOrderNavigatorBar->setObjectName(QStringLiteral("pnlOrderNavigatorBar"));
    auto *bar = new QHBoxLayout(pnlOrderNavigatorBar);
    bar->setContentsMargins(0, 0, 0, 0);
    // The flag is the server's navigate direction: 1 first, 2 previous, 3 next, 4 last.
    auto button = [&](const QString &name, const QString &caption, const QString &key, int flag) {
        auto *b = new QPushButton(caption, pnlOrderNavigatorBar);
        b->setObjectName(name);
        b->setMaximumWidth(80);
        // The hot-key dispatcher finds the key in the hint.
        b->setToolTip(caption + QStringLiteral(" (Ctrl+") + key + QStringLiteral(")"));
        if (flag > 0)
            connect(b, &QPushButton::clicked, this, [this, flag] { NavigateOrder(flag); });
        bar->addWidget(b);
        return b;
    };
    btnFirstOrder = button(QStringLiteral("btnFirstOrder"), QStringLiteral("第一个"), QStringLiteral("↑"), 1);
    btnPreviousOrder = button(QStringLiteral("btnPreviousOrder"), QStringLiteral("上一个"), QStringLiteral("←"), 2);
    ComboBoxAuditFlag = new QComboBox(pnlOrderNavigatorBar);
    ComboBoxAuditFlag->setObjectName(QStringLiteral("ComboBoxAuditFlag"));
    ComboBoxAuditFlag->addItems({QStringLiteral("全部"), QStringLiteral("未审核"), QStringLiteral("已审核")});
    // The window starts filtered to unaudited orders.
    ComboBoxAuditFlag->setCurrentIndex(1);
    ComboBoxAuditFlag->setMaximumWidth(80);
    bar->addWidget(ComboBoxAuditFlag);
    btnNextOrder = button(QStringLiteral("btnNextOrder"), QStringLiteral("下一个"), QStringLiteral("→"), 3);
    btnLastOrder = button(QStringLiteral("btnLastOrder"), QStringLiteral("最后一个"), QStringLiteral("↓"), 4);
    btnParentOrder = new QPushButton(QStringLiteral("上级单据"), pnlOrderNavigatorBar);
    btnParentOrder->setObjectName(QStringLiteral("btnParentOrder"));
    btnParentOrder->hide();
    btnSubOrder = new QPushButton(QStringLiteral("下级单据"), pnlOrderNavigatorBar);
    btnSubOrder->setObjectName(QStringLiteral("btnSubOrder"));
    btnSubOrder->hide();
    bar->addWidget(btnParentOrder);
    bar->addWidget(btnSubOrder);
    bar->addStretch(1);
    static_cast<QVBoxLayout *>(pnlMainHead->layout())->addWidget(pnlOrderNavigatorBar);
    // Choosing the unaudited filter goes to the first such order; choosing all or audited goes to
    // the last one: index 0 gives NavigateOrder(4).
    connect(ComboBoxAuditFlag, &QComboBox::activated, this, [this](int index) { NavigateOrder(index == 1 ? 1 : 4); });
}

QPushButton *TfrmBaseOrder::addMainButton(const QString &name, const QString &word, int image, const QString &keyText)
{
    // The caption is the translated word, a space and the key text, as in word plus "(F2)".
    auto *button = new QPushButton(forms::Translate(word) + QLatin1Char(' ') + keyText, pnlTop);
    button->setObjectName(name);
    button->setFixedHeight(32);
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    forms::SetButtonImage(button, image);
    pnlTop->layout()->addWidget(button);
    // m_mainButtons holds every main button in creation order, the print button too.
    m_mainButtons << button;
    return button;
}

void TfrmBaseOrder::createMainButtons()
{
    int key = 0;
    // Keys are numbered in creation order, so optional buttons shift later ones: guide F1 to
    // refresh F9, print F10, then report F11 when the module has one and help F11 or F12.
    auto next = [&key] { return QStringLiteral("(F%1)").arg(++key); };
    btnGuide = addMainButton(QStringLiteral("btnGuide"), QStringLiteral("向导"), 196, next());
    btnAdd = addMainButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0, next());
    btnEdit = addMainButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"), 4, next());
    btnDelete = addMainButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), 8, next());
    btnCancel = addMainButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), 52, next());
    btnSave = addMainButton(QStringLiteral("btnSave"), QStringLiteral("保存"), 12, next());
    btnAudit = addMainButton(QStringLiteral("btnAudit"), QStringLiteral("审核"), 16, next());
    btnUnaudit = addMainButton(QStringLiteral("btnUnaudit"), QStringLiteral("反审核"), 20, next());
    btnRefresh = addMainButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), 28, next());
    btnPrint = new QToolButton(pnlTop);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setText(forms::Translate(QStringLiteral("打印")) + QLatin1Char(' ') + next());
    btnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    btnPrint->setMenu(pmnPrint);
    btnPrint->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnPrint->setFixedHeight(32);
    forms::SetButtonImage(btnPrint, 40);
    pnlTop->layout()->addWidget(btnPrint);
    m_mainButtons << btnPrint;
    // The report button appears only when the module names a report module; clicking opens that
    // module without an order number.
    if (MP && MP->ReportModuleNo > 0) {
        btnReport = addMainButton(QStringLiteral("btnReport"), QStringLiteral("报表"),
                                  env().modules->GetModuleImageIndex(env().modules->GetModuleCodeByNo(MP->ReportModuleNo)), next());
        connect(btnReport, &QPushButton::clicked, this, [this] {
            if (env().openModule)
                env().openModule(env().modules->GetModuleCodeByNo(MP->ReportModuleNo), QString());
        });
    }
    if (SendsToPartner(*MP)) {
        // No function key; its image is that of the partner module the document becomes.
        btnSendOrder = addMainButton(QStringLiteral("dynamicbtnSendOrder"), QStringLiteral("发送单据"),
                                     env().modules->GetModuleImageIndex(SupplyChainPartnerModuleCode(MP->ModuleCode)), QString());
        connect(btnSendOrder, &QPushButton::clicked, this, &TfrmBaseOrder::btnSendOrderClick);
    }
    btnHelp = addMainButton(QStringLiteral("btnHelp"), QStringLiteral("帮助"), 152, next());
    // Exit closes the window through QWidget::close, so the window's close handling still runs.
    btnExit = addMainButton(QStringLiteral("btnExit"), QStringLiteral("退出"), 48, QStringLiteral("(Esc)"));
    connect(btnGuide, &QPushButton::clicked, this, &TfrmBaseOrder::btnGuideClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseOrder::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmBaseOrder::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmBaseOrder::btnDeleteClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBaseOrder::btnCancelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseOrder::btnSaveClick);
    connect(btnAudit, &QPushButton::clicked, this, &TfrmBaseOrder::btnAuditClick);
    connect(btnUnaudit, &QPushButton::clicked, this, &TfrmBaseOrder::btnUnauditClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmBaseOrder::btnRefreshClick);
    connect(btnPrint, &QToolButton::clicked, this, &TfrmBaseOrder::btnPrintClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmBaseOrder::btnHelpClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
}

// At least the old 80 pixels, wider where a translated caption with its key needs it (captions were cut).
static void SizeDetailButton(QAbstractButton *button)
{
    // Fixed height and policy keep every line button 40 pixels high in the wrapping bar, whatever
    // the row's width.
    button->setFixedHeight(40);
    button->setMinimumWidth(80);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QPushButton *TfrmBaseOrder::addDetailButton(const QString &name, const QString &caption, int image)
{
    auto *button = new QPushButton(caption, pnlBottom);
    button->setObjectName(name);
    SizeDetailButton(button);
    forms::SetButtonImage(button, image);
    pnlBottom->layout()->addWidget(button);
    m_detailButtons << button;
    return button;
}

void TfrmBaseOrder::createDetailButtons()
{
    // A caption reads as the translated word with its shortcut in parentheses.
    auto caption = [](const char *word, const char *key) {
        return forms::Translate(QString::fromUtf8(word)) + QStringLiteral(" (") + QString::fromLatin1(key) + QLatin1Char(')');
    };
    // The entry line is added first, so it leads the line bar and wraps before the buttons.
    entryLine = new OrderLineEntry(lineContext(), pnlBottom);
    entryLine->setObjectName(QStringLiteral("entryLine"));
    pnlBottom->layout()->addWidget(entryLine);
    // The key and code columns the entry line uses are kept for the save checks.
    DetailInputKeyField = entryLine->lines().DetailInputKeyField();
    DetailInputCodeField = entryLine->lines().DetailInputCodeField();
    // Only a head with both BusinessYear and BusinessMonth fields gets the reload button; its
    // presence also turns on the year and month check on saving.
    if (env().modules->GetModuleFieldRecord(MP->ModuleNo, 1, QStringLiteral("BusinessYear")) &&
        env().modules->GetModuleFieldRecord(MP->ModuleNo, 1, QStringLiteral("BusinessMonth"))) {
        btnReloadDetail = addDetailButton(QStringLiteral("btnReloadDetail"), forms::Translate(QStringLiteral("重新加载明细表")), 28);
        connect(btnReloadDetail, &QPushButton::clicked, this, &TfrmBaseOrder::btnReloadDetailClick);
    }
    // The invoice check first: the row is cut off at the right on a small screen.
    if (!MP->InvoiceAmountField.isEmpty()) {
        btnCheckInvoice = addDetailButton(QStringLiteral("dynamicbtnCheckInvoice"), T("查验发票"), 64);
        connect(btnCheckInvoice, &QPushButton::clicked, this, &TfrmBaseOrder::btnCheckInvoiceClick);
    }
    btnAddNewRow = addDetailButton(QStringLiteral("btnAddNewRow"), caption("新增行", "Ctrl+N"), 0);
    btnDeleteRow = addDetailButton(QStringLiteral("btnDeleteRow"), caption("删除行", "Ctrl+D"), 8);
    btnDeleteAllRow = addDetailButton(QStringLiteral("btnDeleteAllRow"), caption("删除全部行", "Ctrl+Q"), 8);
    btnImport = addDetailButton(QStringLiteral("btnImport"), caption("导入", "Ctrl+I"), 32);
    btnExport = new QToolButton(pnlBottom);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(caption("导出", "Ctrl+E"));
    btnExport->setPopupMode(QToolButton::MenuButtonPopup);
    btnExport->setMenu(pmnExport);
    btnExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    forms::SetButtonImage(btnExport, 36);
    SizeDetailButton(btnExport);
    pnlBottom->layout()->addWidget(btnExport);
    m_detailButtons << btnExport;
    btnCopy = addDetailButton(QStringLiteral("btnCopy"), caption("复制", "Ctrl+R"), 64);
    btnPaste = addDetailButton(QStringLiteral("btnPaste"), caption("粘贴", "Ctrl+T"), 68);
    if (MP->IsForeign) {
        btnMapForeignLines = addDetailButton(QStringLiteral("dynamicbtnMapForeignLines"), caption("建立映射关系", "Ctrl+M"), 40);
        connect(btnMapForeignLines, &QPushButton::clicked, this, &TfrmBaseOrder::btnMapForeignLinesClick);
    }
    const metadata::TModuleClass *goods = env().modules->GetModulePropertyByCode(QStringLiteral("frmGoods"));
    // The size-group button exists only when the module's lines refer to the goods module.
    if (goods && MP->ModuleUseTypeRefModuleNo == goods->ModuleNo)
        btnColorSizeGroup = addDetailButton(QStringLiteral("btnColorSizeGroup"), caption("尺码组", "Ctrl+G"), 320);
    connect(btnImport, &QPushButton::clicked, this, &TfrmBaseOrder::btnImportClick);
    if (btnColorSizeGroup)
        connect(btnColorSizeGroup, &QPushButton::clicked, this, &TfrmBaseOrder::btnColorSizeGroupClick);
    connect(btnAddNewRow, &QPushButton::clicked, this, &TfrmBaseOrder::btnAddNewRowClick);
    connect(btnDeleteRow, &QPushButton::clicked, this, &TfrmBaseOrder::btnDeleteRowClick);
    connect(btnDeleteAllRow, &QPushButton::clicked, this, &TfrmBaseOrder::btnDeleteAllRowClick);
    connect(btnExport, &QToolButton::clicked, this, &TfrmBaseOrder::btnExportClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmBaseOrder::btnCopyClick);
    connect(btnPaste, &QPushButton::clicked, this, &TfrmBaseOrder::btnPasteClick);
    // Each listed button gets a grid menu item carrying the button in its data, so setState can
    // copy its visibility and enabled state; a button that was not created is skipped.
    for (QPushButton *button : {btnAddNewRow, btnDeleteRow, btnDeleteAllRow, btnImport, btnColorSizeGroup}) {
        if (!button)
            continue;
        QAction *item = pmnDetail->addAction(button->text());
        item->setData(QVariant::fromValue(button));
        connect(item, &QAction::triggered, button, &QPushButton::click);
    }
}

void TfrmBaseOrder::InitForm()
{
    // Without module metadata nothing is built: no buttons, no entry line, no binding.
    forms::TfrmBase::InitForm();
    if (!MP)
        return;
    createMainButtons();
    createDetailButtons();
    createPaymentComponents();
    // The head and lines must have their columns before anything binds to them.
    OpenDefaultOrderNo();
    auto bind = [this](forms::FieldEdit *edit, const QString &column) {
        // A column the head does not have is left unbound instead of failing.
        if (!column.isEmpty() && dtsMain.findField(column))
            new forms::FieldBinder(*edit, dtsMain, column);
    };
    bind(edtOrderDate, orderDateColumn());
    bind(edtEditorName, QStringLiteral("EditorName"));
    // A module without a line table shows only its head, in a window 300 high.
    if (MP->DetailTableName.isEmpty()) {
        pnlDetail->hide();
        pnlBottom->hide();
        resize(width(), 300);
    } else {
        CreateGridColumns(*dbgDetail, MP->ModuleNo, 2);
        forms::AddDetailGridFunctionKeys(*env().modules, *dbgDetail, *MP);
        // A double click on the quantity column works out that line's quantity; other columns do
        // nothing here.
        connect(dbgDetail, &QAbstractItemView::doubleClicked, this, [this] {
            const QString column = dbgDetail->focusedFieldName();
            if (!MP->QuantityField.isEmpty() && column.compare(MP->QuantityField, Qt::CaseInsensitive) == 0)
                CalculateQuantityOfCurrentLine();
        });
        EnlargePaymentGrid(*dbgDetail, *MP, width());
    }
    bind(edtAuditDate, MP->AuditDateField);
    bind(edtAuditorName, MP->AuditorNameField);
    pnlMain->resize(width() - 8, 64);
    // The head's controls come from the module's table-1 metadata, bound to dtsMain.
    const forms::ControlPanelBuild head = CreateModuleControl(pnlMain, MP->ModuleNo, 1, &dtsMain, 1, true);
    m_headControls = head.controls;
    // Runs after the head panel is built, so a control the panel already made for the flag is
    // found and no second box is created.
    createAbandonRemainderBox();
    if (auto *abandon = dynamic_cast<forms::FieldControl *>(abandonRemainderBox()))
        abandon->onEdited([this] { QuantityAbandonFinishFlagOnClick(); });   // the server sets it, not the binder
    // The head panel keeps the height its controls took, at least 64.
    pnlMain->setFixedHeight(std::max(64, pnlMain->height()));
    if (!MP->DetailTableName.isEmpty()) {
        pnlDetailRecord->resize(width() - 8, 80);
        CreateModuleControl(pnlDetailRecord, MP->ModuleNo, 2, &dtsDetail, 1, true);
    }
    applyModuleFlags();
    keepEnterForTheControls();
    // A payment started on opening stays new.
    setState(m_state);
}

void TfrmBaseOrder::applyModuleFlags()
{
    btnParentOrder->setVisible(MP->ParentModuleNo > 0);
    // Connected once, since InitForm calls this once.
    connect(btnParentOrder, &QPushButton::clicked, this, [this] { OpenParentOrder(lineContext()); });
    btnAddNewRow->setVisible(MP->CanAddDetail);
    btnImport->setVisible(MP->CanAddDetail && !MP->OnlyOneRecordInDetail);
    btnDeleteRow->setVisible(MP->CanDeleteDetail);
    btnDeleteAllRow->setVisible(MP->CanDeleteDetail);
    btnAudit->setVisible(MP->CanAudit);
    btnUnaudit->setVisible(MP->CanAudit);
    btnAdd->setVisible(MP->CanAddMaster);
    btnEdit->setVisible(MP->CanEditMaster);
    btnDelete->setVisible(MP->CanDeleteMaster);
    // With no line rights the line bar hides; with no head add or edit rights too, there is
    // nothing to cancel or save.
    if (!MP->CanAddDetail && !MP->CanEditDetail && !MP->CanDeleteDetail) {
        pnlBottom->hide();
        if (!MP->CanAddMaster && !MP->CanEditMaster) {
            btnCancel->hide();
            btnSave->hide();
        }
    }
    // A document paid by its primary sub-module opens its payment (same number) from the sub-order button.
    if (const metadata::TModuleClass *payment = env().modules->GetModuleProperty(MP->PaymentModuleNo);
        payment && payment->ModuleNo == MP->PrimarySubModuleNo) {
        btnSubOrder->setToolTip(forms::Translate(payment->ModuleName));
        btnSubOrder->show();
        connect(btnSubOrder, &QPushButton::clicked, this, [this, code = payment->ModuleCode] {
            if (btnSubOrder->isEnabled() && env().openModule && !KeyFieldValue.isEmpty())
                env().openModule(code, KeyFieldValue);
        });
    }
    // Retail settings for this module override the flags below and may hide import, copy, paste
    // and the sub-order button.
    const RetailSettings retail = RetailSettings::forModule(MP->ModuleCode);
    MustPayAfterAudited = retail.MustPayAfterAudited;
    MustPayFull = retail.MustPayFull;
    IsPrintSmallPaper = retail.IsPrintSmallPaper;
    AutoEditAfterShow = retail.AutoEditAfterShow;
    AutoCloseAfterAudited = retail.AutoCloseAfterAudited;
    if (retail.hideImportCopyPasteAndSubOrder)
        for (QWidget *w : {static_cast<QWidget *>(btnImport), static_cast<QWidget *>(btnCopy),
                           static_cast<QWidget *>(btnPaste), static_cast<QWidget *>(btnSubOrder)})
            w->hide();
    // The options panel reads its switches from the user's parameter file.
    optionsPanel = new OrderOptionsPanel(*MP, lineContext().userParametersFile(), SendsToPartner(*MP), pnlOptions);
    // Turning sending on warns at once when the partner has no account set, instead of at the next
    // audit.
    optionsPanel->onSendOrderInfoSwitchedOn = [this] {
        if (QString refusal; !PartnerIsLinked(lineContext(), refusal) && !refusal.isEmpty())
            forms::ShowHintMessage(refusal);
    };
    // A payment module already has a layout from createPaymentComponents; others get one here.
    if (!pnlOptions->layout())
        new QHBoxLayout(pnlOptions);
    pnlOptions->layout()->setContentsMargins(4, 0, 4, 0);
    // Index 0 puts the options before the payment panel.
    static_cast<QHBoxLayout *>(pnlOptions->layout())->insertWidget(0, optionsPanel);
    // The panel is 52 high with the payment figures and 22 with options only; it shows when either
    // has something to show.
    pnlOptions->setFixedHeight(paymentPanel ? 52 : 22);
    pnlOptions->setVisible(!optionsPanel->isHidden() || paymentPanel);
}

// ---- payments

void TfrmBaseOrder::createPaymentComponents()
{
    // Only modules with payment components get the panel; the rest keep paymentPanel null, which
    // turns off every payment step.
    if (!HasPaymentComponents(*MP))
        return;
    // This layout is created before applyModuleFlags, which then keeps it.
    new QHBoxLayout(pnlOptions);
    paymentPanel = new PaymentPanel(pnlOptions);
    pnlOptions->layout()->addWidget(paymentPanel);
}

void TfrmBaseOrder::refreshPaymentPanel()
{
    if (!paymentPanel)
        return;
    // The payment's head number is the paid order's number; 0 when the head is empty.
    const qint64 paidNo = HeadText(dtsMain, OrderNoColumn).toLongLong();
    std::optional<PaymentInfo> figures;
    if (paidNo > 0) {
        try {
            // A refused call leaves the figures empty instead of stopping the refresh.
            figures = server().paymentInfo(paidNo);
        } catch (const OrderCallFailed &) {
            // The panel shows no figures; save and audit ask again and say why.
        }
    }
    paymentPanel->showFigures(figures);
    // The amount this payment covers is shown separately from the paid order's figures.
    paymentPanel->showPayment(ThisOrderPaymentAmount(*MP, dtsMain));
}

void TfrmBaseOrder::attachPaymentLineHandler()
{
    // No payment panel or no amount column in the lines: no handler.
    core::Field *amount = paymentPanel ? dtsDetail.findField(MP->AccountPaymentAmountField) : nullptr;
    if (!amount)
        return;
    // The change reaches the line unit first; only while editing is the line stamped and the
    // panel's payment total refreshed.
    amount->setChangeHandler([this](core::Field &changed) {
        if (entryLine)
            entryLine->lines().LineFieldChanged(changed.name());
        if (!isEditing())
            return;
        StampPaymentLine(lineContext());
        paymentPanel->showPayment(ThisOrderPaymentAmount(*MP, dtsMain));
    });
}

bool TfrmBaseOrder::startPaymentOf(const QString &paidOrderNo)
{
    // Needs a payment panel and the add right, checked before StartPaymentOf runs.
    return paymentPanel && GetOperationRight(QStringLiteral("add")) && StartPaymentOf(*this, paidOrderNo);
}

QString TfrmBaseOrder::checkPayment()
{
    // Without a payment panel or a sum field there is no payment to check.
    if (!paymentPanel || MP->SumAccountPaymentAmountField.isEmpty())
        return {};
    const qint64 paidNo = HeadText(dtsMain, OrderNoColumn).toLongLong();
    // A payment cannot be saved before it names the order it pays.
    if (paidNo <= 0)
        return T("支付单据与所支付的单据共用单据编号：请在单据编号中输入所支付单据的编号并回车。");
    // Full payment must equal the amount due; otherwise it may be anything up to it. A refused
    // figures call throws to the caller.
    return CheckPaymentAmount(ThisOrderPaymentAmount(*MP, dtsMain), server().paymentInfo(paidNo),
                              MustPayFull ? PaymentRule::ExactlyDue : PaymentRule::AtMostDue);
}

void TfrmBaseOrder::giveChange()
{
    const qint64 paidNo = HeadText(dtsMain, OrderNoColumn).toLongLong();
    // Only modules that must be paid in full give change, and only once the paid order is named.
    if (!paymentPanel || !MustPayFull || paidNo <= 0)
        return;
    const PaymentInfo figures = server().paymentInfo(paidNo);
    // Nothing is taken off when the paid order's goods figures are hidden.
    if (figures.goodsHidden)
        return;
    // Any excess is taken off the lines, and the amount returned is shown when above zero.
    const core::Currency change = TakeChangeOffLines(lineContext(), AmountDue(figures));
    if (change > core::Currency())
        forms::ShowHintMessage(T("退回金额") + QStringLiteral("：【") + MoneyText(change) + QStringLiteral("】"));
}

// ---- sending to the partner

bool TfrmBaseOrder::partnerReadyForSending()
{
    // With sending switched off, no partner check is needed.
    if (!IsOptionOn(SendOrderInfoAfterAuditedOrUnaudit))
        return true;
    QString refusal;
    if (PartnerIsLinked(lineContext(), refusal))
        return true;
    if (!refusal.isEmpty())
        forms::ShowHintMessage(refusal);
    return false;
}

void TfrmBaseOrder::sendIfOptionOn()
{
    // SendOrderToPartner reports its own outcome, so its result is not used here.
    if (IsOptionOn(SendOrderInfoAfterAuditedOrUnaudit))
        SendOrderToPartner(lineContext(), currentOrderNo());
}

void TfrmBaseOrder::btnMapForeignLinesClick()
{
    // Also reached other than by a click, so the button's own state is checked.
    if (!btnMapForeignLines || !btnMapForeignLines->isEnabled())
        return;
    if (const QString unmapped = mapForeignLines(true); !unmapped.isEmpty())
        forms::ShowHintMessage(unmapped);
}

QString TfrmBaseOrder::mapForeignLines(bool askUser)
{
    // askUser chooses the dialog; otherwise AskForeignLineMapping answers without the user.
    const ForeignMappingResult mapped =
        MapForeignLines(lineContext(), askUser ? ForeignLineMappingDialog::asker(this) : AskForeignLineMapping());
    // Outside editing a changed mapping is written to the server at once and the lines reopened;
    // while editing it waits for the save.
    if (mapped.changed && !isEditing()) {
        RunShowingFailure([&] {
            if (const int hint = server().applyUpdates(dtsDetail, 2); hint != 0)
                forms::ShowErrorMessage(server::HintText(hint));
        });
        openLines(KeyFieldValue);
    }
    return mapped.error;
}

void TfrmBaseOrder::btnSendOrderClick()
{
    // Only a loaded, audited order is sent by hand.
    if (!btnSendOrder || !btnSendOrder->isEnabled() || !orderAudited())
        return;
    SendOrderToPartner(lineContext(), currentOrderNo());
}

OrderLineContext TfrmBaseOrder::lineContext() const
{
    // The context points into this window, so it stays valid only while the window lives; the
    // editing test is read at each call, not copied.
    return OrderLineContext{&env(), MP, const_cast<core::DataSet *>(&dtsMain), const_cast<core::DataSet *>(&dtsDetail),
                            [this] { return isEditing(); }};
}

// False until applyModuleFlags has created the options panel.
bool TfrmBaseOrder::IsOptionOn(const QString &key) const { return optionsPanel && optionsPanel->IsOptionOn(key); }

void TfrmBaseOrder::SelectUnreferencedFieldValue(int moduleNo, const QString &fieldName)
{
    // Only this module's reference to its parent order is handled here; any other field is
    // ignored.
    if (!MP || moduleNo != MP->ModuleNo || MP->FieldRefToParentOrderNo.isEmpty() ||
        fieldName.compare(MP->FieldRefToParentOrderNo, Qt::CaseInsensitive) != 0 || !entryLine)
        return;
    if (!requireEditing())
        return;
    PickParentOrder(lineContext(), *entryLine);
}

// ---- the line units behind the window's buttons

void TfrmBaseOrder::btnImportClick()
{
    if (!btnImport->isEnabled() || !requireEditing())
        return;
    RunShowingFailure([&] { entryLine->ImportLinesFromExcel(); });
}

bool TfrmBaseOrder::CalculateQuantityOfCurrentLine()
{
    if (!requireEditing())
        return false;
    bool taken = false;
    // False when the line unit refused or the step failed with a shown error.
    RunShowingFailure([&] { taken = entryLine->CalculateQuantityOfCurrentLine(); });
    return taken;
}

bool TfrmBaseOrder::SelectGridCellValue(forms::DataGrid *grid)
{
    const QString storage = MP ? MP->StorageLocationCodeQuantityField : QString();
    // Only the storage-location column of the line grid opens the location dialog; every other
    // cell goes to the base picker.
    if (grid != dbgDetail || storage.isEmpty() || grid->focusedFieldName().compare(storage, Qt::CaseInsensitive) != 0)
        return forms::TfrmBase::SelectGridCellValue(grid);
    // With no line there is nothing to hold locations.
    if (!requireEditing() || dtsDetail.isEmpty())
        return false;
    bool taken = false;
    RunShowingFailure([&] { taken = EditStorageLocations(lineContext(), this); });
    return taken;
}

void TfrmBaseOrder::btnColorSizeGroupClick()
{
    if (!btnColorSizeGroup || MP->DetailTableName.isEmpty())
        return;
    // The quantity column follows the focused grid column; an empty result means no size grid
    // applies.
    const QString quantity = ColorSizeQuantityColumn(*env().modules, *MP, 2, dbgDetail->focusedFieldName(), dtsDetail);
    if (!quantity.isEmpty())
        ShowColorSizeOfCurrentRow(env(), dtsDetail, quantity, false, this);
}

void TfrmBaseOrder::btnCheckInvoiceClick()
{
    if (!isEditing()) {
        forms::ShowTimedHint(NotEditingText());
        return;
    }
    // The invoice check is a callback that may be unset; with no lines there is nothing to check.
    if (!checkInvoice || dtsDetail.isEmpty())
        return;
    RunShowingFailure([&] { checkInvoice(*this); });
}

bool TfrmBaseOrder::headFieldReadOnly(const QWidget *control) const
{
    // Enabled, such a box would look editable (and its picker would change the field) while its value is not
    // the user's to type.
    const metadata::TModuleFieldClass *field = MP ? env().modules->GetModuleFieldRecord(MP->ModuleNo, 1, forms::HelpKeyword(control)) : nullptr;
    return field && field->ReadOnlyFlag;
}

QWidget *TfrmBaseOrder::abandonRemainderBox() const
{
    const QString column = MP ? MP->QuantityAbandonFinishFlagField : QString();
    // The flag's control is found by its field name, case ignored; a module without the flag gives
    // nullptr.
    for (QWidget *control : m_headControls)
        if (!column.isEmpty() && forms::HelpKeyword(control).compare(column, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

void TfrmBaseOrder::createAbandonRemainderBox()
{
    // The flag is the server's to set, so the head panel has no control of its own for it: the box sits in
    // the navigation bar beside the parent and child buttons.
    const QString column = MP->QuantityAbandonFinishFlagField;
    // Skipped when the module has no flag, the head lacks the column, or the head panel already
    // made its control.
    if (column.isEmpty() || !dtsMain.findField(column) || abandonRemainderBox())
        return;
    auto *box = new forms::FieldCheckBox(pnlOrderNavigatorBar);
    box->setObjectName(QStringLiteral("dynamicckb") + column);
    box->setText(env().modules->GetModuleFieldCaption(MP->ModuleNo, 1, column));
    forms::SetFieldIdentity(box, MP->ModuleNo, column);
    new forms::FieldBinder(*box, dtsMain, column);
    auto *bar = static_cast<QHBoxLayout *>(pnlOrderNavigatorBar->layout());
    // count() - 1 is the stretch added last, so the box lands right after the parent and sub-order
    // buttons.
    bar->insertWidget(bar->count() - 1, box);
    // Listed with the head controls, so setState and abandonRemainderBox find it.
    m_headControls << box;
}

void TfrmBaseOrder::QuantityAbandonFinishFlagOnClick()
{
    auto *box = qobject_cast<QCheckBox *>(abandonRemainderBox());
    // Changed only while browsing and where CanAbandonRemainder allows; the server writes the
    // flag.
    if (!box || isEditing() || !CanAbandonRemainder(lineContext()))
        return;
    RunShowingFailure([&] { UpdateAbandonRemainder(lineContext(), currentOrderNo(), box->isChecked()); });
    // Reopened even after a refusal, so the box shows the value the server holds.
    OpenOrderNo(KeyFieldValue);
}

bool TfrmBaseOrder::SelectOrderNo()
{
    // GetModuleProperty is asked for module 0 when MP is null.
    const metadata::TModuleClass *report = env().modules->GetModuleProperty(MP ? MP->ReportModuleNo : 0);
    QString orderNo;
    // False when there is no report module, the picker is cancelled or it returns no number.
    if (!report || !forms::SelectOrderNo(env(), report->ModuleCode, 0, 1, nullptr, {}, orderNo) || orderNo.isEmpty())
        return false;
    return OpenOrderNo(orderNo);
}

void TfrmBaseOrder::openFieldPicker(const metadata::TModuleFieldClass &field)
{
    // A line field focuses its grid column and opens that cell's picker; an unknown column opens
    // nothing.
    if (field.TableNo == 2) {
        if (dbgDetail->focusColumn(forms::ColumnOfFieldName(field.FieldName)))
            SelectGridCellValue(dbgDetail);
        return;
    }
    // A head field opens the pop-up edit whose field name matches; a field with no such control
    // does nothing.
    for (QWidget *control : m_headControls)
        if (auto *edit = qobject_cast<forms::PopUpEdit *>(control);
            edit && forms::HelpKeyword(edit).compare(field.FieldName, Qt::CaseInsensitive) == 0) {
            DBButtonEditSelectData(edit);
            return;
        }
}

void TfrmBaseOrder::btnGuideClick()
{
    if (!btnGuide->isEnabled() || !entryLine)
        return;
    OrderGuideHost host;
    host.btnSave = btnSave;
    host.btnNew = btnAdd;
    host.btnEdit = btnEdit;
    // The guide gets the item picker only when the entry line is shown.
    host.btnSelectDetailItem = entryLine->HasEntryLine() ? entryLine->btnSelectDetailItem : nullptr;
    host.btnAddDetailRow = btnAddNewRow;
    host.hasHead = [this] { return dtsMain.recNo() > 0; };
    host.pickExistingOrder = [this] { return SelectOrderNo(); };
    host.openPicker = [this](const metadata::TModuleFieldClass &field) { openFieldPicker(field); };
    RunShowingFailure([&] { RunOrderGuide(lineContext(), host); });
}

// ---- states

OrderRights TfrmBaseOrder::rights() const
{
    // Each right is looked up by its operation name.
    OrderRights r;
    r.add = GetOperationRight(QStringLiteral("add"));
    r.edit = GetOperationRight(QStringLiteral("edit"));
    r.remove = GetOperationRight(QStringLiteral("delete"));
    r.audit = GetOperationRight(QStringLiteral("audit"));
    r.unaudit = GetOperationRight(QStringLiteral("unaudit"));
    r.print = GetOperationRight(QStringLiteral("print"));
    r.exportData = GetOperationRight(QStringLiteral("export"));
    r.import = GetOperationRight(QStringLiteral("import"));
    return r;
}

bool TfrmBaseOrder::orderAudited() const
{
    const core::Field *flag = MP && !MP->AuditFlagField.isEmpty() ? dtsMain.findField(MP->AuditFlagField) : nullptr;
    // Audited only when the module has the flag, the head has a current record, and the value is
    // present and true.
    return flag && dtsMain.recNo() > 0 && !flag->isNull() && flag->asBoolean();
}

void TfrmBaseOrder::setState(OrderEditState state)
{
    m_state = state;
    // Before InitForm has made the buttons, only the state is recorded.
    if (!btnAdd)
        return;
    const OrderButtonStates s = ButtonStatesFor(state, rights(), orderLoaded(), orderAudited());
    btnAdd->setEnabled(s.add);
    btnEdit->setEnabled(s.edit);
    btnDelete->setEnabled(s.remove);
    btnCancel->setEnabled(s.cancel);
    btnSave->setEnabled(s.save);
    btnImport->setEnabled(s.import);
    btnAudit->setEnabled(s.audit);
    btnUnaudit->setEnabled(s.unaudit);
    btnCopy->setEnabled(s.copy);
    for (QWidget *w : {static_cast<QWidget *>(btnFirstOrder), static_cast<QWidget *>(btnPreviousOrder),
                       static_cast<QWidget *>(btnNextOrder), static_cast<QWidget *>(btnLastOrder),
                       static_cast<QWidget *>(ComboBoxAuditFlag), static_cast<QWidget *>(btnRefresh),
                       static_cast<QWidget *>(btnSearchOrder)})
        w->setEnabled(s.navigate);
    for (QPushButton *b : {btnAddNewRow, btnDeleteRow, btnDeleteAllRow, btnPaste, btnReloadDetail})
        if (b)
            b->setEnabled(s.lineEditing);
    btnExport->setEnabled(s.exportData);
    btnPrint->setEnabled(s.print);
    btnSubOrder->setEnabled(s.subOrder);
    if (btnSendOrder)
        btnSendOrder->setEnabled(!isEditing() && orderLoaded() && orderAudited());
    if (btnMapForeignLines)
        btnMapForeignLines->setEnabled(orderLoaded() && !orderAudited() && (isEditing() || rights().edit));
    // The grid is read-only unless the head may be edited.
    dbgDetail->gridReadOnly = !s.headEditable;
    for (QWidget *control : m_headControls)
        control->setEnabled(s.headEditable && !headFieldReadOnly(control));
    if (QWidget *abandon = abandonRemainderBox())
        abandon->setEnabled(CanAbandonRemainder(lineContext()));
    // The grid's menu offers what the buttons offer: a button the module hides (import of a retail sale) is no item.
    for (QAction *item : pmnDetail->actions())
        if (auto *button = item->data().value<QPushButton *>()) {
            item->setVisible(!button->isHidden());
            item->setEnabled(button->isEnabled());
        }
    refreshAuditLabel();
}

void TfrmBaseOrder::refreshAuditLabel()
{
    const bool audited = orderAudited();
    // An audited order gets a red border around its label; an unaudited one gets no style.
    lblAuditFlagName->setText(forms::Translate(audited ? QStringLiteral("已审核") : QStringLiteral("未审核")));
    lblAuditFlagName->setStyleSheet(audited ? QStringLiteral("color: red; border: 1px solid red;") : QString());
    // No audit flag but an auditor number means the order was unaudited, so the captions speak of
    // unauditing.
    const bool unauditedBefore = !audited && !HeadText(dtsMain, MP ? MP->AuditorNoField : QString()).isEmpty();
    lblAuditDate->setText(forms::Translate(unauditedBefore ? QStringLiteral("反审核日期") : QStringLiteral("审核日期")));
    lblAuditorName->setText(forms::Translate(unauditedBefore ? QStringLiteral("反审核员") : QStringLiteral("审核员")));
}

void TfrmBaseOrder::refreshPrintCaption()
{
    if (!btnPrint)
        return;
    const QString caption = btnPrint->text();
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    const QString keyText = open >= 0 ? caption.mid(open) : QString();
    // The head's printed count decides between the printed caption with its count and the plain
    // print caption.
    const int printed = HeadText(dtsMain, MP->PrintedCountField).toInt();
    btnPrint->setText(printed != 0 ? forms::Translate(QStringLiteral("已打印")) + QStringLiteral("(") + QString::number(printed) +
                                         QStringLiteral(") ") + keyText
                                   : forms::Translate(QStringLiteral("打印")) + QLatin1Char(' ') + keyText);
}

bool TfrmBaseOrder::requireEditing()
{
    if (isEditing())
        return true;
    forms::ShowTimedHint(NotEditingText());
    return false;
}

// ---- opening and navigating

qint64 TfrmBaseOrder::currentOrderNo() const { return KeyFieldValue.toLongLong(); }

QString TfrmBaseOrder::orderDateColumn() const
{
    // OrderDate when the module names no date field.
    return MP->OrderDateField.isEmpty() ? QStringLiteral("OrderDate") : MP->OrderDateField;
}

bool TfrmBaseOrder::OpenOrderNo(const QString &strOrderNo)
{
    if (!MP)
        return false;
    // Asks for the head (table 1) matching the number; an empty number gives an empty head with
    // its columns.
    const sql::ModuleDataRequest head{.kind = sql::ModuleRequestKind::SqlData, .moduleNo = MP->ModuleNo, .tableNo = 1,
                                      .condition = sql::OrderMasterCondition(strOrderNo)};
    // On failure nothing else changes and the caller learns it.
    if (!server::GetModuleData(dtsMain, head))
        return false;
    dtsMain.first();
    // The key comes from the loaded head, so an unknown number leaves it empty.
    KeyFieldValue = dtsMain.recNo() > 0 ? HeadText(dtsMain, OrderNoColumn) : QString();
    edtOrderNo->setText(KeyFieldValue);
    // Finance fields are masked unless the employee may view them or is an administrator.
    forms::SetFinanceFieldMask(dtsMain, MP->MasterFinanceFieldList, env().employee.canViewFinanceField ||
                                                                        env().employee.systemAdministrator);
    // Handlers are attached on each open.
    attachHeadHandlers();
    openLines(KeyFieldValue);
    // Every open leaves the window browsing.
    setState(OrderEditState::Browse);
    // What the mapping tables learnt since the document came is stored at once.
    if (btnMapForeignLines && btnMapForeignLines->isEnabled())
        mapForeignLines(false);
    refreshPrintCaption();
    refreshPaymentPanel();
    // True for an empty number or a found order; false when the number named no order.
    return strOrderNo.isEmpty() || !KeyFieldValue.isEmpty();
}

void TfrmBaseOrder::attachHeadHandlers()
{
    // A new customer brings its discount to every goods line.
    core::Field *customer = MP->CustomerNoField.isEmpty() ? nullptr : dtsMain.findField(MP->CustomerNoField);
    // A head customer change is passed on only when the module has a customer field, a discount
    // field and an entry line, and only while editing.
    if (customer && !MP->DiscountRateField.isEmpty() && entryLine)
        customer->setChangeHandler([this](core::Field &) {
            if (isEditing())
                entryLine->lines().HeadCustomerChanged();
        });
}

void TfrmBaseOrder::openLines(const QString &orderNo)
{
    if (MP->DetailTableName.isEmpty())
        return;
    const sql::ModuleDataRequest lines{.kind = sql::ModuleRequestKind::SqlData, .moduleNo = MP->ModuleNo, .tableNo = 2,
                                       .condition = sql::OrderDetailCondition(*MP, orderNo)};
    // The grid and the line controls follow once, when the lines stand as they will be shown.
    const ControlsDisabled quietLines(dtsDetail);
    if (server::GetModuleData(dtsDetail, lines))
        afterLinesOpen();
}

void TfrmBaseOrder::afterLinesOpen()
{
    OrderSerialNo = 0;
    if (const core::Field *serial = dtsDetail.findField(SerialNoColumn)) {
        for (int row = 0; row < dtsDetail.recordCount(); ++row)
            OrderSerialNo = std::max(OrderSerialNo, int(dtsDetail.valueAt(row, serial->index()).toInt64()));
    }
    const bool mayView = env().employee.canViewFinanceField || env().employee.systemAdministrator;
    forms::SetFinanceFieldMask(dtsDetail, MP->DetailFinanceFieldList, mayView);
    forms::SetFinanceColumnMask(*dbgDetail, MP->DetailFinanceFieldList, mayView);
    const QString quantity = MP->QuantityField;
    // Zero and empty quantities are hidden when the module always filters them, or only once the
    // order is audited.
    if (!quantity.isEmpty() && dtsDetail.findField(quantity) &&
        (MP->FilterZeroQuantity || (MP->FilterZeroQuantityAfterAudit && orderAudited()))) {
        dtsDetail.setFilterText(quantity + QStringLiteral("<>0 and ") + quantity + QStringLiteral("<>null"));
        dtsDetail.setFiltered(true);
    }
    // Line field handlers are attached on each open.
    if (entryLine)
        entryLine->lines().AttachFieldHandlers();
    attachPaymentLineHandler();
    dtsDetail.first();
}

bool TfrmBaseOrder::OpenDefaultOrderNo()
{
    // A known number (refresh, or a number passed in on opening) is reopened; when it opens no
    // order the key is cleared and a payment for that number is tried.
    if (!KeyFieldValue.isEmpty()) {
        const QString wanted = KeyFieldValue;
        if (OpenOrderNo(wanted))
            return true;
        KeyFieldValue.clear();
        return startPaymentOf(wanted);
    }
    // Without a number the first order of the current filter opens.
    NavigateOrder(1);
    return !KeyFieldValue.isEmpty();
}

void TfrmBaseOrder::NavigateOrder(int navigateFlag)
{
    // No navigating away from a document being edited.
    if (!MP || isEditing())
        return;
    // Non-administrators see only their own retail orders; everyone else passes creator 0.
    const bool ownOrdersOnly = !env().employee.systemAdministrator && MP->ModuleCode == QLatin1String("frmRetailOrder");
    const int creatorNo = ownOrdersOnly ? env().employee.employeeNo : 0;
    RunShowingFailure([&] {
        const qint64 found = server().navigate(ComboBoxAuditFlag->currentIndex(), navigateFlag, currentOrderNo(), creatorNo);
        // A search that finds nothing opens an empty head.
        OpenOrderNo(found > 0 ? QString::number(found) : QString());
    });
}

bool TfrmBaseOrder::RunShowingFailure(const std::function<void()> &steps)
{
    // True only when every step ran; any exception other than these two reaches the caller.
    try {
        steps();
        return true;
    } catch (const OrderCallFailed &failure) {
        forms::ShowErrorMessage(failure.text());
    } catch (const core::DataSetError &error) {
        forms::ShowErrorMessage(error.message());
    }
    return false;
}

// ---- new, edit, cancel

void TfrmBaseOrder::btnAddClick()
{
    // Checked again, since this is also reached from other steps than the button.
    if (!btnAdd || btnAdd->isHidden() || !btnAdd->isEnabled())
        return;
    NewOrder();
}

bool TfrmBaseOrder::NewOrder()
{
    return RunShowingFailure([&] {
        // Clearing the key and opening an empty number gives empty data sets that already have
        // their columns.
        KeyFieldValue.clear();
        if (!OpenOrderNo(QString()))
            return;
        // Server time, not the local clock, for the creation and order dates.
        const QDateTime now = server().serverNow();
        dtsMain.append();
        SetIfPresent(dtsMain, MP->CreatorNoField, core::Value(qint64(env().employee.employeeNo)));
        SetIfPresent(dtsMain, MP->CreateDateField, core::Value(now));
        // Shown from the start; saving a new order stamps it again.
        SetIfPresent(dtsMain, orderDateColumn(), core::Value(now));
        setState(OrderEditState::Insert);
        // The last partners are filled when the option or the retail setting asks for it.
        if (IsOptionOn(AutoSelectLastDataAfterCreatedNew) || RetailSettings::forModule(MP->ModuleCode).SelectLastDataAfterNew)
            fillLastPartners();
        // A monthly document starts on the server's current year and month, with its lines loaded
        // at once.
        if (MonthlyLineSourceOf(MP->ModuleCode) && dtsMain.findField(QStringLiteral("BusinessYear")) &&
            dtsMain.findField(QStringLiteral("BusinessMonth"))) {
            const QDate today = server().serverNow().date();
            SetIfPresent(dtsMain, QStringLiteral("BusinessYear"), core::Value(qint64(today.year())));
            SetIfPresent(dtsMain, QStringLiteral("BusinessMonth"), core::Value(qint64(today.month())));
            ReloadDetail();
        }
        // The clerk's next key is a goods code (the head's keys reach their boxes from anywhere).
        if (entryLine && entryLine->edtDetailItem->isVisibleTo(this))
            entryLine->edtDetailItem->setFocus();
    });
}

void TfrmBaseOrder::btnEditClick()
{
    if (btnEdit->isHidden() || !btnEdit->isEnabled())
        return;
    // Editing is only a state change here; nothing is read from the server again.
    setState(OrderEditState::Edit);
}

void TfrmBaseOrder::btnCancelClick()
{
    if (btnCancel->isHidden() || !btnCancel->isEnabled())
        return;
    // Both data sets drop unposted changes.
    dtsMain.cancel();
    dtsDetail.cancel();
    // Set directly to browse so OpenDefaultOrderNo's navigation is not blocked by the editing
    // test.
    m_state = OrderEditState::Browse;
    OpenDefaultOrderNo();
}

void TfrmBaseOrder::btnRefreshClick()
{
    if (!btnRefresh->isEnabled())
        return;
    // Reopens the current order, or the first one when there is none.
    OpenDefaultOrderNo();
}

// ---- save

QString TfrmBaseOrder::CheckBeforeSaveOrder()
{
    // Invoice codes are checked first; change is given before anything else is checked.
    if (QString error = CheckInvoiceCodes(dtsDetail, [](const QString &text) { return forms::Translate(text); }); !error.isEmpty())
        return error;
    giveChange();
    // Only allocate-out orders have the warehouse check below.
    if (MP->ModuleCode != QLatin1String("frmAllocateOutOrder"))
        return {};
    // The receiving warehouse is the head column named by the primary sub-module's warehouse
    // field.
    const metadata::TModuleClass *receiving = env().modules->GetModuleProperty(MP->PrimarySubModuleNo);
    const QString from = HeadText(dtsMain, MP->WarehouseNoField);
    const QString to = receiving ? HeadText(dtsMain, receiving->WarehouseNoField) : QString();
    // A missing sending warehouse or two different warehouses pass.
    if (from.isEmpty() || from != to)
        return {};
    return QStringLiteral("【") + T("调出仓库名称") + QStringLiteral("】, 【") + T("调入仓库名称") + QStringLiteral("】: ") +
           LineBreak + T("不允许两者相同。");
}

QString TfrmBaseOrder::CheckOrderSpecial()
{
    // Only windows with the reload button (monthly documents) check for another document of the
    // same year and month.
    if (btnReloadDetail) {
        qint64 another = 0;
        return CheckYearMonthInAnotherOrder(another);
    }
    return {};
}

QString TfrmBaseOrder::CheckYearMonthInAnotherOrder(qint64 &intAnotherOrderNo)
{
    intAnotherOrderNo = 0;
    const int year = HeadText(dtsMain, QStringLiteral("BusinessYear")).toInt();
    const int month = HeadText(dtsMain, QStringLiteral("BusinessMonth")).toInt();
    // The server fills the other order's number; the current order is excluded from the search.
    server().anotherOrderOfYearMonth(year, month, currentOrderNo(), intAnotherOrderNo);
    if (intAnotherOrderNo > 0)
        return T("系统检测到已经存在有当前年份当前月份的单据。当前的单据将无法保存。");
    return {};
}

QString TfrmBaseOrder::CheckOrderData()
{
    // Posted first, so the checks see the values being typed.
    PostIfEditing(dtsMain);
    PostIfEditing(dtsDetail);
    if (QString error = RequiredFieldsError(*env().modules, MP->ModuleNo, 1, dtsMain); !error.isEmpty())
        return error;
    if (QString error = RequiredFieldsError(*env().modules, MP->ModuleNo, 2, dtsDetail); !error.isEmpty())
        return error;
    if (QString error = CheckOrderLines(lineContext(), DetailInputKeyField); !error.isEmpty())
        return error;
    // The payment is checked last, after fields and lines pass.
    return checkPayment();
}

QString TfrmBaseOrder::SaveOrder()
{
    const ControlsDisabled quietLines(dtsDetail);
    PostIfEditing(dtsMain);
    PostIfEditing(dtsDetail);
    // Flags and head totals are brought up to date before any check reads them.
    ClearNullFlags(*MP, dtsMain, dtsDetail);
    RecomputeHeadTotals(*env().modules, *MP, dtsMain, dtsDetail);
    // A foreign document is mapped, asking the user, before the checks.
    if (QString error = MP->IsForeign ? mapForeignLines(true) : QString(); !error.isEmpty())
        return error;
    if (QString error = CheckOrderData(); !error.isEmpty())
        return error;
    const OrderServer calls = server();
    // A new payment comes with the number of the document it pays.
    if (KeyFieldValue.isEmpty() && !(paymentPanel && HeadText(dtsMain, OrderNoColumn).toLongLong() > 0)) {
        SetIfPresent(dtsMain, orderDateColumn(),
                     core::Value(calls.serverNow()));
        // A proposed number of 0 means the server gave none.
        const qint64 proposed = calls.newOrderNo();
        if (proposed == 0)
            return T("无法生成新的单据编号。");
        // Starting from the proposal, existsOrderNo tests each candidate until one is free.
        const qint64 number = FirstFreeOrderNo(proposed, [&](qint64 n) { return calls.existsOrderNo(n); });
        SetIfPresent(dtsMain, OrderNoColumn, core::Value(number));
    }
    // The editor and edit time are stamped on every save.
    SetIfPresent(dtsMain, MP->EditorNoField, core::Value(qint64(env().employee.employeeNo)));
    SetIfPresent(dtsMain, MP->EditDateField, core::Value(calls.serverNow()));
    // Posted again, since the stamps above may have put the head in edit.
    PostIfEditing(dtsMain);
    if (QString error = BeforeApplyMaster(); !error.isEmpty())
        return error;
    // The head goes before the lines; a non-zero hint is the server's refusal.
    if (const int hint = calls.applyUpdates(dtsMain, 1); hint != 0)
        return server::HintText(hint);
    // The saved head's number, which the lines are stamped with.
    KeyFieldValue = HeadText(dtsMain, OrderNoColumn);
    return SaveOrderDetail();
}

QString TfrmBaseOrder::BeforeApplyMaster()
{
    // Only modules that update accounts and have a points column set points.
    if (MP->UpdateAccountFlag == 0 || MP->CustomerConsumptionPointsField.isEmpty() ||
        !dtsMain.findField(MP->CustomerConsumptionPointsField))
        return {};
    const core::Field *deposit = dtsMain.findField(MP->CustomerDepositAmountField);
    const core::Field *paid = dtsMain.findField(MP->SumAccountPaymentAmountField);
    // Points are the deposit plus the paid amount: 50 and 120 give 170.
    const core::Currency points = (deposit ? deposit->asCurrency() : core::Currency()) + (paid ? paid->asCurrency() : core::Currency());
    SetIfPresent(dtsMain, MP->CustomerConsumptionPointsField, core::Value(points));
    PostIfEditing(dtsMain);
    return {};
}

QString TfrmBaseOrder::SaveOrderDetail()
{
    if (MP->DetailTableName.isEmpty())
        return {};
    // New lines are numbered from OrderSerialNo and stamped with the order's number, in OrderNo
    // unless the module names another column.
    NumberNewLines(dtsDetail, SerialNoColumn, OrderSerialNo);
    StampLinesWithOrderNo(dtsDetail, MP->DetailTableRefKeyField.isEmpty() ? OrderNoColumn : MP->DetailTableRefKeyField,
                          currentOrderNo());
    if (const int hint = server().applyUpdates(dtsDetail, 2); hint != 0)
        return server::HintText(hint);
    return {};
}

QString TfrmBaseOrder::AfterSaveOrder()
{
    // Inventory checks update profit and loss quantities; whole tells the server it is a full
    // check.
    const bool partial = MP->ModuleCode == QLatin1String("frmCheckInventoryOrder");
    const bool whole = MP->ModuleCode == QLatin1String("frmCheckAllInventoryOrder");
    if (partial || whole) {
        if (const int hint = server().updateProfitLossQuantity(KeyFieldValue, whole); hint != 0)
            return server::HintText(hint);
    }
    // A foreign document remembers the partner's account set after saving.
    return MP->IsForeign ? RememberPartnerAccountSet(lineContext()) : QString();
}

bool TfrmBaseOrder::saveSteps(bool &checksPassed)
{
    // Read before saving, since saving sets the key.
    const bool newOrder = KeyFieldValue.isEmpty();
    // A non-empty error is shown and stops the save.
    auto failed = [](const QString &error) {
        if (error.isEmpty())
            return false;
        forms::ShowErrorMessage(error);
        return true;
    };
    if (failed(CheckBeforeSaveOrder()))
        return false;
    // Set once the first check passes, so the partners are remembered even when a later step
    // fails.
    checksPassed = true;
    if (failed(CheckOrderSpecial()) || failed(SaveOrder()) || failed(AfterSaveOrder()))
        return false;
    KeyFieldValue = HeadText(dtsMain, OrderNoColumn);
    const OrderServer calls = server();
    if (!MP->ProcedureAfterSave.isEmpty())
        calls.execProcedureAfterSave(currentOrderNo());
    calls.saveOperationLog(env().employee.employeeNo,
                           SaveLogText(newOrder, env().modules->GetModuleNameByNo(MP->ModuleNo), KeyFieldValue));
    // Browse is set before reopening, so the saved order shows as it is stored.
    m_state = OrderEditState::Browse;
    OpenOrderNo(KeyFieldValue);
    return true;
}

void TfrmBaseOrder::btnSaveClick()
{
    if (btnSave->isHidden() || !btnSave->isEnabled())
        return;
    bool checksPassed = false;
    bool saved = false;
    RunShowingFailure([&] { saved = saveSteps(checksPassed); });
    // Partners are remembered whenever the first check passed, whether or not the save succeeded.
    if (checksPassed)
        rememberLastPartners();
    // Auditing follows only a successful save.
    if (saved && IsOptionOn(AutoAuditAfterSaved))
        btnAuditClick();
}

void TfrmBaseOrder::fillLastPartners()
{
    QSettings ini(lineContext().userParametersFile(), QSettings::IniFormat);
    const metadata::ModuleStores &stores = *env().modules;
    for (const QString &column : HeadPartnerKeyColumns(*MP)) {
        const metadata::TModuleFieldClass *field = stores.GetModuleFieldByKeyField(MP->ModuleNo, 1, column);
        // Keys are stored per module and column, as ModuleCode/CustomerNo.
        QString key = ini.value(MP->ModuleCode + QLatin1Char('/') + column).toString();
        // For retail orders the customer is the first record of the customer cache, not the one
        // remembered.
        if (column == MP->CustomerNoField && MP->ModuleCode == QLatin1String("frmRetailOrder") && field) {
            const core::DataSet *customers = env().caches->GetSyncedBaseDataSet(stores.GetModuleCodeByNo(field->RefModuleNo));
            const metadata::TModuleClass *customerModule = stores.GetModuleProperty(field->RefModuleNo);
            key = customers && customerModule && customers->recordCount() > 0
                      ? customers->valueAt(0, customers->fieldByName(customerModule->PrimaryKeyField).index()).toString()
                      : QString();
        }
        if (!key.isEmpty())
            FillHeadPartner(lineContext(), column, key);
    }
}

void TfrmBaseOrder::rememberLastPartners()
{
    // Without a data path nothing is remembered.
    if (env().softwareDataPath.isEmpty())
        return;
    QSettings ini(lineContext().userParametersFile(), QSettings::IniFormat);
    // Only these three columns are remembered, each where the head has it.
    for (const QString &column : {QStringLiteral("CustomerNo"), QStringLiteral("SupplierNo"), QStringLiteral("WarehouseNo")}) {
        if (dtsMain.findField(column))
            ini.setValue(MP->ModuleCode + QLatin1Char('/') + column, HeadText(dtsMain, column));
    }
}

// ---- audit and unaudit

QString TfrmBaseOrder::CheckBeforeAudit()
{
    if (QString error = CheckOrderData(); !error.isEmpty())
        return error;
    // The parent check runs only after the data checks pass.
    return CheckQuantitiesAgainstParent(lineContext(), currentOrderNo());
}

void TfrmBaseOrder::btnAuditClick()
{
    if (btnAudit->isHidden() || !btnAudit->isEnabled() || MP->AuditFlagField.isEmpty())
        return;
    RunShowingFailure([&] {
        // The order is reopened first, so the checks and the audit see the stored version.
        if (!OpenOrderNo(KeyFieldValue))
            return;
        if (const QString error = CheckBeforeAudit(); !error.isEmpty()) {
            forms::ShowHintMessage(error);
            return;
        }
        if (!partnerReadyForSending())
            return;
        // Lines with a positive shelf life, both dates and ExpirationFlag set count as expired;
        // any such line stops the audit. Without all four columns nothing is counted.
        if (MP->WarnGoodsShelfLifeExpirationBeforeAudit) {
            int expired = 0;
            const core::Field *days = dtsDetail.findField(QStringLiteral("ShelfLifeDays"));
            const core::Field *made = dtsDetail.findField(QStringLiteral("ProductionDate"));
            const core::Field *expires = dtsDetail.findField(QStringLiteral("ExpirationDate"));
            const core::Field *flag = dtsDetail.findField(QStringLiteral("ExpirationFlag"));
            for (int row = 0; days && made && expires && flag && row < dtsDetail.recordCount(); ++row)
                expired += dtsDetail.valueAt(row, days->index()).toInt64() > 0 && !dtsDetail.valueAt(row, made->index()).isNull() &&
                           !dtsDetail.valueAt(row, expires->index()).isNull() && dtsDetail.valueAt(row, flag->index()).toBool();
            if (expired > 0) {
                forms::ShowHintMessage(QString::number(expired) + QStringLiteral(" SKU 【") + T("保质期（天）") +
                                       QStringLiteral("】") + T("已到期。"));
                return;
            }
        }
        // true audits; btnUnauditClick passes false.
        const ServerRefusal refusal = server().audit(env().employee.employeeNo, KeyFieldValue, true);
        if (refusal.hint != 0) {
            forms::ShowErrorMessage(RefusalText(refusal, env().modules->GetModuleFieldCaption(MP->ModuleNo, 2, QStringLiteral("UniqueCode"))));
            return;
        }
        OpenOrderNo(KeyFieldValue);
        // The success notice is left out when payment must follow the audit.
        if (!MustPayAfterAudited)
            showAuditSuccess();
        // A payment that is not made unaudits the order again.
        if (MustPayAfterAudited && !PayNow(*this)) {
            forms::ShowHintMessage(T("未支付。"));
            btnUnauditClick();
            return;
        }
        // Printing, sending, going to the payment, closing and starting a new order follow in this
        // order; closing skips the rest.
        if (IsOptionOn(AutoPrintAfterAudited))
            btnPrintClick();
        sendIfOptionOn();
        if (IsOptionOn(AutoGotoPaymentOrderAfterAudited))
            GotoPaymentOrder(*this);
        if (AutoCloseAfterAudited) {
            close();
            return;
        }
        if (IsOptionOn(AutoCreateNewAfterAudited))
            btnAddClick();
        refreshMapCount();
    });
}

void TfrmBaseOrder::showAuditSuccess()
{
    const metadata::ModuleStores &stores = *env().modules;
    QStringList details;
    auto entry = [&](const QString &moduleCode, const QString &text) {
        // Each entry is the module's image index, "=", then the text.
        details << QString::number(stores.GetModuleImageIndex(moduleCode)) + QLatin1Char('=') + text;
    };
    const QString customer = HeadText(dtsMain, QStringLiteral("CustomerNo"));
    // A customer of "0" counts as none.
    const bool hasCustomer = !customer.isEmpty() && customer != QLatin1String("0");
    if (MP->UpdateInventoryFlag != 0) {
        // The inventory total is the head column "Sum" plus the inventory quantity field, signed
        // by the module's inventory flag.
        entry(QStringLiteral("frmReportInventory"), QStringLiteral("【") + T("库存数量") + QStringLiteral("】") +
                                                        Sign(MP->UpdateInventoryFlag) + QLatin1Char(' ') +
                                                        HeadText(dtsMain, QStringLiteral("Sum") + MP->InventoryQuantityField));
        if (hasCustomer && MP->UpdateCustomerConsumptionQuantityFlag)
            entry(QStringLiteral("frmCustomer"), QStringLiteral("【") + T("客户消费数量") + QStringLiteral("】") +
                                                     Sign(-MP->UpdateInventoryFlag) + QLatin1Char(' ') +
                                                     HeadText(dtsMain, MP->SumQuantityField));
    }
    const QString paid = HeadText(dtsMain, MP->SumAccountPaymentAmountField);
    // The account entry appears only for a non-zero paid amount.
    if (MP->UpdateAccountFlag != 0 && !paid.isEmpty() && paid.toDouble() != 0) {
        entry(QStringLiteral("frmAccount"), QStringLiteral("【") + T("账户金额") + QStringLiteral("】") +
                                                Sign(MP->UpdateAccountFlag) + QLatin1Char(' ') + paid);
        if (hasCustomer && MP->UpdateCustomerConsumptionAmountFlag)
            entry(QStringLiteral("frmCustomer"), QStringLiteral("【") + T("客户消费金额") + QStringLiteral("】") +
                                                     Sign(MP->UpdateAccountFlag) + QLatin1Char(' ') + paid);
    }
    if (const metadata::TModuleClass *sub = stores.GetModuleProperty(MP->PrimarySubModuleNo))
        entry(sub->ModuleCode, T("您可以操作本单据的下级单据。") + LineBreak + T("下级单据") + QStringLiteral(" : 【") +
                                   forms::Translate(sub->ModuleName) + QStringLiteral("】"));
    const metadata::TModuleClass *payment = stores.GetModuleProperty(MP->PaymentModuleNo);
    // A payment module that is also the primary sub-module is already named above.
    if (payment && payment->ModuleNo != MP->PrimarySubModuleNo)
        entry(payment->ModuleCode, T("您可以操作本单据的支付单据。") + LineBreak + T("支付单据") + QStringLiteral(" : 【") +
                                       forms::Translate(payment->ModuleName) + QStringLiteral("】"));
    forms::ShowTimedHintList(T("审核成功。"), details);
}

void TfrmBaseOrder::refreshMapCount()
{
    // Only modules that require auditing refresh their count.
    if (MP->RequireAudit && refreshMapOfModule)
        refreshMapOfModule(MP->ModuleNo);
}

void TfrmBaseOrder::btnUnauditClick()
{
    if (btnUnaudit->isHidden() || !btnUnaudit->isEnabled() || MP->AuditFlagField.isEmpty())
        return;
    const metadata::ModuleStores &stores = *env().modules;
    // A module whose lines come from this one blocks unauditing when this head's column for that
    // module holds another order's number.
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &other = *stores.ModuleAt(i);
        if (other.DetailSourceModuleNo != MP->ModuleNo || other.DetailTableRefKeyField.isEmpty())
            continue;
        const QString taken = HeadText(dtsMain, other.DetailTableRefKeyField);
        if (taken.isEmpty() || taken == KeyFieldValue)
            continue;
        forms::ShowErrorMessage(server::HintTextOfCode(QStringLiteral("OrderHint_UsedByAnotherOrder")) + LineBreak + LineBreak +
                                forms::Translate(other.ModuleName) + QStringLiteral(": 【") + taken + QStringLiteral("】"));
        return;
    }
    // The partner check comes before the server is asked, so a failed check changes nothing.
    if (!partnerReadyForSending())
        return;
    RunShowingFailure([&] {
        const ServerRefusal refusal = server().audit(env().employee.employeeNo, KeyFieldValue, false);
        if (refusal.hint != 0) {
            forms::ShowErrorMessage(RefusalText(refusal, stores.GetModuleFieldCaption(MP->ModuleNo, 2, QStringLiteral("UniqueCode"))));
            return;
        }
        OpenOrderNo(KeyFieldValue);
        // The partner is told of the unaudit too when sending is on.
        sendIfOptionOn();
        refreshMapCount();
    });
}

// ---- delete

QString TfrmBaseOrder::CheckBeforeDeleteOrder() { return {}; }
// Empty by default; DeleteOrder runs BeforeDeleteOrder before the server delete and
// AfterDeleteOrder after it.
QString TfrmBaseOrder::BeforeDeleteOrder() { return {}; }
void TfrmBaseOrder::OrderSpareHook() {}
void TfrmBaseOrder::AfterDeleteOrder() {}

QString TfrmBaseOrder::DeleteOrder()
{
    if (QString error = BeforeDeleteOrder(); !error.isEmpty())
        return error;
    // A refusal is turned into text naming the module and number that use the order.
    const ServerRefusal refusal = server().deleteOrder(env().employee.employeeNo, KeyFieldValue);
    if (refusal.hint != 0)
        return server::DescribeUsage(refusal.hint, refusal.useModuleNo, refusal.keyFieldValue);
    AfterDeleteOrder();
    return {};
}

void TfrmBaseOrder::btnDeleteClick()
{
    if (btnDelete->isHidden() || !btnDelete->isEnabled())
        return;
    // The question comes first; a window with no order number then deletes nothing.
    if (!forms::AskDangerQuestion(T("被删除的数据将不可恢复。") + LineBreak + T("确定要删除该资料吗？"), T("删除"), 8) ||
        KeyFieldValue.isEmpty())
        return;
    RunShowingFailure([&] {
        QString error = CheckBeforeDeleteOrder();
        if (error.isEmpty())
            error = DeleteOrder();
        if (!error.isEmpty()) {
            forms::ShowErrorMessage(error);
            return;
        }
        // After a delete the first order of the filter opens.
        KeyFieldValue.clear();
        NavigateOrder(1);
    });
}

// ---- lines

void TfrmBaseOrder::AddDetailRow()
{
    // A new line gets the next serial number when the lines have that column.
    dtsDetail.append();
    if (dtsDetail.findField(SerialNoColumn))
        SetIfPresent(dtsDetail, SerialNoColumn, core::Value(qint64(++OrderSerialNo)));
}

bool TfrmBaseOrder::DeleteDetailRow()
{
    // recNo 0 means no current line, which also ends btnDeleteAllRowClick's loop.
    if (dtsDetail.recNo() == 0)
        return false;
    // A line not yet posted is cancelled instead of deleted.
    if (dtsDetail.state() == core::DataSetState::Insert) {
        dtsDetail.cancel();
        return true;
    }
    dtsDetail.remove();
    return true;
}

void TfrmBaseOrder::ReloadDetail()
{
    const int year = HeadText(dtsMain, QStringLiteral("BusinessYear")).toInt();
    const int month = HeadText(dtsMain, QStringLiteral("BusinessMonth")).toInt();
    // Nothing is loaded until both year and month are set.
    if (year == 0 || month == 0)
        return;
    qint64 another = 0;
    // When another document already covers the month, its number can be opened instead; nothing is
    // added.
    if (const QString error = CheckYearMonthInAnotherOrder(another); !error.isEmpty()) {
        if (forms::AskQuestion(error + LineBreak + T("是否要跳转到该单据？"), T("跳转"), 864))
            OpenOrderNo(QString::number(another));
        return;
    }
    const MonthlyLineSource *source = MonthlyLineSourceOf(MP->ModuleCode);
    if (!source)
        return;
    // The current line is posted before lines are appended.
    PostIfEditing(dtsDetail);
    const ControlsDisabled quietLines(dtsDetail);
    // Lines are appended first; accounts are then copied onto every line.
    appendMonthlyLines(*source);
    copyAccountsOfNewestOrder(QString::fromLatin1(source->lineKey));
}

void TfrmBaseOrder::appendMonthlyLines(const MonthlyLineSource &source)
{
    const QString lineKey = QString::fromLatin1(source.lineKey);
    const metadata::TModuleFieldClass *reference = env().modules->GetModuleFieldByKeyField(MP->ModuleNo, 2, lineKey);
    // Needs the line key's field to refer to a module, a cache and the key column in the lines.
    if (!reference || reference->RefModuleNo <= 0 || !env().caches || !dtsDetail.findField(lineKey))
        return;
    const metadata::TModuleClass *referenced = env().modules->GetModuleProperty(reference->RefModuleNo);
    const core::DataSet *records = env().caches->GetSyncedBaseDataSet(env().modules->GetModuleCodeByNo(reference->RefModuleNo));
    const core::Field *recordKey = records && referenced ? records->findField(referenced->PrimaryKeyField) : nullptr;
    if (!recordKey)
        return;   // a cache that could not be read has said so
    const QStringList copied = CopiedColumns(source, *MP);
    // Keys already present are skipped: lines holding 3 and 5 with records 3, 5 and 7 add only 7.
    QSet<QString> present = ColumnTexts(dtsDetail, lineKey);
    for (int row = 0; row < records->recordCount(); ++row) {
        const QString key = records->valueAt(row, recordKey->index()).toString();
        if (key.isEmpty() || present.contains(key))
            continue;
        present.insert(key);
        AddDetailRow();
        env().caches->FillReferencedFields(dtsDetail, MP->ModuleNo, 2, reference->RefModuleNo, key, lineKey);
        for (const QString &column : copied) {
            const core::Field *from = records->findField(column);
            if (core::Field *to = dtsDetail.findField(column); from && to)
                to->setValue(records->valueAt(row, from->index()));
        }
        // Display columns of every reference are filled again from the keys just set.
        refillLineReferences();
        dtsDetail.post();
    }
}

void TfrmBaseOrder::copyAccountsOfNewestOrder(const QString &lineKey)
{
    const QString accountName = env().modules->GetDetailAccountNoFieldName(*MP);
    if (MP->AccountNoField.isEmpty() || !dtsDetail.findField(MP->AccountNoField))
        return;
    // The newest order's lines are the source of each line's account.
    const qint64 newest = server().maxOrderNo();
    if (newest <= 0)
        return;
    core::DataSet newestLines;
    const sql::ModuleDataRequest request{.kind = sql::ModuleRequestKind::SqlData, .moduleNo = MP->ModuleNo, .tableNo = 2,
                                         .condition = sql::OrderDetailCondition(*MP, QString::number(newest))};
    const core::Field *keyOfNewest = server::GetModuleData(newestLines, request) ? newestLines.findField(lineKey) : nullptr;
    if (!keyOfNewest)
        return;
    // With a key repeated in the newest lines, the last row wins.
    QHash<QString, int> rowOfKey;
    for (int row = 0; row < newestLines.recordCount(); ++row)
        rowOfKey.insert(newestLines.valueAt(row, keyOfNewest->index()).toString(), row);
    QStringList columns{MP->AccountNoField};
    if (!accountName.isEmpty())
        columns << forms::ColumnOfFieldName(accountName);
    // Every line is visited, the ones loaded before too, and given the account of its key's row.
    for (dtsDetail.first(); !dtsDetail.eof(); dtsDetail.next()) {
        const int row = rowOfKey.value(dtsDetail.fieldByName(lineKey).asString(), -1);
        if (row < 0)
            continue;
        dtsDetail.edit();
        for (const QString &column : columns) {
            const core::Field *from = newestLines.findField(column);
            if (core::Field *to = dtsDetail.findField(column); from && to)
                to->setValue(newestLines.valueAt(row, from->index()));
        }
        dtsDetail.post();
    }
}

void TfrmBaseOrder::btnAddNewRowClick()
{
    if (!btnAddNewRow->isEnabled() || !requireEditing())
        return;
    RunShowingFailure([&] {
        // The current line is posted before another is appended.
        PostIfEditing(dtsDetail);
        AddDetailRow();
    });
}

void TfrmBaseOrder::btnDeleteRowClick()
{
    if (!btnDeleteRow->isEnabled() || !requireEditing())
        return;
    RunShowingFailure([&] { DeleteDetailRow(); });
}

void TfrmBaseOrder::btnDeleteAllRowClick()
{
    if (!btnDeleteAllRow->isEnabled() || !requireEditing())
        return;
    RunShowingFailure([&] {
        // The first line is deleted again and again until none is left.
        dtsDetail.first();
        while (DeleteDetailRow())
            dtsDetail.first();
    });
}

void TfrmBaseOrder::btnReloadDetailClick()
{
    if (!btnReloadDetail || !btnReloadDetail->isEnabled() || !requireEditing())
        return;
    RunShowingFailure([&] { ReloadDetail(); });
}

void TfrmBaseOrder::refillLineReferences()
{
    if (!env().caches)
        return;
    // Each line field that refers to another module through a key column is refilled.
    for (const metadata::TModuleFieldClass *field : env().modules->TableFields(MP->ModuleNo, 2)) {
        if (field->RefModuleNo <= 0 || field->KeyFieldName.isEmpty())
            continue;
        const QString column = forms::ColumnOfFieldName(field->FieldName);
        core::Field *target = dtsDetail.findField(column);
        const core::Field *key = dtsDetail.findField(field->KeyFieldName);
        // The key column itself is left as it is.
        if (!target || !key || column.compare(field->KeyFieldName, Qt::CaseInsensitive) == 0)
            continue;
        target->setValue(core::Value(env().caches->GetRefFieldDisplayValue(*field, key->asString())));
    }
}

// ---- copy and paste

void TfrmBaseOrder::btnCopyClick()
{
    if (!btnCopy->isEnabled())
        return;
    RunShowingFailure([&] {
        // Posted first, so unsaved values are copied too.
        PostIfEditing(dtsMain);
        PostIfEditing(dtsDetail);
        if (const QString error = CopyOrder(env().softwareDataPath, dtsMain, dtsDetail); !error.isEmpty())
            forms::ShowErrorMessage(error);
        else
            forms::ShowBriefHint(T("单据已复制。"));
    });
}

void TfrmBaseOrder::btnPasteClick()
{
    if (!btnPaste->isEnabled() || !requireEditing())
        return;
    RunShowingFailure([&] {
        PostIfEditing(dtsMain);
        PostIfEditing(dtsDetail);
        PasteTarget target;
        target.module = MP;
        target.head = &dtsMain;
        target.lines = &dtsDetail;
        // Pasted lines are appended and numbered as the add-row button does.
        target.appendLine = [this] { AddDetailRow(); };
        target.refillLineReferences = [this] { refillLineReferences(); };
        if (const QString error = PasteOrder(env().softwareDataPath, target); !error.isEmpty())
            forms::ShowErrorMessage(error);
    });
}

// ---- print and export

void TfrmBaseOrder::btnPrintClick()
{
    if (!btnPrint->isEnabled())
        return;
    // Printing needs the saved document.
    if (isEditing()) {
        forms::ShowTimedHint(T("该页面处在编辑状态。请保存后重试。"));
        return;
    }
    if (currentOrderNo() == 0)
        return;
    // The count rises only when printing went ahead; the refresh then shows the new count on the
    // button.
    if (!PrintDataSet(dtsDetail, &dtsMain))
        return;
    RunShowingFailure([&] { server().incPrintedCount(currentOrderNo()); });
    btnRefreshClick();
}

void TfrmBaseOrder::btnExportClick()
{
    if (!btnExport->isEnabled() || currentOrderNo() == 0)
        return;
    const QString title = windowTitle() + QStringLiteral(" - ") + KeyFieldValue;
    // The default file name is the window title and order number with .xlsx.
    const QString target = QFileDialog::getSaveFileName(this, title, title + QStringLiteral(".xlsx"),
                                                        QStringLiteral("Excel (*.xlsx)"));
    if (!target.isEmpty())
        ExportDataSet(dtsDetail, &dtsMain, target);
}

// ---- showing and layout

void TfrmBaseOrder::showEvent(QShowEvent *event)
{
    // Read before the base handler runs; later showings reopen the order unless editing.
    const bool firstShowing = !FormIsInitialized;
    forms::TfrmBase::showEvent(event);
    if (!firstShowing && !isEditing())
        OpenDefaultOrderNo();
    // The finance notice is shown only on the first showing.
    if (firstShowing && MP && !MP->DetailFinanceFieldList.isEmpty() && !env().employee.canViewFinanceField &&
        !env().employee.systemAdministrator)
        forms::ShowTimedHint(NoFinanceRightNotice(env().employee.name));
    if (firstShowing && AutoEditAfterShow)
        btnEditClick();
}

void TfrmBaseOrder::resizeEvent(QResizeEvent *event)
{
    forms::TfrmBase::resizeEvent(event);
    // The line record panel shows only when the visible columns are wider than the grid's
    // viewport.
    if (MP && !MP->DetailTableName.isEmpty())
        pnlDetailRecord->setVisible(forms::VisibleColumnsWidth(*dbgDetail) > dbgDetail->viewport()->width());
}

} // namespace orders
