/*
 * Lets the user pick unplanned manufacture orders, asks the server for the material plan as a
 * preview or as a committed run, and shows the answer in the MRP result report window; a separate
 * help window builds a worked example of the calculation. Refresh fetches the unplanned orders
 * into dtsNotSelected, gives dtsSelected the same columns with no rows, and embeds a two-list
 * chooser over both sets. Calculate reads the order numbers from dtsSelected. AfterFormShow sets
 * DataModuleNo before its first Refresh, because Refresh uses that module's field records to title
 * and size the chooser's columns.
 */
#include "reports/uMrpOperation.h"

#include "reports/uBaseReport.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "forms/DialogButtons.h"
#include "forms/MessageDialog.h"
#include "forms/SelectMultiItems.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "rpc/Errors.h"
#include "server/CallFailure.h"
#include "server/ServerMethodsBaseClient.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace reports {

namespace {

// Module codes looked up in the module stores: the manufacture orders listed here and the report
// that shows a run's result.
const QString ManufactureOrderCode = QStringLiteral("frmGoodsManufactureOrder");
const QString ResultCode = QStringLiteral("frmMrpOperationResult");

// Translates a UTF-8 literal through the form translation table.
QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

// A module's display name, translated; used for window titles and for the OrderNo column caption.
QString ModuleName(const metadata::ModuleStores &modules, const QString &code) { return forms::Translate(modules.GetModuleNameByCode(code)); }

} // namespace

