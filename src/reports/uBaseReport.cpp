/*
 * Builds the common report window and runs its search-and-show cycle. The constructor lays out a
 * button bar, an empty search panel, group-by check boxes, a read-only grid and a chart panel.
 * InitForm fills the panel and the grid columns from the module's metadata. AfterFormShow resets
 * the panel and calls Search, which times ExecuteSearch; that builds a condition, asks the server
 * proxy, and hands the packet to ShowServerRows, which swaps the new DataSet in and runs
 * AfterDataSetOpen. The grid and chart only point at dtsDetail, which the window owns, so every
 * replacement first detaches them; panel edits filter and header clicks sort the loaded rows
 * without a server call.
 */
#include "reports/uBaseReport.h"

#include "reports/ReportCharts.h"
#include "reports/ReportFigures.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "forms/ControlFactory.h"
#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/QuantityLimit.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "orders/uShowGoodsColorSizeQuantity.h"
#include "output/GridExport.h"
#include "output/widgets/OutputDialogs.h"
#include "rpc/Errors.h"
#include "server/ServerMethodsBaseClient.h"
#include "sql/ReportQuery.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace reports {

namespace {

// InitForm hides searching for this module, and AfterDataSetOpen never binds charts for it.
const QString MrpResultCode = QStringLiteral("frmMrpOperationResult");
// layoutSummary places the group-by boxes on a grid of these cells, to the right of the caption.
constexpr int GroupByBoxWidth = 120;
constexpr int GroupByBoxHeight = 24;
constexpr int SummaryCaptionWidth = 80;

// Every translated text in this file goes through this helper; the literal is read as UTF-8.
QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

} // namespace

// The match ignores case; these modules get quantity-limit row colours and a tooltip that explains
// them.
bool TInventory::IsInventoryModule(const QString &moduleCode)
{
    static const QStringList codes = {QStringLiteral("frmReportInventory"), QStringLiteral("frmInventory"),
                                      QStringLiteral("frmReportMaterialInventory"), QStringLiteral("frmMaterialInventory")};
    return codes.contains(moduleCode, Qt::CaseInsensitive);
}

