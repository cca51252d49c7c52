#pragma once
// The employee's edit form: a new employee is recruited today (the server's date), a system
// administrator's login switch cannot be changed, and a new employee who may log in needs a password.
#include "masterdata/uBaseDataEdit.h"

namespace masterdata {

class TfrmEmployeeEdit final : public TfrmBaseDataEdit {
    Q_OBJECT
public:
    TfrmEmployeeEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module, QWidget *parent = nullptr);

    void InitForm() override;
    void AfterFormShow() override;
    void OpenThisDataset(const QString &strKeyFieldValue) override;
    QString CheckBeforeSave() override;

private:
    const metadata::TModuleClass &m_employees;
};

} // namespace masterdata
