/*
 * A window that opens a configured site in an embedded browser, searches it for an entity by code,
 * copies values from the loaded page into a record of a target base-data module, and saves that
 * record. InitForm reads the configuration row matching the window's module code, then creates an
 * edit form for the target module, whose detail dataset the grid shows. m_usable is set only once
 * both succeed, and every record action checks it. Extraction reads the page's current HTML
 * asynchronously, cleans it, and hands the markers and cache-backed lookups to
 * ExtractFieldsIntoRecord. AfterDataSaved, AfterSavedDataOpened and TimerStep are hooks for
 * subclasses.
 */
#include "uBaseExtractWebData.h"

#include "EmbeddedBrowser.h"
#include "UrlRow.h"
#include "WebExtraction.h"

#include "core/DataSet.h"
#include "orders/OrderLines.h"
#include "core/FieldText.h"
#include "forms/DataGrid.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "masterdata/BaseDataEditForms.h"
#include "masterdata/BaseDataRecords.h"
#include "masterdata/uBaseDataEdit.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "sql/FieldValues.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace web {

namespace Internal {

// These are the three configuration modules: site rows, words cleared from pages, and field
// markers. The last two are linked to a site row by ExtractWebDataNo.
const QString ConfigurationModule = QStringLiteral("frmExtractWebData");
const QString ClearWordModule = QStringLiteral("frmExtractWebDataClearWord");
const QString FieldMarkerModule = QStringLiteral("frmExtractWebDataFieldHtmlID");

// Calls `visit` for every row of the cached module whose `column` holds `number`, in stored order.
void ForEachRowOf(server::BaseDataCaches &caches, const QString &moduleCode, const QString &column, int number,
                  const std::function<void(const core::DataSet &)> &visit)
{
    // A missing or inactive cache, or one without the column, yields no visits rather than an
    // error. The loop moves the cursor of the shared cached dataset.
    core::DataSet *rows = caches.GetSyncedBaseDataSet(moduleCode);
    if (!rows || !rows->isActive() || !rows->findField(column))
        return;
    for (rows->first(); !rows->eof(); rows->next())
        if (rows->fieldByName(column).asInteger() == number)
            visit(*rows);
}

} // namespace Internal

// Lists the base-data modules whose code begins with the configuration module's code, excluding
// the three configuration modules themselves, with case ignored. For example, "frmExtractWebData2"
// is listed and "frmExtractWebDataClearWord" is not.
QStringList ExtractionModuleCodes(const metadata::ModuleStores &stores)
{
    const QStringList configuration{Internal::ConfigurationModule, Internal::ClearWordModule, Internal::FieldMarkerModule};
    QStringList codes;
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &module = *stores.ModuleAt(i);
        if (module.ModuleTypeCode == QLatin1String("BaseData") &&
            module.ModuleCode.startsWith(Internal::ConfigurationModule, Qt::CaseInsensitive) &&
            !configuration.contains(module.ModuleCode, Qt::CaseInsensitive))
            codes.append(module.ModuleCode);
    }
    return codes;
}