// dtsDetail starts as an empty DataSet, so the grid is never bound to nothing.
TfrmBaseReport::TfrmBaseReport(const forms::FormEnvironment &env, const QString &moduleCode, QWidget *parent)
    : forms::TfrmBase(env, moduleCode, parent), dtsDetail(std::make_unique<core::DataSet>())
{
    // The module's name from the start: a docked window's tab takes its caption when it is added.
    setWindowTitle(env.modules ? forms::Translate(env.modules->GetModuleNameByCode(moduleCode)) : QStringLiteral("报表基类"));
    resize(1024, 680);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    // The fixed height leaves room for the 34-pixel buttons plus the layout's margins.
    pnlTop->setFixedHeight(41);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(pnlTop);
    // The buttons are added to pnlTop's layout, so that layout must exist first; the stretch added
    // after them pushes the timing labels to the right edge.
    createButtons();
    top->addStretch(1);
    lblSearchTimeCaption = new QLabel(QStringLiteral("耗时:"), pnlTop);
    lblSearchTimeCaption->setObjectName(QStringLiteral("lblSearchTimeCaption"));
    lblSearchTimeCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Search overwrites this text with the elapsed time of each search.
    lblSearchTime = new QLabel(QStringLiteral("12s"), pnlTop);
    lblSearchTime->setObjectName(QStringLiteral("lblSearchTime"));
    lblSearchTime->setMinimumWidth(64);
    QFont bold = lblSearchTime->font();
    bold.setBold(true);
    lblSearchTime->setFont(bold);
    top->addWidget(lblSearchTimeCaption);
    top->addWidget(lblSearchTime);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    layout->addWidget(pnlSearch);
    // Hidden until FetchRows fails; ShowServerRows hides it again after the next successful fetch.
    lblSearchError = new QLabel(this);
    lblSearchError->setObjectName(QStringLiteral("lblSearchError"));
    lblSearchError->setStyleSheet(QStringLiteral("color: #c00000; padding: 2px 8px;"));
    lblSearchError->setWordWrap(true);
    lblSearchError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSearchError->hide();
    layout->addWidget(lblSearchError);
    pnlSummary = new QWidget(this);
    pnlSummary->setObjectName(QStringLiteral("pnlSummary"));
    auto *caption = new QLabel(QStringLiteral("汇总"), pnlSummary);
    caption->setObjectName(QStringLiteral("lblSum"));
    // pnlSummary has no layout, so the caption and the boxes that layoutSummary moves are all
    // placed by hand.
    caption->setGeometry(8, 4, SummaryCaptionWidth - 8, GroupByBoxHeight);
    layout->addWidget(pnlSummary);
    // ExecuteSearch writes the search description here, although the label stays hidden.
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->hide();

    m_splitter = new QSplitter(Qt::Vertical, this);
    dbgDetail = new forms::DataGrid(m_splitter);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->setToolTip(QStringLiteral("双击可跳转到对应的模块"));
    dbgDetail->gridReadOnly = true;
    dbgDetail->setDataSet(dtsDetail.get());
    pnlChart = new ReportCharts(m_splitter);
    pnlChart->setObjectName(QStringLiteral("pnlChart"));
    pnlChart->setMinimumHeight(180);
    pnlChart->hide();
    m_splitter->addWidget(dbgDetail);
    m_splitter->addWidget(pnlChart);
    // The grid gets three parts of the height and the chart two.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    layout->addWidget(m_splitter, 1);

    // In selection mode a double-click picks the row; otherwise it opens the row's source module.
    connect(dbgDetail, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnSelect->isVisible())
            btnSelect->click();
        else
            btnDetail->click();
    });
    dbgDetail->horizontalHeader()->setSectionsClickable(true);
    // Ctrl held during a header click adds the column to the sort order instead of replacing it.
    connect(dbgDetail->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortBy(column, QApplication::keyboardModifiers() & Qt::ControlModifier); });
}

TfrmBaseReport::~TfrmBaseReport()
{
    // The grid's model observes the rows: it goes first.
    delete dbgDetail;
    dbgDetail = nullptr;
}

