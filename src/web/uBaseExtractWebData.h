#pragma once
// The screen that copies what a web site shows about one entity into a base-data record: the site in an
// embedded browser, the entity's code typed into the site's search, the values found in the page's HTML by the
// marker texts configured for the site, converted to the target module's fields, checked in a grid and saved
// through the base-data edit form. Everything site-specific is configuration ("frmExtractWebData" and its
// clear words and field markers); a site needing more derives from this class through the hooks below.
#include "forms/uBase.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace core {
class DataSet;
}
namespace forms {
class DataGrid;
}
namespace masterdata {
class TfrmBaseDataEdit;
}

namespace metadata {
class ModuleStores;
}

namespace web {

class EmbeddedBrowser;

// The extraction modules: the base-data modules "frmExtractWebData" + a site, beside the three that configure them.
QStringList ExtractionModuleCodes(const metadata::ModuleStores &stores);
struct FieldMarker;

struct ExtractWebDataRecordType {
    int ExtractWebDataNo = 0;
    QString ExtractWebDataName;
    int DataModuleNo = 0;
    QString URL;
    QString HtmlSearchID;
    QString HtmlSearchButtonID;
    int HtmlSearchButtonRelativeIndex = 0;
};

class TfrmBaseExtractWebData : public forms::TfrmBase {
    Q_OBJECT
public:
    // `formName` is the extraction module's code (possibly with "_" + a number).
    TfrmBaseExtractWebData(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);
    ~TfrmBaseExtractWebData() override;

    ExtractWebDataRecordType EP;
    std::unique_ptr<masterdata::TfrmBaseDataEdit> frmEdit;   // holds and saves the record; never shown

    QWidget *pnlTop = nullptr;
    QLineEdit *edtCode = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnExtractWebData = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnWebBrowserSubmit = nullptr;
    QCheckBox *ckbEnableTimer = nullptr;
    QPlainTextEdit *memHtmlSource = nullptr;
    forms::DataGrid *dbgDetail = nullptr;
    QWidget *pnlURL = nullptr;
    QLineEdit *edtURL = nullptr;
    QPushButton *btnOpen = nullptr;
    EmbeddedBrowser *WebBrowser1 = nullptr;
    QTimer *tmr1s = nullptr;

    // ---- the hooks, in their fixed order
    virtual void AfterDataSaved(const QString &savedKey, QString &error);
    virtual void AfterSavedDataOpened();
    virtual bool TimerStep();
    virtual void ExtractFields(const QString &pageText, int extractWebDataNo, QString &error, core::DataSet &record);
    virtual void SubmitSearch(QString &error);

    QString SaveData();
    // Resolves ";"-separated names of the module to their keys, creating the missing records; the refusal text.
    QString GetKeyFieldValueList(const QString &moduleCode, const QString &valueList, QStringList &keyList);
    void OpenLastSavedData(const QString &moduleCode);

    void InitForm() override;
    void AfterFormShow() override;

    // The buttons (also what the keys press).
    void btnOpenClick();
    void btnSearchClick();
    void btnExtractWebDataClick();
    void btnSaveClick();

    // The page as last read, cleaned of the clear words.
    QString CleanHtml(const QString &html) const;

signals:
    // An extraction finished: "" when the record was filled, else the message that was shown.
    void extractionFinished(const QString &error);

protected:
    bool OpenLastSavedDataAfterSave = true;
    QStringList ArrayClearWord;

    void keyPressEvent(QKeyEvent *event) override;

private:
    bool readConfiguration();
    void createRecordForm();
    QList<FieldMarker> fieldMarkers(int extractWebDataNo) const;
    void timerTick();
    void pageLoaded();

    bool m_usable = false;   // configured and its record form made
};

} // namespace web
