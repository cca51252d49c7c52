/*
 * Builds the employee edit form on the generic edit dialog, where each override runs the base step
 * first and then adds its own rule. It sets the title and an 800-pixel width, and dates a new
 * record's empty recruitment date from the server's date. For a system-flagged record it disables
 * the login switch, and the password check before saving goes to EmployeePasswordRefusal.
 */
#include "masterdata/uEmployeeEdit.h"

#include "forms/ControlFactory.h"
#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "masterdata/EmployeeRights.h"
#include "metadata/ModuleStores.h"

namespace masterdata {

namespace Internal {

const QString CanLoginColumn = QStringLiteral("CanLoginSystem");
const QString SystemColumn = QStringLiteral("SystemFlag");
const QString PasswordColumn = QStringLiteral("Password");
const QString RecruitmentDateColumn = QStringLiteral("RecruitmentDate");
constexpr int FormWidth = 800;

// A missing or null field counts as unset, so only a stored true value counts.
bool isSet(const core::DataSet &record, const QString &column)
{
    const core::Field *field = record.findField(column);
    return field && !field->isNull() && field->asBoolean();
}

} // namespace Internal

TfrmEmployeeEdit::TfrmEmployeeEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module, QWidget *parent)
    : TfrmBaseDataEdit(env, module, parent), m_employees(module)
{
}

void TfrmEmployeeEdit::InitForm()
{
    TfrmBaseDataEdit::InitForm();
    setWindowTitle(forms::Translate(QStringLiteral("编辑员工")));
    resize(Internal::FormWidth, height());
}

void TfrmEmployeeEdit::OpenThisDataset(const QString &strKeyFieldValue)
{
    TfrmBaseDataEdit::OpenThisDataset(strKeyFieldValue);
    core::Field *recruited = dtsDetail.findField(Internal::RecruitmentDateColumn);
    // The date is written only for a new record (empty key) whose data set has the field, holds a
    // row and leaves it null. A loaded or preset date stays, and the time part is midnight.
    if (!strKeyFieldValue.isEmpty() || !recruited || dtsDetail.isEmpty() || !recruited->isNull())
        return;
    dtsDetail.edit();
    recruited->setValue(core::Value(QDateTime(env().now().date(), QTime())));
}

void TfrmEmployeeEdit::AfterFormShow()
{
    TfrmBaseDataEdit::AfterFormShow();
    if (!Internal::isSet(dtsDetail, Internal::SystemColumn) || !env().modules)
        return;
    // Both the control, found under its control name in pnlMain, and its label "Label_" plus that
    // name are disabled; whichever is missing is skipped.
    const metadata::TModuleFieldClass *field = env().modules->GetModuleFieldRecord(m_employees.ModuleNo, 1, Internal::CanLoginColumn);
    if (!field)
        return;
    const QString name = forms::FieldControlName(*field);
    for (const QString &control : {name, QStringLiteral("Label_") + name})
        if (QWidget *widget = pnlMain->findChild<QWidget *>(control))
            widget->setEnabled(false);
}

QString TfrmEmployeeEdit::CheckBeforeSave()
{
    const core::Field *password = dtsDetail.findField(Internal::PasswordColumn);
    // A missing Password field counts as empty text, and an empty key marks the record as new.
    return EmployeePasswordRefusal(Internal::isSet(dtsDetail, Internal::CanLoginColumn), password ? password->asString() : QString(),
                                   KeyFieldValue.isEmpty());
}

} // namespace masterdata