TfrmMrpOperation::TfrmMrpOperation(const forms::FormEnvironment &env, const QString &moduleCode, QWidget *parent)
    : forms::TfrmBaseOther(env, moduleCode, parent), dtsNotSelected(std::make_unique<core::DataSet>()),
      dtsSelected(std::make_unique<core::DataSet>())
{
    // Without module stores the title falls back to a fixed text.
    setWindowTitle(env.modules ? forms::Translate(env.modules->GetModuleNameByCode(moduleCode)) : QStringLiteral("MRP 运算"));
    resize(1100, 640);
    auto *layout = new QVBoxLayout(this);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setLayout(new QVBoxLayout);
    pnlMain->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMain, 1);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    layout->addWidget(pnlBottom);
    // The formula line sits above the buttons in the bottom panel, and its wrapped height decides
    // where the buttons go (see layoutButtons).
    m_formula = new QLabel(pnlBottom);
    m_formula->setObjectName(QStringLiteral("lblFormula"));
    QFont big = m_formula->font();
    big.setPointSize(15);
    m_formula->setFont(big);
    m_formula->setAlignment(Qt::AlignCenter);
    m_formula->setWordWrap(true);   // a narrow window still shows the whole formula
    btnHelp = forms::CreateImageButton(pnlBottom, QStringLiteral("btnHelp"), T("帮助") + QStringLiteral(" (F1)"), 152, QSize(96, 36));
    btnRefresh = forms::CreateImageButton(pnlBottom, QStringLiteral("btnRefresh"), T("刷新") + QStringLiteral(" (F5)"), 28, QSize(96, 36));
    btnPreview = forms::CreateImageButton(pnlBottom, QStringLiteral("btnPreview"), T("预览") + QStringLiteral(" (F4)"), 220, QSize(96, 36));
    btnOK = forms::CreateImageButton(pnlBottom, QStringLiteral("btnOK"), QStringLiteral("MRP (F9)"), 16, QSize(120, 36), true);
    btnExit = forms::CreateImageButton(pnlBottom, QStringLiteral("btnExit"), T("退出") + QStringLiteral(" (Esc)"), 48, QSize(96, 36));
    // Opens the help module only when the environment supplies a way to open modules; otherwise
    // the button does nothing.
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (this->env().openModule)
            this->env().openModule(QStringLiteral("frmMrpOperationHelp"), {});
    });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    // Preview and OK run the same calculation; only OK commits the plan on the server.
    connect(btnPreview, &QPushButton::clicked, this, [this] { Calculate(false); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Calculate(true); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

TfrmMrpOperation::~TfrmMrpOperation()
{
    // The data sets are members destroyed after this body but before the base widget deletes its
    // children, so without this delete the chooser would outlive them.
    delete chooser;   // its grids observe the two data sets
}

void TfrmMrpOperation::AfterFormShow()
{
    // The module number of manufacture orders, which Refresh uses to find captions and widths for
    // the chooser's columns.
    if (const metadata::TModuleClass *orders = env().modules->GetModulePropertyByCode(ManufactureOrderCode))
        DataModuleNo = orders->ModuleNo;
    if (MP)
        btnOK->setText(forms::Translate(MP->ModuleName) + QStringLiteral(" (F9)"));
    // The text is set before layoutButtons because the label's wrapped height decides the bottom
    // panel's height.
    m_formula->setText(T("MRP 运算结果数") + QStringLiteral(" = (") + T("总需求数") + QStringLiteral(" - ") + T("总已入库数") + QStringLiteral(" + ")
                       + T("总未完成数") + QStringLiteral(" + ") + T("领取原材料单多领取的部分") + QStringLiteral(" + ") + T("仓库内原材料报损单")
                       + QStringLiteral(" + ") + T("库存数量下限") + QStringLiteral(") / (1 - ") + T("损坏率(%)") + QStringLiteral(") "));
    layoutButtons();
    Refresh();
}

void TfrmMrpOperation::resizeEvent(QResizeEvent *event)
{
    forms::TfrmBaseOther::resizeEvent(event);
    // The bottom row is placed by hand from the panel width, so it is redone on each resize.
    layoutButtons();
}

void TfrmMrpOperation::layoutButtons()
{
    // c is the horizontal middle of the bottom panel. Help, Refresh and Preview (96 wide each,
    // 32-pixel gaps) start at c-416, c-288 and c-160, OK (120 wide) at c-32 and Exit at c+120, so
    // the row spans c-416 to c+216.
    const int c = pnlBottom->width() / 2;
    // Measures the wrapped formula for the panel width, using at least 200 pixels so that a very
    // narrow panel still gets a usable measure.
    const int labelHeight = m_formula->heightForWidth(std::max(200, pnlBottom->width()));
    const int top = labelHeight + 16;
    m_formula->setGeometry(0, 4, pnlBottom->width(), labelHeight);
    // The label runs from y 4, the 36-pixel buttons start 12 pixels below it, and 8 pixels are
    // left under them; for example, a 40-pixel label puts the buttons at y 56 in a 100-pixel
    // panel.
    pnlBottom->setFixedHeight(labelHeight + 60);
    btnHelp->move(c - 416, top);
    btnRefresh->move(c - 288, top);
    btnPreview->move(c - 160, top);
    btnOK->move(c - 32, top);
    btnExit->move(c + 120, top);
}

void TfrmMrpOperation::Refresh()
{
    QByteArray packet;
    try {
        // A failed call returns before anything is torn down, so the current lists and chooser
        // stay on screen.
        packet = env().proxy->GetUnMrpGoodsManufactureOrder(env().userDatabaseCode);
    } catch (const rpc::Error &e) {
        forms::ShowErrorMessage(server::CallFailureText(e));
        return;
    }
    QString error;
    const QByteArray rows = core::unwrapPacket(packet, &error);
    // The chooser goes before the data sets are reloaded, since its grids observe them; from here
    // on, a packet that cannot be read leaves the panel empty until the next refresh.
    delete chooser;
    chooser = nullptr;
    // Loading runs only when the packet unwrapped, and either error is shown with the server-fault
    // message.
    if (error.isEmpty())
        error = dtsNotSelected->loadPacket(rows);
    if (!error.isEmpty()) {
        forms::ShowErrorMessage(server::CallFailureReason(server::CallFailureKind::ServerFault), error);
        return;
    }
    // Loading the same rows and then emptying the set gives the chosen list exactly the columns of
    // the unplanned list, with no rows in it.
    dtsSelected->loadPacket(rows);
    dtsSelected->emptyDataSet();
    dtsSelected->mergeChangeLog();
    QList<forms::MultiItemsColumn> columns;
    // Only fields that have a record in the order module become columns. OrderNo is titled with
    // the order module's name, and a width of 0 or less falls back to 96.
    for (const QString &name : dtsNotSelected->fieldNames()) {
        const metadata::TModuleFieldClass *field = env().modules->GetModuleFieldRecord(DataModuleNo, 1, name);
        if (!field)
            continue;
        const bool orderNo = name.compare(QLatin1String("OrderNo"), Qt::CaseInsensitive) == 0;
        columns << forms::MultiItemsColumn{name, orderNo ? ModuleName(*env().modules, ManufactureOrderCode) : forms::Translate(field->FieldCaption),
                                           field->ColumnWidth > 0 ? field->ColumnWidth : 96};
    }
    chooser = new forms::TfrmSelectMultiItems(windowTitle(), *dtsNotSelected, *dtsSelected, columns, {}, pnlMain);
    // Turns the chooser from a window into an ordinary child widget so that it can sit in
    // pnlMain's layout.
    chooser->setWindowFlags(Qt::Widget);
    for (const char *name : {"btnOK", "btnExit"})   // this window has its own
        if (auto *button = chooser->findChild<QPushButton *>(QString::fromLatin1(name)))
            button->hide();
    pnlMain->layout()->addWidget(chooser);
    chooser->show();
}

TfrmBaseReport *TfrmMrpOperation::Calculate(bool commit)
{
    QStringList orders;
    // One order number per chosen row; without an OrderNo field or any chosen row the list stays
    // empty and only the hint is shown.
    if (const core::Field *orderNo = dtsSelected->findField(QStringLiteral("OrderNo")))
        for (int row = 0; row < dtsSelected->recordCount(); ++row)
            orders << dtsSelected->valueAt(row, orderNo->index()).toString();
    if (orders.isEmpty()) {
        forms::ShowTimedHint(T("请选择") + QStringLiteral("【") + ModuleName(*env().modules, ManufactureOrderCode) + QStringLiteral("】"));
        return nullptr;
    }
    QByteArray packet;
    try {
        // Orders travel as one comma-joined text, for example "MO1,MO2"; commit false asks for the
        // preview only.
        packet = env().proxy->InterfaceMrpCalculate(env().userDatabaseCode, orders.join(QLatin1Char(',')), commit);
    } catch (const rpc::Error &e) {
        forms::ShowErrorMessage(server::CallFailureText(e));
        return nullptr;
    }
    // The shell may hand back a docked report; otherwise a new top-level report window is made
    // that deletes itself when closed.
    TfrmBaseReport *report = openReport ? openReport(ResultCode) : nullptr;
    if (!report) {
        report = new TfrmBaseReport(env(), ResultCode);
        report->setAttribute(Qt::WA_DeleteOnClose);
        report->show();
    }
    report->ShowRows(packet);
    // The detail button is shown only for a committed run.
    report->btnDetail->setVisible(commit);
    report->setWindowTitle(ModuleName(*env().modules, ResultCode) + QStringLiteral(" - ") + (commit ? T("结果") : T("预览")));
    report->raise();
    report->activateWindow();
    if (commit)
        Refresh();   // the planned orders leave the list
    return report;
}

// ---- help

QString MrpHelpText(const metadata::ModuleStores &modules, QRandomGenerator &random)
{
    // Per material: how many go into one garment, its waste percentage and stock lower limit;
    // value holds the latest figure of each field and sum its running total over all passes.
    struct Material {
        QString name;
        int component, waste, limit;
        std::map<QString, double> value, sum;
    };
    std::vector<Material> materials = {{T("布"), 1, 10, 9, {}, {}}, {T("拉链"), 1, 0, 60, {}, {}}, {T("纽扣"), 6, 1, 180, {}, {}}};
    const metadata::TModuleClass *materialModule = modules.GetModulePropertyByCode(QStringLiteral("frmMaterial"));
    // A material field's caption up to its first '(', translated; without the material module or
    // the field it falls back to the raw field name.
    auto caption = [&](const char *field) {
        const metadata::TModuleFieldClass *f = materialModule ? modules.GetModuleFieldRecord(materialModule->ModuleNo, 1, QString::fromLatin1(field)) : nullptr;
        return f ? forms::Translate(f->FieldCaption.section(QLatin1Char('('), 0, 0)) : QString::fromLatin1(field);
    };
    const QString wasteLabel = caption("WasteRate");
    const QString limitLabel = caption("MinQuantityLimit");
    // Every field passed to block must be a key here, since block reads its label with at().
    const std::map<QString, QString> labels = {
        {QStringLiteral("ManuOrderMaterialQuantity"), ModuleName(modules, QStringLiteral("frmGoodsManufactureOrderMaterial"))},
        {QStringLiteral("PurchasePlanQuantity"), ModuleName(modules, QStringLiteral("frmPurchaseMaterialPlanOrder"))},
        {QStringLiteral("PurchaseQuantity"), ModuleName(modules, QStringLiteral("frmPurchaseMaterialOrder"))},
        {QStringLiteral("TakeQuantity"), ModuleName(modules, QStringLiteral("frmGoodsManufactureOrderTakeMaterial"))},
        {QStringLiteral("OverTakeQuantity"), T("领取原材料单多领取的部分")}};
    const QString garment = T("衣服");

    QStringList parts;
    for (const Material &m : materials)
        parts << QStringLiteral("%1 * %2 %3 (%4: %5%, %6: %7)").arg(m.name).arg(m.component).arg(T("个"), wasteLabel).arg(m.waste).arg(limitLabel).arg(m.limit);
    QString text = T("例子") + QStringLiteral(": \n\n") + garment + QStringLiteral(" = ") + parts.join(QStringLiteral(" + ")) + QLatin1Char('\n');

    int quantity = 0;
    // One block: every material's figure with how it came about, then the running totals.
    auto block = [&](const QString &field, const std::function<std::pair<double, QString>(Material &)> &compute) {
        // compute returns the figure and its formula text (shown only when not empty). The figure
        // overwrites value and adds to sum, and two lines are appended: the figures and the
        // totals. Blocks run in order, so later ones read figures stored by earlier ones in the
        // same pass.
        QStringList values, sums;
        for (Material &m : materials) {
            const auto [value, formula] = compute(m);
            m.value[field] = value;
            // operator[] starts a missing total at 0.
            m.sum[field] += value;
            values << m.name + QStringLiteral(": ") + QString::number(value) + (formula.isEmpty() ? QString() : QStringLiteral("(=") + formula + QLatin1Char(')'));
            sums << m.name + QStringLiteral(": ") + QString::number(m.sum[field]);
        }
        const QString label = labels.at(field);
        text += QStringLiteral("      ") + label + QStringLiteral(" : ") + values.join(QStringLiteral(", ")) + QLatin1Char('\n') + QStringLiteral("            ")
              + label + QStringLiteral("【") + T("总数量") + QStringLiteral("】 : ") + sums.join(QStringLiteral(", ")) + QLatin1Char('\n');
    };
    // Each pass moves the date 3 days to the order and then 1 day each to the run, the purchase
    // and the taking, 6 days per pass; the first order is dated 2000-01-04.
    QDate date(2000, 1, 1);
    const QString orderName = ModuleName(modules, ManufactureOrderCode);
    const QString runName = ModuleName(modules, QStringLiteral("frmMrpOperation"));
    for (int i = 1; i <= 8; ++i) {
        date = date.addDays(3);
        // bounded(4) gives 0 to 3, so pass i orders between 100i+50 and 100i+80 garments, for
        // example 150 to 180 in pass 1.
        quantity = 100 * i + 50 + 10 * int(random.bounded(4));
        text += QLatin1Char('\n') + date.toString(Qt::ISODate) + QStringLiteral("【") + orderName + QStringLiteral("】: ") + garment + QStringLiteral(": ")
              + QString::number(quantity) + QLatin1Char('\n');
        block(QStringLiteral("ManuOrderMaterialQuantity"), [&](Material &m) {
            return std::pair{double(quantity * m.component), QStringLiteral("%1 * %2").arg(quantity).arg(m.component)};
        });
        date = date.addDays(1);
        text += QLatin1Char('\n') + date.toString(Qt::ISODate) + QStringLiteral("【") + runName + QStringLiteral("】") + QString::number(i) + QStringLiteral(" : \n");
        block(QStringLiteral("PurchasePlanQuantity"), [&](Material &m) {
            // bought holds only earlier passes' purchases, since the purchase block comes after
            // this one. In pass 1 the purchase and over-take totals do not exist yet, and
            // operator[] inserts them as 0.
            const double need = m.sum[QStringLiteral("ManuOrderMaterialQuantity")], bought = m.sum[QStringLiteral("PurchaseQuantity")],
                         over = m.sum[QStringLiteral("OverTakeQuantity")];
            // The shortfall divided by the share left after waste, rounded up, plus the lower
            // limit. In pass 1 with 150 garments, cloth gives ceil(150/0.9)+9 = 167+9 = 176, and
            // buttons give ceil(900/0.99)+180 = 910+180 = 1090. The 1e-9 keeps a quotient that
            // should be whole but lands a hair above it from being rounded up a further unit.
            const double plan = std::ceil((need + over - bought) / (1 - m.waste / 100.0) - 1e-9) + m.limit;
            return std::pair{plan, QStringLiteral("(%1 - %2 + %3) / (1-%4%) + %5").arg(need).arg(bought).arg(over).arg(m.waste).arg(m.limit)};
        });
        date = date.addDays(1);
        text += date.toString(Qt::ISODate) + QLatin1Char('\n');
        block(QStringLiteral("PurchaseQuantity"), [&](Material &m) {
            // Purchases are the plan rounded up to whole hundreds: 176 becomes 200 and 1090
            // becomes 1100.
            return std::pair{std::ceil(m.value[QStringLiteral("PurchasePlanQuantity")] / 100.0) * 100, QString()};
        });
        date = date.addDays(1);
        text += date.toString(Qt::ISODate) + QLatin1Char('\n');
        block(QStringLiteral("TakeQuantity"), [&](Material &m) {
            // The taking is this pass's need plus 0 to 4 extra units.
            return std::pair{m.value[QStringLiteral("ManuOrderMaterialQuantity")] + double(random.bounded(5)), QString()};
        });
        block(QStringLiteral("OverTakeQuantity"), [&](Material &m) {
            // The surplus taken over the need, 0 to 4, which later plans add to the shortfall.
            const double take = m.value[QStringLiteral("TakeQuantity")], need = m.value[QStringLiteral("ManuOrderMaterialQuantity")];
            return std::pair{take - need, QStringLiteral("%1 - %2").arg(take).arg(need)};
        });
    }
    return text;
}

TfrmMrpOperationHelp::TfrmMrpOperationHelp(const forms::FormEnvironment &env, const QString &moduleCode, QWidget *parent)
    : forms::TfrmBaseOther(env, moduleCode, parent)
{
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    memoMrpDescription = new QPlainTextEdit(this);
    memoMrpDescription->setObjectName(QStringLiteral("memoMrpDescription"));
    memoMrpDescription->setReadOnly(true);
    QFont font = memoMrpDescription->font();
    font.setPointSize(11);
    memoMrpDescription->setFont(font);
    layout->addWidget(memoMrpDescription);
}

void TfrmMrpOperationHelp::showEvent(QShowEvent *event)
{
    forms::TfrmBaseOther::showEvent(event);
    setWindowTitle(ModuleName(*env().modules, QStringLiteral("frmMrpOperation")) + QStringLiteral(" - ") + T("帮助"));
    // The text is rebuilt on every show with the global generator, so the example's quantities
    // change between openings.
    memoMrpDescription->setPlainText(MrpHelpText(*env().modules, *QRandomGenerator::global()));
}

} // namespace reports
