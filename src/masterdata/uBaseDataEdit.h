#pragma once
// The generic dialog that creates, changes or shows one base-data record: head controls from the
// module's table-1 fields, and a save that runs the client checks in their fixed order (the first refusal
// stops it) before the one server call, which also refuses a record someone else changed meanwhile.
// Keys: Ctrl+S saves, Esc closes (asking first when something was typed), Enter goes to the next field or
// opens the picker of a reference field; Tab follows the fields, then Save and Cancel.
#include "core/DataSet.h"
#include "forms/uBase.h"

#include <QVariantMap>

class QCheckBox;
class QPushButton;

namespace masterdata {

// The automatic code of a new record: the server's time, made unique against the module's records.
QString NewTimeRecordCode(const forms::FormEnvironment &env, const metadata::TModuleClass &module);

class TfrmBaseDataEdit : public forms::TfrmBase, private core::DataSetObserver {
    Q_OBJECT
public:
    // `module` is a base-data module; the window is named after it with "Edit".
    TfrmBaseDataEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module,
                     QWidget *parent = nullptr);
    ~TfrmBaseDataEdit() override;

    QString CodeFieldCaption;
    QString NameFieldCaption;
    bool IsOk = false;
    bool AutoSaveAfterShow = false;
    bool CloseAfterSaved = true;
    bool WriteForeignFieldAfterOpen = true;
    QVariantMap FieldValueList;   // written into the record after it is opened (a typed name, the current type)

    QWidget *pnlMain = nullptr;
    QWidget *pnlBottom = nullptr;
    QCheckBox *ckbKeepEdit = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    core::DataSet dtsDetail;

    // ---- the hooks, in their fixed order; the texts are refusals, empty when fine
    virtual QString CheckBeforeSave();
    virtual QString AfterSaveDone();
    virtual void OpenThisDataset(const QString &strKeyFieldValue);
    virtual QString InitSave();
    virtual QString ProcSave();

    void InitForm() override;
    // The record alone, without controls: what a save without a window needs (InitForm does it too).
    void OpenRecord();
    void AfterFormShow() override;

    QString CheckSupplierCustomerGoodsKeyField();
    QString CheckPrimaryName();
    QString ClientCheckParentNo();

    // Nothing can be saved: the save button hidden and disabled, the controls read-only.
    void SetViewOnly();
    // The save button: ProcSave, its refusal shown; closes after a save when CloseAfterSaved.
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dataSetEvent(core::DataSetEvent event, int row, const core::Field *field) override;
    void afterOpen();
    void postRecord();
    QString automaticCode();
    QString requiredFieldsCheck() const;
    QString componentCycleCheck();
    QString serverSave();
    QString editedByOthersText(int hint, const QString &otherKey, const QString &enteredCode);
    void updateModuleCache();
    void placeButtons();
    bool hasUnsavedInput() const;

    const metadata::TModuleClass &m_module;
    bool m_closingAsked = false;
    bool m_watchingInput = false;   // after the record is opened and filled
    bool m_inputTyped = false;
};

}   // namespace masterdata
