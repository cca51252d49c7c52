#pragma once
// Document windows with a rule of their own: the salary document computes each employee's pay from the
// parts of it and takes the month's figures from the server; the account transfer refuses a line that
// moves money from an account to itself.
#include "core/DataSet.h"
#include "orders/OrderServer.h"
#include "orders/uBaseOrder.h"

namespace reports {

class TfrmEmployeeSalaryOrder final : public orders::TfrmBaseOrder, private core::DataSetObserver {
    Q_OBJECT
public:
    TfrmEmployeeSalaryOrder(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);
    ~TfrmEmployeeSalaryOrder() override;

    // The parts of the pay; a change of one of them (or of the tax rate) recomputes the line.
    const QString DetailFieldsToSum = QStringLiteral("BasicSalaryAmount,SaleWageAmount,PieceWageAmount,HourlyWageAmount,"
                                                     "SocialInsuranceAmount,PublicAccumulationFundAmount,SubsidyAmount,"
                                                     "BonusAmount,OtherAmount,DeductionAmount");

    // The month's lines, then every employee's figures of the month from the server.
    void ReloadDetail() override;
    // Pre-tax, tax and paid amounts of the current line (being edited).
    void CalculateCurrentLine();

private:
    void dataSetEvent(core::DataSetEvent event, int row, const core::Field *field) override;
    // Copies the server's figures into every line; an employee without figures gets empty ones.
    void applySalaryAmounts(const core::DataSet &amounts);
    bool m_calculating = false;
};

class TfrmTransferAccountOrder final : public orders::TfrmBaseOrder {
    Q_OBJECT
public:
    using orders::TfrmBaseOrder::TfrmBaseOrder;

    QString CheckBeforeSaveOrder() override;
};

// The refusal of the first line whose account is its target account; empty when there is none.
QString SameAccountRefusal(const metadata::ModuleStores &modules, const metadata::TModuleClass &module, const core::DataSet &lines);

} // namespace reports
