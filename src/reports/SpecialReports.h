#pragma once
// Report windows with a rule of their own: the stock by production date coloured by what is left of the
// shelf life, and the statement of financial position laid out in its fixed rows.
#include "reports/uBaseReport.h"

namespace reports {

class TfrmReportInventoryProductionDate final : public TfrmBaseReport {
    Q_OBJECT
public:
    using TfrmBaseReport::TfrmBaseReport;

protected:
    // Red when the shelf life is used up, fuchsia within the warning margin.
    QColor RowFontColour(int row) const override;
};

class TfrmReportStatementOfFinancialPosition final : public TfrmBaseReport {
    Q_OBJECT
public:
    using TfrmBaseReport::TfrmBaseReport;

    QString strIndent = QStringLiteral("    ");

    // The figures of the searched period put into the fixed rows.
    void ExecuteSearch() override;

private:
    // The period of the date controls; false (with a hint) when a date is missing.
    bool searchedPeriod(QDateTime &begin, QDateTime &end) const;
};

} // namespace reports