void TfrmBaseReport::createButtons()
{
    // Button width is 120 or a tenth of the screen width if that is smaller: a 1024-pixel screen
    // gives 102.
    const int width = std::min(120, screen() ? screen()->size().width() / 10 : 120);
    // number is raised before use, so the first captioned key is F2. In the order below, Export is
    // F2 and Help F8; the Shift branch would start with a thirteenth key, shown as Shift+F3. The
    // mark is caption text only.
    int number = 1;
    auto add = [&](const char *name, const char *word, int image, bool hotKey = true) {
        QString mark;
        if (hotKey) {
            ++number;
            mark = number > 12 ? QStringLiteral(" (Shift+F%1)").arg(number - 10) : QStringLiteral(" (F%1)").arg(number);
        } else {
            mark = QStringLiteral(" (Esc)");
        }
        auto *button = new QPushButton(QString::fromUtf8(word) + mark, pnlTop);
        button->setObjectName(QString::fromLatin1(name));
        button->setMaximumWidth(width);
        button->setFixedHeight(34);
        QFont font = button->font();
        font.setPointSize(10);
        button->setFont(font);
        forms::SetButtonImage(button, image);
        // This is the QHBoxLayout the constructor gave pnlTop.
        pnlTop->layout()->addWidget(button);
        return button;
    };
    btnExport = add("btnExport", "导出", 36);
    btnPrint = add("btnPrint", "打印", 40);
    btnDetail = add("btnDetail", "详细", 220);
    btnColorSizeGroup = add("btnColorSizeGroup", "尺码组", 320);
    // AfterDataSetOpen shows it only when the rows have GoodsCode, ColorName and SizeName.
    btnColorSizeGroup->hide();
    btnSearch = add("btnSearch", "搜索", 24);
    QFont bold = btnSearch->font();
    bold.setBold(true);
    btnSearch->setFont(bold);
    btnSelect = add("btnSelect", "选择", 44);
    // Only AfterFormShow shows it, and only when CanSelect is set.
    btnSelect->hide();
    btnHelp = add("btnHelp", "帮助", 152);
    btnExit = add("btnExit", "退出", 48, false);
    // AfterFormShow enables Export and Print from the user's operation rights.
    connect(btnExport, &QPushButton::clicked, this, [this] {
        if (btnExport->isEnabled())
            Export();
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        if (btnPrint->isEnabled())
            forms::ShowTimedHint(T("请先导出到Excel，然后在Excel中打印。"));
    });
    connect(btnDetail, &QPushButton::clicked, this, [this] { JumpToSourceModule(); });
    connect(btnColorSizeGroup, &QPushButton::clicked, this, [this] {
        if (btnColorSizeGroup->isVisible() && btnColorSizeGroup->isEnabled())
            ShowColorSizeGroup();
    });
    // keyPressEvent clicks this button on Enter. When the button is hidden, as in the MRP result
    // module, Enter does nothing.
    connect(btnSearch, &QPushButton::clicked, this, [this] {
        if (btnSearch->isVisible() && btnSearch->isEnabled())
            Search();
    });
    connect(btnSelect, &QPushButton::clicked, this, [this] {
        if (btnSelect->isVisible() && btnSelect->isEnabled())
            SelectCurrentRow();
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

// Everything here depends on MP; without it the window keeps only the widgets the constructor
// built.
void TfrmBaseReport::InitForm()
{
    forms::TfrmBase::InitForm();
    if (!MP)
        return;
    const forms::ControlPanelBuild built = CreateModuleControl(pnlSearch, MP->ModuleNo, 1, nullptr);
    // The panel height is the last control row's top plus one row plus 4 pixels, or 0 when the
    // module has no search fields.
    pnlSearch->setFixedHeight(built.controls.isEmpty() ? 0 : built.top + forms::ControlRowHeight + 4);
    CreateGridColumns(*dbgDetail, MP->ModuleNo, 1);
    createGroupByBoxes();
    // Locks the audit filters that a caller set before the window was shown.
    applyAuditPresets();
    if (MP->ModuleCode.compare(MrpResultCode, Qt::CaseInsensitive) == 0) {
        btnSearch->hide();
        pnlSearch->hide();
        pnlChart->hide();
    }
    if (TInventory::IsInventoryModule(MP->ModuleCode)) {
        dbgDetail->setToolTip(T("红色字体") + QStringLiteral(": 【") + T("数量") + QStringLiteral("】 < 【") + T("库存数量下限") + QStringLiteral("】\n")
                              + T("紫色字体") + QStringLiteral(": 【") + T("数量") + QStringLiteral("】 > 【") + T("库存数量上限") + QStringLiteral("】"));
    }
    // The grid asks this callback for the colour and background of each painted cell.
    dbgDetail->setCellStyle([this](int row, const QString &fieldName) { return cellStyle(row, fieldName); });
    lblSearchTimeCaption->setText(T("耗时") + QLatin1Char(':'));
}

// Each preset below 0 is skipped. For the others, every search control whose help keyword names
// the field gets the value as text and is disabled: an AuditFlag of 1 shows "1", greyed out.
void TfrmBaseReport::applyAuditPresets()
{
    const std::pair<QString, int> presets[] = {{QStringLiteral("PlanAuditFlag"), PlanAuditFlag}, {QStringLiteral("AuditFlag"), AuditFlag},
                                               {QStringLiteral("ReturnAuditFlag"), ReturnAuditFlag}};
    for (const auto &[fieldName, value] : presets) {
        if (value < 0)
            continue;
        for (QWidget *control : pnlSearch->findChildren<QWidget *>()) {
            // The help keyword is compared case-insensitively; a matching widget that is not a
            // field control yields null and is skipped.
            forms::FieldControl *input = forms::HelpKeyword(control).compare(fieldName, Qt::CaseInsensitive) == 0 ? forms::AsFieldControl(control)
                                                                                                                  : nullptr;
            if (!input)
                continue;
            input->setValue(QString::number(value));
            control->setEnabled(false);
        }
    }
}

// One box is created per field of table 1 that has GroupByFlag. The helpKeyword property carries
// the field name that GetGroupByField and groupByBox read back, and each click runs a new search.
void TfrmBaseReport::createGroupByBoxes()
{
    for (const metadata::TModuleFieldClass *field : env().modules->TableFields(MP->ModuleNo, 1)) {
        if (!field->GroupByFlag)
            continue;
        auto *box = new QCheckBox(forms::Translate(field->FieldCaption), pnlSummary);
        box->setObjectName(QStringLiteral("dynamic") + field->FieldName + QStringLiteral("_ToGroupBy"));
        box->setToolTip(box->text());
        box->setProperty("helpKeyword", field->FieldName);
        box->resize(GroupByBoxWidth, GroupByBoxHeight);
        connect(box, &QCheckBox::clicked, this, [this] { Search(); });
        box->show();   // the panel may be on screen already
        m_groupBy << box;
    }
    // With no boxes the panel is hidden, and layoutSummary sets its height to 0.
    pnlSummary->setVisible(!m_groupBy.isEmpty());
    layoutSummary();
}

// Boxes flow left to right and wrap when the next one would pass the window's width, but a row
// always keeps at least one box. At width 400 they start at x 88 and 208; the third would end at
// 448, so it wraps to y 28, giving a height of 56.
void TfrmBaseReport::layoutSummary()
{
    int x = SummaryCaptionWidth + 8;
    int y = 4;
    for (QCheckBox *box : m_groupBy) {
        if (x + GroupByBoxWidth > std::max(width(), SummaryCaptionWidth + 8 + GroupByBoxWidth) && x > SummaryCaptionWidth + 8) {
            x = SummaryCaptionWidth + 8;
            y += GroupByBoxHeight;
        }
        box->move(x, y);
        x += GroupByBoxWidth;
    }
    pnlSummary->setFixedHeight(m_groupBy.isEmpty() ? 0 : y + GroupByBoxHeight + 4);
}

void TfrmBaseReport::keyPressEvent(QKeyEvent *event)
{
    // Enter in a search control searches; the dialog must not take Enter as "accept". F5 is the colour/size
    // button's key alone: a key that searched whenever that button is hidden would do two things in one window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The click goes through the button's visibility guard, and the event is not passed on, so
        // the base dialog never sees this Enter.
        btnSearch->click();
        return;
    }
    forms::TfrmBase::keyPressEvent(event);
}

void TfrmBaseReport::resizeEvent(QResizeEvent *event)
{
    forms::TfrmBase::resizeEvent(event);
    // Re-flows the group-by boxes for the new width.
    layoutSummary();
}

QColor TfrmBaseReport::RowFontColour(int row) const
{
    // An invalid QColor leaves the grid's default font colour.
    return MP && TInventory::IsInventoryModule(MP->ModuleCode) ? forms::QuantityLimitColor(*dtsDetail, row) : QColor();
}

forms::CellStyle TfrmBaseReport::cellStyle(int row, const QString &fieldName) const
{
    // A document not yet audited (or paid, or returned) stands out by its grey flag cell.
    static const QStringList auditFlags = {QStringLiteral("PlanAuditFlag"), QStringLiteral("PlanPaymentAuditFlag"), QStringLiteral("AuditFlag"),
                                           QStringLiteral("PaymentAuditFlag"), QStringLiteral("ReturnAuditFlag"),
                                           QStringLiteral("ReturnPaymentAuditFlag")};
    forms::CellStyle style;
    // The grid may ask about rows outside the current data set; those get the default style.
    if (row < 0 || row >= dtsDetail->recordCount())
        return style;
    style.colour = RowFontColour(row);
    // Only a flag holding false turns grey; a null flag keeps the default background.
    if (auditFlags.contains(fieldName, Qt::CaseInsensitive))
        if (const core::Field *flag = dtsDetail->findField(fieldName); flag && !dtsDetail->valueAt(row, flag->index()).isNull()
                                                                       && !dtsDetail->valueAt(row, flag->index()).toBool())
            style.background = QColor(0xC0, 0xC0, 0xC0);
    return style;
}

QCheckBox *TfrmBaseReport::groupByBox(const QString &fieldName) const
{
    // The field name is matched case-insensitively; the result is null when no box has it.
    for (QCheckBox *box : m_groupBy)
        if (box->property("helpKeyword").toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return box;
    return nullptr;
}

void TfrmBaseReport::AfterFormShow()
{
    // Cleared on every showing, so the caller sees a selection only if this showing made one.
    IsSelected = false;
    if (CanSelect) {
        btnSelect->show();
        btnSelect->setFocus();
        // The check column appears only in selection mode.
        if (forms::GridColumnSpec *checked = dbgDetail->columnSpec(QStringLiteral("CheckedFlag"))) {
            checked->visible = true;
            dbgDetail->applyColumns();
        }
    }
    ClearSearchPanel(pnlSearch);
    // Clearing the panel wipes the presets, so they are applied again; the default dates come
    // after this.
    applyAuditPresets();   // a caller's preset outlives the clearing
    SetDefaultDatetime();
    // A hidden Search button, as in the MRP result module, also skips the automatic first search.
    if (btnSearch->isVisible())
        Search();
    btnExport->setEnabled(GetOperationRight(QStringLiteral("export")));
    btnPrint->setEnabled(GetOperationRight(QStringLiteral("print")));
    // The change handler is installed last, so the clearing, presets and dates above do not
    // trigger local filtering.
    SetSearchPanelChangeHandler(pnlSearch, [this] { applyLocalFilter(); });
}

// Returns whether any period box was set. With OrderDate and DeliveryDate boxes, only OrderDate is
// set; with DeliveryDate alone, that box is set.
bool TfrmBaseReport::SetDefaultDatetime()
{
    // Last month, on the document date when the report has that range: another date (a delivery date, often
    // empty) would drop every row that has none.
    const QString periodSuffix = QStringLiteral("_QuickSelectDatetime");
    QList<forms::DataComboBox *> periods;
    for (forms::DataComboBox *box : pnlSearch->findChildren<forms::DataComboBox *>())
        if (box->objectName().endsWith(periodSuffix))
            periods << box;
    const auto orderDate = std::find_if(periods.cbegin(), periods.cend(), [&periodSuffix](const forms::DataComboBox *box) {
        return box->objectName() == QStringLiteral("dynamicOrderDate") + periodSuffix;
    });
    if (orderDate != periods.cend())
        periods = {*orderDate};
    for (forms::DataComboBox *box : std::as_const(periods)) {
        box->setKey(QStringLiteral("LastMonth"));
        QuickSelectDatetime(box);
    }
    return !periods.isEmpty();
}

void TfrmBaseReport::Search()
{
    QElapsedTimer clock;
    clock.start();
    ExecuteSearch();
    // The label shows the time of failed searches too.
    lblSearchTime->setText(SearchTimeText(clock.elapsed()));
}

QString TfrmBaseReport::GetGroupByField() const
{
    QStringList fields;
    for (QCheckBox *box : m_groupBy)
        if (box->isChecked())
            fields << box->property("helpKeyword").toString();
    // The names come in box-creation order; an empty string means no grouping.
    return fields.join(QLatin1Char(','));
}

void TfrmBaseReport::SetDBGridColumnVisible(const QString &groupBy)
{
    // The closure widens the list with fields that belong with the grouped ones. It is skipped
    // when nothing is grouped.
    QStringList widened = groupBy.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!widened.isEmpty())
        sql::GroupByFieldClosure(*env().modules, MP->ModuleNo, 1, widened);
    for (const metadata::TModuleFieldClass *field : env().modules->TableFields(MP->ModuleNo, 1))
        if (forms::GridColumnSpec *column = dbgDetail->columnSpec(field->FieldName))
            column->visible = GroupedColumnVisible(*field, widened, env().employee.systemAdministrator || env().employee.canViewFinanceField);
    dbgDetail->applyColumns();
}

void TfrmBaseReport::ExecuteSearch()
{
    if (!MP || !env().proxy)
        return;
    const sql::SearchCondition search = BuildSearchCondition(pnlSearch);
    lblTitle->setText(search.description);
    // An empty panel condition adds no " and ". The extra condition is appended with no separator,
    // so a non-empty one must bring its own connector.
    const QString condition = FixedSQLCondition + (search.condition.isEmpty() ? QString() : QStringLiteral(" and ") + search.condition)
                            + GetExtraSQLCondition();
    const QString groupBy = GetGroupByField();
    // Column visibility is set before the rows arrive, so AfterDataSetOpen works with the new
    // columns.
    SetDBGridColumnVisible(groupBy);
    // The lambda captures locals by reference; it is called synchronously inside ShowServerRows,
    // while they still exist.
    ShowServerRows([&] { return env().proxy->InterfaceGetModuleSqlData(env().userDatabaseCode, MP->ModuleNo, 1, condition, groupBy); });
}

// A failure is either an error string from unwrapping or loading the packet, or a thrown
// rpc::Error. Either way the message is shown and null is returned.
std::unique_ptr<core::DataSet> TfrmBaseReport::FetchRows(const std::function<QByteArray()> &fetch)
{
    QString error;
    auto rows = std::make_unique<core::DataSet>();
    try {
        const QByteArray packet = core::unwrapPacket(fetch(), &error);
        if (error.isEmpty())
            error = rows->loadPacket(packet);
    } catch (const rpc::Error &e) {
        // The server's own words (a refused condition names what it refused).
        error = e.message();
    }
    if (error.isEmpty())
        return rows;
    lblSearchError->setText(T("搜索失败") + QStringLiteral(": ") + error);
    lblSearchError->show();
    return nullptr;
}

bool TfrmBaseReport::ShowServerRows(const std::function<QByteArray()> &fetch)
{
    // On failure the previous rows stay in the grid, and the error label stays visible.
    std::unique_ptr<core::DataSet> rows = FetchRows(fetch);
    if (!rows)
        return false;
    lblSearchError->hide();
    ShowDataSet(std::move(rows));
    return true;
}

bool TfrmBaseReport::ShowRows(const QByteArray &packet)
{
    // For callers that already hold a packet; it goes through the same error path as a server
    // fetch.
    return ShowServerRows([&packet] { return packet; });
}

void TfrmBaseReport::ShowDataSet(std::unique_ptr<core::DataSet> rows)
{
    // The chart and grid let go of the old rows before the move assignment destroys them;
    // otherwise they would read freed rows.
    pnlChart->unbind();
    dbgDetail->setDataSet(nullptr);
    dtsDetail = std::move(rows);
    dbgDetail->setDataSet(dtsDetail.get());
    AfterDataSetOpen();
}

forms::FieldControl *TfrmBaseReport::searchControl(const QString &fieldName) const
{
    // Returns null without MP, for a field unknown to table 1, or when no control was built for
    // it.
    const metadata::TModuleFieldClass *field = MP ? env().modules->GetModuleFieldRecord(MP->ModuleNo, 1, fieldName) : nullptr;
    QWidget *control = field ? pnlSearch->findChild<QWidget *>(forms::FieldControlName(*field)) : nullptr;
    return control ? forms::AsFieldControl(control) : nullptr;
}

QString TfrmBaseReport::chartLabelField() const
{
    // OrderDate is preferred as the chart's label field; otherwise the first visible grid column
    // present in the rows is used, or an empty name if there is none.
    if (dtsDetail->findField(QStringLiteral("OrderDate")))
        return QStringLiteral("OrderDate");
    for (int i = 0; i < dbgDetail->columns().size(); ++i) {
        const forms::GridColumnSpec &column = dbgDetail->columns()[i];
        if (column.visible && dtsDetail->findField(column.fieldName))
            return column.fieldName;
    }
    return {};
}

void TfrmBaseReport::AfterDataSetOpen()
{
    // The server's column names are replaced by the translated captions from the metadata.
    for (const metadata::TModuleFieldClass *field : env().modules->TableFields(MP->ModuleNo, 1))
        if (core::Field *f = dtsDetail->findField(field->FieldName))
            f->setDisplayLabel(forms::Translate(field->FieldCaption));
    dbgDetail->applyColumns();
    CalculatePercentage();
    if (MP->ModuleCode.compare(QLatin1String("frmReportWarehouse"), Qt::CaseInsensitive) == 0 && dtsDetail->findField(QStringLiteral("OrderDate")))
        dtsDetail->setIndexFieldNames(QStringLiteral("OrderDate"));
    // The && stops at the MRP check, so that module never binds; other modules show the chart only
    // when binding yields at least one series.
    const bool charts = MP->ModuleCode.compare(MrpResultCode, Qt::CaseInsensitive) != 0 && pnlChart->bind(*dtsDetail, chartLabelField()) > 0;
    pnlChart->setVisible(charts);
    // The new data set has no OrderBy index, so the previous sort order is forgotten.
    m_sortFields.clear();
    m_sortDescending.clear();
    btnColorSizeGroup->setVisible(dtsDetail->findField(QStringLiteral("GoodsCode")) && dtsDetail->findField(QStringLiteral("ColorName"))
                                  && dtsDetail->findField(QStringLiteral("SizeName")));
    static const QStringList unpaidPayments = {QStringLiteral("frmReportPurchaseOrderPaymentUnfinished"),
                                               QStringLiteral("frmReportPurchaseMaterialOrderPaymentUnfinished"),
                                               QStringLiteral("frmReportSaleOrderPaymentUnfinished")};
    // The three unpaid-payment reports spread each parent order's finished amount over its rows,
    // using the fields the module properties name.
    if (unpaidPayments.contains(MP->ModuleCode, Qt::CaseInsensitive))
        AllocateParentFinishAmount(*dtsDetail, {MP->FieldRefToParentOrderNo, MP->ParentOrderFinishAmountField, MP->AccountPaymentAmountField,
                                                MP->AmountField, MP->UnFinishAmountField});
    dtsDetail->first();
}

void TfrmBaseReport::CalculatePercentage()
{
    QStringList summed;
    for (const forms::GridColumnSpec &column : dbgDetail->columns())
        if (column.sum && column.visible)
            summed << column.fieldName;
    // Percentage columns that the helper fills for the summed columns are made visible.
    for (const QString &percentage : reports::CalculatePercentage(*dtsDetail, summed))
        if (forms::GridColumnSpec *column = dbgDetail->columnSpec(percentage))
            column->visible = true;
    dbgDetail->applyColumns();
}

void TfrmBaseReport::applyLocalFilter()
{
    // Before the first successful load there are no rows to filter.
    if (!MP || !dtsDetail->isActive())
        return;
    const QString filter = BuildSearchFilter(pnlSearch, *dtsDetail);
    dtsDetail->setFilterText(filter);
    // An empty filter turns filtering off rather than filtering on nothing.
    dtsDetail->setFiltered(!filter.isEmpty());
}

// Clicking Qty sorts it ascending; clicking again makes it descending, and a third click
// ascending. A Ctrl-click on Date then gives Qty descending, Date ascending. Re-adding a column
// moves it to the end of the order.
void TfrmBaseReport::sortBy(int column, bool add)
{
    if (column < 0 || column >= dbgDetail->columns().size())
        return;
    const QString field = dbgDetail->columns()[column].fieldName;
    if (!dtsDetail->findField(field))
        return;
    // A second click on the same column turns its direction round; Ctrl adds a column to the order.
    const bool descending = m_sortFields.contains(field) && !m_sortDescending.contains(field);
    if (!add) {
        m_sortFields.clear();
        m_sortDescending.clear();
    }
    m_sortFields.removeAll(field);
    m_sortDescending.removeAll(field);
    m_sortFields << field;
    if (descending)
        m_sortDescending << field;
    // The index is rebuilt under one name each time, so only one sort index exists.
    dtsDetail->deleteIndex(QStringLiteral("OrderBy"));
    dtsDetail->addIndex({QStringLiteral("OrderBy"), m_sortFields, m_sortDescending});
    dtsDetail->setIndexName(QStringLiteral("OrderBy"));
    dbgDetail->horizontalHeader()->setSortIndicatorShown(true);
    // The header can mark only one column, the last one clicked, even when several are sorted.
    dbgDetail->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfrmBaseReport::JumpToSourceModule()
{
    // Needs a current row and a way to open modules.
    if (!MP || dtsDetail->recNo() <= 0 || !env().openModule)
        return;
    const QString selected = dbgDetail->focusedFieldName();
    const metadata::TModuleFieldClass *field = env().modules->GetModuleFieldRecord(MP->ModuleNo, 1, selected);
    // Without metadata for the focused field, the fallback module number is 0.
    const int fallback = field ? field->SourceModuleNo : 0;
    const core::Field *orderNo = dtsDetail->findField(QStringLiteral("OrderNo"));
    const QString key = orderNo ? orderNo->asString() : QString();
    // With an OrderNo column, the target module is chosen per row from the focused field;
    // otherwise the field's source module is used.
    const metadata::TModuleClass *target = env().modules->GetModuleProperty(orderNo ? SourceModuleOfRow(*dtsDetail, selected, fallback) : fallback);
    if (!target)
        return;
    if (orderNo) {
        // A row with an empty order number opens nothing.
        if (!key.isEmpty())
            env().openModule(target->ModuleCode, key);
        return;
    }
    // No document behind the row: the module searched for the row's SKU and warehouse.
    QList<QPair<QString, QString>> searchValues;
    for (const QString &column : {QStringLiteral("SKU"), QStringLiteral("WarehouseName")})
        if (const core::Field *field = dtsDetail->findField(column))
            searchValues.append({column, field->asString()});
    // Without a search-capable opener, the module opens with no key.
    if (env().openModuleWithSearch)
        env().openModuleWithSearch(target->ModuleCode, searchValues);
    else
        env().openModule(target->ModuleCode, {});
}

void TfrmBaseReport::SelectCurrentRow()
{
    const core::Field *orderNo = dtsDetail->findField(QStringLiteral("OrderNo"));
    // Without an OrderNo column the window stays open after the hint.
    if (!orderNo) {
        forms::ShowHintMessage(T("未找到字段【单据编号】。请在汇总选项中勾选【单据编号】。"));
        return;
    }
    // With no current row or an empty number, IsSelected stays false, and the window still closes.
    if (dtsDetail->recNo() > 0 && !orderNo->asString().isEmpty()) {
        IsSelected = true;
        SelectedOrderNo = orderNo->asString();
    }
    // The queued close lets the click or double-click handler return before the window goes away.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TfrmBaseReport::ShowColorSizeGroup()
{
    if (!MP || dtsDetail->recNo() <= 0)
        return;
    // The quantity column is chosen from the focused grid field; an empty name means no breakdown
    // is shown.
    const QString quantity = orders::ColorSizeQuantityColumn(*env().modules, *MP, 1, dbgDetail->focusedFieldName(), *dtsDetail);
    if (!quantity.isEmpty())
        orders::ShowColorSizeOfCurrentRow(env(), *dtsDetail, quantity, true, this);
}

void TfrmBaseReport::Export()
{
    // Rights are not checked here; the button's click handler checks its enabled state.
    output::ExportGridToExcel(output::GridFromDataSet(*dtsDetail, windowTitle()), windowTitle(), this);
}

} // namespace reports