TfrmBaseExtractWebData::TfrmBaseExtractWebData(const forms::FormEnvironment &env, const QString &formName,
                                               QWidget *parent)
    : forms::TfrmBase(env, formName, parent)
{
    // The module's name from the start: a docked tab takes the caption the window has when it is docked.
    const QString moduleCode = metadata::ModuleStores::StripNumericSuffix(formName);
    // The title comes from the module named by the form name with any numeric suffix stripped;
    // AfterFormShow may later replace it with the configured name.
    if (env.modules && env.modules->GetModulePropertyByCode(moduleCode))
        setWindowTitle(env.modules->GetModuleNameByCode(moduleCode));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1184, 760);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(81);
    auto *top = new QHBoxLayout(pnlTop);
    auto *codeLabel = new QLabel(forms::Translate(QStringLiteral("编号")), pnlTop);
    edtCode = new QLineEdit(pnlTop);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    codeLabel->setBuddy(edtCode);
    auto button = [this](const char *name, const QString &word) {
        auto *b = new QPushButton(forms::Translate(word), pnlTop);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSearch = button("btnSearch", QStringLiteral("搜索"));
    btnExtractWebData = button("btnExtractWebData", QStringLiteral("提取网页数据"));
    btnSave = button("btnSave", QStringLiteral("保存"));
    btnSave->setToolTip(QStringLiteral("Ctrl + S"));
    btnWebBrowserSubmit = button("btnWebBrowserSubmit", QStringLiteral("浏览器提交"));
    ckbEnableTimer = new QCheckBox(forms::Translate(QStringLiteral("启用定时器")), pnlTop);
    ckbEnableTimer->setObjectName(QStringLiteral("ckbEnableTimer"));
    memHtmlSource = new QPlainTextEdit(pnlTop);
    memHtmlSource->setObjectName(QStringLiteral("memHtmlSource"));
    memHtmlSource->setReadOnly(true);
    memHtmlSource->setMaximumWidth(260);
    // Toolbar order: code, search, browser submit, extract, save, then the timer box; the HTML
    // view stays at the far right after the stretch.
    for (QWidget *w : std::initializer_list<QWidget *>{codeLabel, edtCode, btnSearch, btnWebBrowserSubmit,
                                                       btnExtractWebData, btnSave, ckbEnableTimer})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(memHtmlSource);
    layout->addWidget(pnlTop);

    dbgDetail = new forms::DataGrid(this);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->setFixedHeight(88);
    layout->addWidget(dbgDetail);

    const UrlRow urlRow = BuildUrlRow(this, forms::Translate(QStringLiteral("打开")), QStringLiteral("btnOpen"));
    pnlURL = urlRow.panel;
    edtURL = urlRow.address;
    btnOpen = urlRow.button;
    layout->addWidget(pnlURL);

    WebBrowser1 = new EmbeddedBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(WebBrowser1, 1);

    // A one-second timer that runs only while the checkbox is ticked; timerTick handles each
    // timeout.
    tmr1s = new QTimer(this);
    tmr1s->setInterval(1000);

    connect(btnOpen, &QPushButton::clicked, this, &TfrmBaseExtractWebData::btnOpenClick);
    connect(edtURL, &QLineEdit::returnPressed, this, &TfrmBaseExtractWebData::btnOpenClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseExtractWebData::btnSearchClick);
    connect(btnExtractWebData, &QPushButton::clicked, this, &TfrmBaseExtractWebData::btnExtractWebDataClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseExtractWebData::btnSaveClick);
    connect(btnWebBrowserSubmit, &QPushButton::clicked, this, [this] {
        QString ignored;   // the page's object model may refuse: nothing to tell
        SubmitSearch(ignored);
    });
    // Each edit of the code is mirrored into the page's search input, so the browser submit button
    // searches for the same code.
    connect(edtCode, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!EP.HtmlSearchID.isEmpty())
            WebBrowser1->setElementValue(EP.HtmlSearchID, text);
    });
    connect(ckbEnableTimer, &QCheckBox::toggled, this, [this](bool on) { on ? tmr1s->start() : tmr1s->stop(); });
    connect(tmr1s, &QTimer::timeout, this, &TfrmBaseExtractWebData::timerTick);
    connect(WebBrowser1, &EmbeddedBrowser::pageLoaded, this, &TfrmBaseExtractWebData::pageLoaded);
}

TfrmBaseExtractWebData::~TfrmBaseExtractWebData()
{
    // Detaches the grid from the edit form's dataset so the grid no longer refers to it while the
    // window is torn down.
    dbgDetail->setDataSet(nullptr);
}

// ---- creation and showing

void TfrmBaseExtractWebData::InitForm()
{
    forms::TfrmBase::InitForm();
    const QString moduleCode = metadata::ModuleStores::StripNumericSuffix(objectName());
    // If the configuration cannot be read, the window stays unusable and m_usable stays false; the
    // error shows the module code, and the record actions then return early.
    if (!readConfiguration()) {
        forms::ShowSystemError(QStringLiteral("【") + moduleCode + QStringLiteral("】"));
        return;
    }
    createRecordForm();
    edtURL->setText(EP.URL);
}

