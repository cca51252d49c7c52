/*
 * Two order forms on top of TfrmBaseOrder. The salary order observes its detail rows and
 * recomputes the pre-tax, tax and paid amounts through SalaryOf whenever a summed field or the
 * tax-rate field changes. After the base reload it also fills each line from the server's
 * per-employee salary amounts for the order's year and month. The transfer order refuses to save
 * when a line's source and target account are the same. Field names come from MP, so a missing
 * module or field quietly skips the step.
 */
#include "reports/SpecialOrders.h"

#include "reports/ReportFigures.h"

#include "core/Packet.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "rpc/Errors.h"
#include "server/CallFailure.h"
#include "server/ServerMethodsBaseClient.h"

namespace reports {

namespace {

QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

double Amount(const core::DataSet &lines, const char *name)
{
    const core::Field *field = lines.findField(QString::fromLatin1(name));
    return field ? field->value().toDouble() : 0;
}

// The value is stored as a currency. An empty name or a field the lines lack is ignored.
void SetAmount(core::DataSet &lines, const QString &name, double value)
{
    if (core::Field *field = name.isEmpty() ? nullptr : lines.findField(name))
        field->setValue(core::Value(core::Currency::fromDouble(value)));
}

bool InEditing(const core::DataSet &rows)
{
    return rows.state() == core::DataSetState::Edit || rows.state() == core::DataSetState::Insert;
}

} // namespace

// ---- salary

TfrmEmployeeSalaryOrder::TfrmEmployeeSalaryOrder(const forms::FormEnvironment &env, const QString &formName, QWidget *parent)
    : orders::TfrmBaseOrder(env, formName, parent)
{
    setWindowTitle(forms::Translate(QStringLiteral("员工工资单")));
    // Registered here and removed in the destructor, so dataSetEvent hears the detail's field
    // changes for the form's whole life.
    dtsDetail.addObserver(this);
}

TfrmEmployeeSalaryOrder::~TfrmEmployeeSalaryOrder() { dtsDetail.removeObserver(this); }

void TfrmEmployeeSalaryOrder::dataSetEvent(core::DataSetEvent event, int, const core::Field *field)
{
    // m_calculating stops the field writes in CalculateCurrentLine from re-entering through their
    // own FieldChanged events.
    if (event != core::DataSetEvent::FieldChanged || !field || m_calculating || !MP)
        return;
    const QString name = field->name();
    // DetailFieldsToSum is a comma-separated list, compared without regard to case.
    if (DetailFieldsToSum.split(QLatin1Char(',')).contains(name, Qt::CaseInsensitive)
        || name.compare(MP->TaxRateField, Qt::CaseInsensitive) == 0)
        CalculateCurrentLine();
}

void TfrmEmployeeSalaryOrder::CalculateCurrentLine()
{
    // Lines are recalculated only while the detail is in edit or insert, so the writes below land
    // in the open record.
    if (!MP || !InEditing(dtsDetail))
        return;
    SalaryLine line;
    line.basic = Amount(dtsDetail, "BasicSalaryAmount");
    line.sale = Amount(dtsDetail, "SaleWageAmount");
    line.piece = Amount(dtsDetail, "PieceWageAmount");
    line.hourly = Amount(dtsDetail, "HourlyWageAmount");
    line.socialInsurance = Amount(dtsDetail, "SocialInsuranceAmount");
    line.housingFund = Amount(dtsDetail, "PublicAccumulationFundAmount");
    line.subsidy = Amount(dtsDetail, "SubsidyAmount");
    line.bonus = Amount(dtsDetail, "BonusAmount");
    line.other = Amount(dtsDetail, "OtherAmount");
    line.deduction = Amount(dtsDetail, "DeductionAmount");
    const core::Field *rate = dtsDetail.findField(MP->TaxRateField);
    line.taxRate = rate ? rate->value().toDouble() : 0;
    const SalaryFigures figures = SalaryOf(line);
    m_calculating = true;
    SetAmount(dtsDetail, MP->PreTaxAmountField, figures.preTax);
    SetAmount(dtsDetail, MP->TaxAmountField, figures.tax);
    SetAmount(dtsDetail, MP->AccountPaymentAmountField, figures.paid);
    m_calculating = false;
}

void TfrmEmployeeSalaryOrder::ReloadDetail()
{
    // The base reload runs first; the server amounts are then laid over the lines it loaded.
    orders::TfrmBaseOrder::ReloadDetail();
    const core::Field *year = dtsMain.findField(QStringLiteral("BusinessYear"));
    const core::Field *month = dtsMain.findField(QStringLiteral("BusinessMonth"));
    if (!year || !month || !env().proxy || dtsDetail.recordCount() == 0)
        return;
    QString error;
    core::DataSet amounts;
    try {
        // Either step can report failure: unwrapPacket through error, and loadPacket through its
        // returned text.
        const QByteArray rows = core::unwrapPacket(env().proxy->GetEmployeeSalaryAmount(env().userDatabaseCode, qint32(year->value().toInt64()),
                                                                                        qint32(month->value().toInt64())),
                                                   &error);
        if (error.isEmpty())
            error = amounts.loadPacket(rows);
    } catch (const rpc::Error &e) {
        // Transport errors are rethrown as an order failure carrying their text.
        throw orders::OrderCallFailed(server::CallFailureText(e));
    }
    if (!error.isEmpty())   // the answer came but does not read
        throw orders::OrderCallFailed(server::CallFailureReason(server::CallFailureKind::ServerFault) + QStringLiteral("\r\n") + error);
    applySalaryAmounts(amounts);
}

void TfrmEmployeeSalaryOrder::applySalaryAmounts(const core::DataSet &amounts)
{
    const core::Field *employeeOfAmounts = amounts.findField(QStringLiteral("EmployeeNo"));
    const core::Field *employeeOfLine = dtsDetail.findField(QStringLiteral("EmployeeNo"));
    if (!employeeOfAmounts || !employeeOfLine)
        return;
    QHash<qint64, int> rowOfEmployee;
    for (int row = 0; row < amounts.recordCount(); ++row)
        rowOfEmployee.insert(amounts.valueAt(row, employeeOfAmounts->index()).toInt64(), row);

    if (InEditing(dtsDetail))
        dtsDetail.post();
    const core::Bookmark current = dtsDetail.bookmark();
    for (dtsDetail.first(); !dtsDetail.eof(); dtsDetail.next()) {
        // An employee missing from the answer gets -1, and then every writable matching field on
        // the line is set to null.
        const int row = rowOfEmployee.value(employeeOfLine->value().toInt64(), -1);
        dtsDetail.edit();
        for (int column = 0; column < amounts.fieldCount(); ++column) {
            const core::Field *source = &amounts.field(column);
            if (source == employeeOfAmounts)
                continue;
            // Only detail fields with the same name that are writable are set; the EmployeeNo
            // column is skipped, so the line's key is never rewritten.
            if (core::Field *target = dtsDetail.findField(source->name()); target && !target->isReadOnly())
                target->setValue(row >= 0 ? amounts.valueAt(row, source->index()) : core::Value());
        }
        dtsDetail.post();
    }
    // The cursor returns to the line that was current before the loop.
    dtsDetail.gotoBookmark(current);
}

// ---- account transfer

QString SameAccountRefusal(const metadata::ModuleStores &modules, const metadata::TModuleClass &module, const core::DataSet &lines)
{
    const core::Field *from = lines.findField(module.AccountNoField);
    const core::Field *to = lines.findField(module.ToAccountNoField);
    if (!from || !to)
        return {};
    for (int row = 0; row < lines.recordCount(); ++row) {
        const core::Value account = lines.valueAt(row, from->index());
        // A null source account never matches. Accounts are compared as text, and the first
        // matching line decides.
        if (account.isNull() || account.toString() != lines.valueAt(row, to->index()).toString())
            continue;
        auto caption = [&](const QString &keyField) {
            const metadata::TModuleFieldClass *field = modules.GetModuleFieldByKeyField(module.ModuleNo, 2, keyField);
            // Without a field definition, the caption falls back to the key field's name.
            return forms::Translate(field ? field->FieldCaption : keyField);
        };
        return QStringLiteral("【") + caption(module.AccountNoField) + QStringLiteral("】, 【") + caption(module.ToAccountNoField)
             + QStringLiteral("】: \n") + T("不允许两者相同。");
    }
    return {};
}

QString TfrmTransferAccountOrder::CheckBeforeSaveOrder()
{
    // An error from the base checks comes first and stops the checking.
    if (QString error = orders::TfrmBaseOrder::CheckBeforeSaveOrder(); !error.isEmpty())
        return error;
    if (InEditing(dtsDetail))
        dtsDetail.post();
    return MP ? SameAccountRefusal(*env().modules, *MP, dtsDetail) : QString();
}

} // namespace reports
