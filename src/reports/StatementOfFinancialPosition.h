#pragma once
// The statement of financial position: its fixed rows (assets on the left, liabilities and equity on the
// right of the same rows), the server's figures put into the rows their codes name, and the sums down each
// side. The undistributed profit is what balances the two sides.
#include <QString>
#include <vector>

namespace reports {

// Codes of the sum rows.
inline const QString StatementSumCode = QStringLiteral("Sum");              // the section above it
inline const QString StatementTotalCode = QStringLiteral("TotalSum");       // everything since the last total
inline const QString StatementGrandTotalCode = QStringLiteral("TotalSum2"); // the whole side
inline const QString UndistributedProfitCode = QStringLiteral("UndistributedProfit");

// One side of a row. A header or blank has no row number and no code; an item has a row number and the
// code the server fills (or none); a sum row has a sum code. Only rows with a code show figures.
struct StatementHalf {
    QString code;
    QString name;
    int rowNo = 0;
    double beginning = 0, amount = 0, ending = 0;
};
struct StatementRow {
    StatementHalf asset, debt;
};

// The 44 rows, names translated; item names get the indent in front. Items are numbered from 1 down the
// assets and on down the liabilities and equity.
std::vector<StatementRow> StatementLayout(const QString &indent);

// A figure of the server: the beginning and ending amounts of a code on one side.
struct StatementFigure {
    QString code;
    double beginning = 0, ending = 0;
    bool isAsset = true;
};
// Puts the figures into their rows (amount = ending - beginning) and sums both sides; the undistributed
// profit becomes the asset total less the liabilities total, so that the sheet balances.
void FillStatement(std::vector<StatementRow> &rows, const std::vector<StatementFigure> &figures);

} // namespace reports
