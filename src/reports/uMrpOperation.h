#pragma once
// The MRP run: the user moves unplanned manufacture orders to the chosen list and asks the server for the
// material plan as a preview or for real; the result opens in the MRP result report. The help window
// explains the calculation with a worked example of its own.
#include "forms/uBase.h"

#include <QRandomGenerator>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace forms {
class TfrmSelectMultiItems;
}

namespace reports {

class TfrmBaseReport;

class TfrmMrpOperation : public forms::TfrmBaseOther {
    Q_OBJECT
public:
    TfrmMrpOperation(const forms::FormEnvironment &env, const QString &moduleCode, QWidget *parent = nullptr);
    ~TfrmMrpOperation() override;

    int DataModuleNo = 0;
    QWidget *pnlMain = nullptr;
    QWidget *pnlBottom = nullptr;
    std::unique_ptr<core::DataSet> dtsNotSelected;
    std::unique_ptr<core::DataSet> dtsSelected;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
    forms::TfrmSelectMultiItems *chooser = nullptr;

    // Opens a report window for a module code and hands it back (the shell docks it as a tab); unset: the
    // result opens as a window of its own.
    std::function<TfrmBaseReport *(const QString &moduleCode)> openReport;

    void Refresh();
    // Preview (commit false) or the real run; the result report, or null when nothing was chosen or the
    // server refused.
    TfrmBaseReport *Calculate(bool commit);

protected:
    void AfterFormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();
    QLabel *m_formula = nullptr;
};

// The worked example: three materials of a garment, eight manufacture orders and MRP runs.
QString MrpHelpText(const metadata::ModuleStores &modules, QRandomGenerator &random);

class TfrmMrpOperationHelp : public forms::TfrmBaseOther {
    Q_OBJECT
public:
    TfrmMrpOperationHelp(const forms::FormEnvironment &env, const QString &moduleCode, QWidget *parent = nullptr);
    QPlainTextEdit *memoMrpDescription = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace reports
