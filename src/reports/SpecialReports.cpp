/*
 * Two report windows. The production-date stock report takes each row's font colour from
 * ExpiryColour, fed with the row's shelf-life days and remaining days. The financial-position
 * report first needs both ends of the period from its date controls. It then fetches its own
 * statement with no records to get the columns, and fetches the period's figures from the server.
 * It builds and fills the fixed layout, writes each layout row's asset and debt halves into one
 * new record, and shows the result.
 */
#include "reports/SpecialReports.h"

#include "reports/ReportFigures.h"
#include "reports/StatementOfFinancialPosition.h"

#include "core/DataSet.h"
#include "forms/ControlFactory.h"
#include "forms/FieldControls.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "server/ServerMethodsBaseClient.h"

#include <QLabel>

namespace reports {

namespace {

QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

const QString PeriodField = QStringLiteral("OrderDate");

// A date of a search control: "YYYY-MM-DD", with or without the time.
QDateTime SearchedDate(const QString &text)
{
    // The full date-and-time form is tried first; text holding only the date part fails that parse
    // and is read from its first ten characters at midnight.
    QDateTime dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dateTime.isValid())
        dateTime = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    // When neither form parses, the result is invalid, and searchedPeriod treats that as a missing
    // date.
    return dateTime;
}

// An empty vector comes back when any of the four columns is absent; FillStatement then has no
// figures to place and only computes the sums and the profit.
std::vector<StatementFigure> FiguresOf(const core::DataSet &rows)
{
    std::vector<StatementFigure> figures;
    const core::Field *code = rows.findField(QStringLiteral("Code"));
    const core::Field *beginning = rows.findField(QStringLiteral("BeginningAmount"));
    const core::Field *ending = rows.findField(QStringLiteral("EndingAmount"));
    const core::Field *isAsset = rows.findField(QStringLiteral("IsAsset"));
    if (!code || !beginning || !ending || !isAsset)
        return figures;
    for (int row = 0; row < rows.recordCount(); ++row)
        figures.push_back({rows.valueAt(row, code->index()).toString(), rows.valueAt(row, beginning->index()).toDouble(),
                           rows.valueAt(row, ending->index()).toDouble(), rows.valueAt(row, isAsset->index()).toBool()});
    return figures;
}

// The side name prefixes every column: side "Asset" writes AssetCode, AssetName, AssetRowNo and
// the three Asset amounts.
void SetHalf(core::DataSet &rows, const QString &side, const StatementHalf &half)
{
    rows.fieldByName(side + QStringLiteral("Code")).setValue(core::Value(half.code));
    rows.fieldByName(side + QStringLiteral("Name")).setValue(core::Value(half.name));
    // Only items carry a row number; headers, blanks and sum rows leave RowNo untouched.
    if (half.rowNo > 0)
        rows.fieldByName(side + QStringLiteral("RowNo")).setValue(core::Value(qint64(half.rowNo)));
    // Only rows the server fills or that sum show figures; the others stay empty.
    if (half.code.isEmpty())
        return;
    rows.fieldByName(side + QStringLiteral("BeginningAmount")).setValue(core::Value(half.beginning));
    rows.fieldByName(side + QStringLiteral("Amount")).setValue(core::Value(half.amount));
    rows.fieldByName(side + QStringLiteral("EndingAmount")).setValue(core::Value(half.ending));
}

} // namespace

// A missing column gives a default-constructed colour; the 64-bit day counts are narrowed to int
// before ExpiryColour sees them.
QColor TfrmReportInventoryProductionDate::RowFontColour(int row) const
{
    const core::Field *shelfLife = dtsDetail->findField(QStringLiteral("ShelfLifeDays"));
    const core::Field *remaining = dtsDetail->findField(QStringLiteral("ShelfLifeRemainingDays"));
    if (!shelfLife || !remaining)
        return {};
    return ExpiryColour(int(dtsDetail->valueAt(row, shelfLife->index()).toInt64()), int(dtsDetail->valueAt(row, remaining->index()).toInt64()));
}

bool TfrmReportStatementOfFinancialPosition::searchedPeriod(QDateTime &begin, QDateTime &end) const
{
    // The end-date control is found by name, as the start control's widget object name plus "_2"
    // among the search panel's children.
    forms::FieldControl *first = searchControl(PeriodField);
    auto *second = first ? pnlSearch->findChild<QWidget *>(first->widget()->objectName() + QStringLiteral("_2")) : nullptr;
    forms::FieldControl *last = second ? forms::AsFieldControl(second) : nullptr;
    begin = first ? SearchedDate(first->value()) : QDateTime();
    end = last ? SearchedDate(last->value()) : QDateTime();
    if (begin.isValid() && end.isValid())
        return true;
    // The hint names the field caption from the module's field record, or the bare field name when
    // there is no record.
    const metadata::TModuleFieldClass *field = env().modules->GetModuleFieldRecord(MP->ModuleNo, 1, PeriodField);
    forms::ShowTimedHint(T("请填写") + QStringLiteral("【") + forms::Translate(field ? field->FieldCaption : PeriodField) + QStringLiteral("】")
                         + T("。"));
    return false;
}

void TfrmReportStatementOfFinancialPosition::ExecuteSearch()
{
    // The search does nothing without MP or a server proxy.
    if (!MP || !env().proxy)
        return;
    QDateTime begin, end;
    if (!searchedPeriod(begin, end))
        return;
    // The columns come from the report's own statement; the rows are the fixed layout.
    std::unique_ptr<core::DataSet> rows = FetchRows([&] {
        // The condition "0=1" matches no record, so only the column set comes back.
        return env().proxy->InterfaceGetModuleSqlData(env().userDatabaseCode, MP->ModuleNo, 1, QStringLiteral("0=1"), {});
    });
    // The figures are fetched only when the column set arrived. The end sent is one day past the
    // searched end: an end at midnight of day D is sent as midnight of D+1.
    const std::unique_ptr<core::DataSet> figures = rows ? FetchRows([&] {
        return env().proxy->InterfaceGetStatementOfFinancialPosition(env().userDatabaseCode, begin, end.addDays(1));
    }) : nullptr;
    // On a failed fetch the method returns without calling ShowDataSet, so the grid keeps what it
    // showed before.
    if (!figures)
        return;
    std::vector<StatementRow> layout = StatementLayout(strIndent);
    FillStatement(layout, FiguresOf(*figures));
    // One record per layout row, 44 in all; each is appended, both halves are written, and the
    // record is posted before the next is appended.
    for (const StatementRow &row : layout) {
        rows->append();
        SetHalf(*rows, QStringLiteral("Asset"), row.asset);
        SetHalf(*rows, QStringLiteral("Debt"), row.debt);
        rows->post();
    }
    rows->mergeChangeLog();
    // Reaching here means both fetches succeeded, so any error label from an earlier search is
    // hidden.
    lblSearchError->hide();
    ShowDataSet(std::move(rows));
}

} // namespace reports