bool TfrmBaseExtractWebData::readConfiguration()
{
    server::BaseDataCaches *caches = env().caches;
    if (!caches)
        return false;
    const QString moduleCode = metadata::ModuleStores::StripNumericSuffix(objectName());
    core::DataSet *rows = caches->GetSyncedBaseDataSet(Internal::ConfigurationModule);
    if (!rows || !rows->isActive())
        return false;
    bool found = false;
    // The loop stops after the first row whose code matches with case ignored; later rows with the
    // same code are ignored.
    for (rows->first(); !rows->eof() && !found; rows->next()) {
        if (orders::ColumnText(*rows, QStringLiteral("ExtractWebDataCode")).compare(moduleCode, Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        EP.ExtractWebDataNo = rows->fieldByName(QStringLiteral("ExtractWebDataNo")).asInteger();
        EP.ExtractWebDataName = orders::ColumnText(*rows, QStringLiteral("ExtractWebDataName"));
        EP.DataModuleNo = rows->fieldByName(QStringLiteral("DataModuleNo")).asInteger();
        EP.URL = orders::ColumnText(*rows, QStringLiteral("URL"));
        EP.HtmlSearchID = orders::ColumnText(*rows, QStringLiteral("HtmlSearchID"));
        EP.HtmlSearchButtonID = orders::ColumnText(*rows, QStringLiteral("HtmlSearchButtonID"));
    }
    if (!found)
        return false;
    // The clear words are cleared first so that repeated reads do not pile up duplicates.
    ArrayClearWord.clear();
    Internal::ForEachRowOf(*caches, Internal::ClearWordModule, QStringLiteral("ExtractWebDataNo"), EP.ExtractWebDataNo,
                           [this](const core::DataSet &row) { ArrayClearWord.append(orders::ColumnText(row, QStringLiteral("Word"))); });
    return true;
}

void TfrmBaseExtractWebData::createRecordForm()
{
    const metadata::TModuleClass *target = env().modules->GetModuleProperty(EP.DataModuleNo);
    if (!target) {
        forms::ShowSystemError(forms::Translate(QStringLiteral("目标模块不存在。")) + QStringLiteral("【") +
                               QString::number(EP.DataModuleNo) + QStringLiteral("】"));
        return;
    }
    frmEdit = masterdata::CreateBaseDataEditForm(env(), *target);
    frmEdit->CloseAfterSaved = false;   // it stays on the saved record, ready for the next save
    frmEdit->OpenRecord();
    dbgDetail->setDataSet(&frmEdit->dtsDetail);
    // Grid columns come from the target module's first detail level, the same level that
    // btnSearchClick uses for captions.
    CreateGridColumns(*dbgDetail, target->ModuleNo, 1);
    // This is set last, so any early return above leaves the window unusable.
    m_usable = true;
}

void TfrmBaseExtractWebData::AfterFormShow()
{
    forms::TfrmBase::AfterFormShow();
    if (!EP.ExtractWebDataName.isEmpty())
        setWindowTitle(EP.ExtractWebDataName);
    // Opens the configured address once the window is shown; btnOpenClick ignores an empty
    // address.
    btnOpenClick();
}

// ---- browsing

void TfrmBaseExtractWebData::btnOpenClick()
{
    if (edtURL->text().trimmed().isEmpty())
        return;
    if (const QString refused = WebBrowser1->openAddress(edtURL->text()); !refused.isEmpty())
        forms::ShowErrorMessage(refused);
}

void TfrmBaseExtractWebData::pageLoaded()
{
    // After each load, the address edit follows redirects and followed links. readHtml then
    // delivers the raw HTML asynchronously into the source view.
    edtURL->setText(WebBrowser1->url().toString());
    WebBrowser1->readHtml([this](const QString &html) { memHtmlSource->setPlainText(html); });
}

void TfrmBaseExtractWebData::SubmitSearch(QString &)
{
    // Clicks the configured search button by id, or else the element the given number of places
    // after the search input. With neither configured, nothing happens, and the error argument is
    // never written.
    if (!EP.HtmlSearchButtonID.isEmpty())
        WebBrowser1->clickElement(EP.HtmlSearchButtonID);
    else if (EP.HtmlSearchButtonRelativeIndex > 0)
        WebBrowser1->clickElementAfterInput(EP.HtmlSearchID, EP.HtmlSearchButtonRelativeIndex);
}

// ---- the record

void TfrmBaseExtractWebData::btnSearchClick()
{
    if (!m_usable)
        return;
    // An empty code, or one missing from the cache, gives an empty key and opens no stored record.
    // A row is then appended and, when the module has a primary code field, prefilled with the
    // typed code.
    const metadata::TModuleClass &target = *frmEdit->MP;
    const QString code = edtCode->text().trimmed();
    const QString key = code.isEmpty() ? QString() : env().caches->FindBaseDataKeyByCode(target.ModuleCode, code);
    frmEdit->KeyFieldValue = key;
    frmEdit->OpenThisDataset(key);
    core::DataSet &record = frmEdit->dtsDetail;
    sql::ApplyFieldCaptions(*env().modules, record, target.ModuleNo, 1);   // the grid's headers, as read anew
    if (record.isEmpty())
        record.append();
    if (key.isEmpty() && !target.PrimaryCodeField.isEmpty())
        if (core::Field *codeField = record.findField(target.PrimaryCodeField))
            codeField->setText(code);
}

QString TfrmBaseExtractWebData::CleanHtml(const QString &html) const
{
    return web::CleanHtml(html, ArrayClearWord);
}

void TfrmBaseExtractWebData::btnExtractWebDataClick()
{
    if (!m_usable)
        return;
    // The page as it stands now: a search that ran in the page changed it without a new download.
    WebBrowser1->readHtml([this](const QString &html) {
        // The cleaned HTML is shown and then read back from the view, so extraction sees exactly
        // the text the user sees.
        memHtmlSource->setPlainText(CleanHtml(html));
        QString error;
        ExtractFields(memHtmlSource->toPlainText(), EP.ExtractWebDataNo, error, frmEdit->dtsDetail);
        if (!error.isEmpty())
            forms::ShowErrorMessage(error);
        // extractionFinished carries the error text, which is empty on success, after any message
        // box has closed.
        emit extractionFinished(error);
    });
}

QList<FieldMarker> TfrmBaseExtractWebData::fieldMarkers(int extractWebDataNo) const
{
    QList<FieldMarker> markers;
    Internal::ForEachRowOf(*env().caches, Internal::FieldMarkerModule, QStringLiteral("ExtractWebDataNo"),
                           extractWebDataNo, [&markers](const core::DataSet &row) {
                               markers.append({orders::ColumnText(row, QStringLiteral("HtmlID")),
                                               orders::ColumnText(row, QStringLiteral("FieldName"))});
                           });
    return markers;
}

void TfrmBaseExtractWebData::ExtractFields(const QString &pageText, int extractWebDataNo, QString &error,
                                           core::DataSet &record)
{
    const QList<FieldMarker> markers = fieldMarkers(extractWebDataNo);
    // Two checks come before the record is touched: whether any markers are configured, and
    // whether any of them occurs in the page, which fails when the search has not yet reached the
    // entity's page.
    if (markers.isEmpty()) {
        error = forms::Translate(QStringLiteral("没有设置网页字段标记。"));
        return;
    }
    if (FoundMarkerCount(pageText, markers) == 0) {
        error = forms::Translate(QStringLiteral("网页中找不到任何字段标记，请先搜索到要提取的页面。"));
        return;
    }
    const metadata::ModuleStores &stores = *env().modules;
    server::BaseDataCaches &caches = *env().caches;
    const int targetNo = frmEdit->MP->ModuleNo;
    // Looks up the field metadata of the target module's first detail level by field name.
    auto fieldOf = [&stores, targetNo](const QString &name) { return stores.GetModuleFieldRecord(targetNo, 1, name); };
    ExtractionLookups lookups;
    lookups.referencedModuleCode = [&](const QString &name) {
        const metadata::TModuleFieldClass *field = fieldOf(name);
        return field && field->RefModuleNo > 0 ? stores.GetModuleCodeByNo(field->RefModuleNo) : QString();
    };
    lookups.fieldKind = [&](const QString &name) -> std::optional<core::FieldKind> {
        const metadata::TModuleFieldClass *field = fieldOf(name);
        if (!field || field->FieldDataTypeCode.isEmpty())
            return std::nullopt;
        return core::columnTypeOfCode(field->FieldDataTypeCode).kind;
    };
    lookups.referenceKeyField = [&](const QString &name) {
        const metadata::TModuleFieldClass *field = fieldOf(name);
        return field ? field->KeyFieldName : QString();
    };
    // Currency names come from the cached currency module's primary name column, each trimmed.
    // Without that module or column the list stays empty, so amounts that carry a currency name
    // fail to parse and their fields keep their values.
    if (const metadata::TModuleClass *currency = stores.GetModulePropertyByCode(QLatin1String(CurrencyModuleCode)))
        if (core::DataSet *currencies = caches.GetSyncedBaseDataSet(currency->ModuleCode);
            currencies && currencies->findField(currency->PrimaryNameField))
            for (currencies->first(); !currencies->eof(); currencies->next())
                lookups.currencyNames.append(currencies->fieldByName(currency->PrimaryNameField).asString().trimmed());
    lookups.currencyKeyInText = [&caches](const QString &text) {
        return caches.FindBaseDataKeyByNameInText(QLatin1String(CurrencyModuleCode), text);
    };
    // Finds the key by exact name and creates the record when it is missing. A failed creation
    // leaves the key empty with its reason in refusal, which ExtractFieldsIntoRecord reports.
    lookups.keyByNameOrCreate = [this, &caches](const QString &moduleCode, const QString &name, QString &refusal) {
        QString key = caches.FindBaseDataKeyByName(moduleCode, name);
        if (key.isEmpty())
            masterdata::AddBaseDataRecordByName(env(), moduleCode, name, key, &refusal);
        return key;
    };
    error = ExtractFieldsIntoRecord(pageText, markers, record, lookups);
}

// ---- saving

QString TfrmBaseExtractWebData::SaveData()
{
    if (!m_usable)
        return forms::Translate(QStringLiteral("没有数据。"));
    QString error;
    try {
        // ProcSave returns an error text; standard exceptions it throws are caught and turned into
        // the same kind of text.
        error = frmEdit->ProcSave();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The hook runs only after a successful save, with the saved key; any text it writes into
    // error goes back to the caller.
    if (error.isEmpty())
        AfterDataSaved(frmEdit->KeyFieldValue, error);
    return error;
}

void TfrmBaseExtractWebData::btnSaveClick()
{
    // This also guards the Ctrl+S path, which reaches here even while the button is disabled.
    if (!btnSave->isEnabled())
        return;
    if (const QString error = SaveData(); !error.isEmpty()) {
        forms::ShowErrorMessage(error);
        return;
    }
    // When OpenLastSavedDataAfterSave is set, the saved record opens in its module's list, and
    // then the hook runs.
    if (OpenLastSavedDataAfterSave) {
        OpenLastSavedData(frmEdit->MP->ModuleCode);
        AfterSavedDataOpened();
    }
}

void TfrmBaseExtractWebData::OpenLastSavedData(const QString &moduleCode)
{
    // The module's list in a tab, on the record just saved.
    if (env().openModule)
        env().openModule(moduleCode, frmEdit ? frmEdit->KeyFieldValue : QString());
}

QString TfrmBaseExtractWebData::GetKeyFieldValueList(const QString &moduleCode, const QString &valueList,
                                                     QStringList &keyList)
{
    server::BaseDataCaches &caches = *env().caches;
    // Splits a ';'-separated name list, skipping empty pieces, so "A;;B" looks up A and B. Missing
    // records are created, and each key is appended. The first refused creation returns its
    // reason, and the keys collected so far stay in keyList.
    for (const QString &name : valueList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString key = caches.FindBaseDataKeyByNameOnce(moduleCode, name.trimmed());
        QString refusal;
        if (key.isEmpty() && !masterdata::AddBaseDataRecordByName(env(), moduleCode, name.trimmed(), key, &refusal))
            return refusal;
        keyList.append(key);
    }
    return {};
}

// ---- the timer

void TfrmBaseExtractWebData::timerTick()
{
    // The timer is stopped during the step so no further tick arrives while it runs. It restarts
    // only if TimerStep returns true and the box is still ticked. If the timer stays stopped while
    // the box is ticked, the box is unticked so the display matches.
    tmr1s->stop();
    if (TimerStep() && ckbEnableTimer->isChecked())
        tmr1s->start();
    if (!tmr1s->isActive() && ckbEnableTimer->isChecked())
        ckbEnableTimer->setChecked(false);
}

void TfrmBaseExtractWebData::keyPressEvent(QKeyEvent *event)
{
    // The platform save shortcut saves from anywhere in the window, through the same checks as the
    // button.
    if (event->matches(QKeySequence::Save)) {
        btnSaveClick();
        return;
    }
    forms::TfrmBase::keyPressEvent(event);
}

// ---- the hooks' defaults

void TfrmBaseExtractWebData::AfterDataSaved(const QString &, QString &) {}
void TfrmBaseExtractWebData::AfterSavedDataOpened() {}
// By default every step asks to continue, so the timer keeps ticking each second while the box is
// ticked.
bool TfrmBaseExtractWebData::TimerStep() { return true; }

} // namespace web
