// The extraction window and the invoice check window on local pages served by the test (no network), against
// a real server in-process with the demo account set whose system tables carry the test's configuration rows.
#include "DemoAccountSetFixture.h"
#include "QtTestApp.h"

#include "AppServer.h"
#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/MessageDialog.h"
#include "masterdata/uBaseDataEdit.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "sql/ModuleQuery.h"
#include "sql/SQLText.h"
#include "web/EmbeddedBrowser.h"
#include "web/uBaseExtractWebData.h"
#include "web/uCheckInvoice.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Before the QApplication: the browser's process settings.
const bool BrowserPrepared = (web::PrepareBrowserProcess(), true);

// A small HTTP server on the loopback that answers every GET with the page its handler gives for the path.
class LocalPages final : public QTcpServer {
public:
    // Given the target of each request line as a URL. A null text is answered with 404; any other
    // text, even an empty one, is answered with 200. While unset, every request gets 404.
    std::function<QString(const QUrl &)> page;

    // Listens on a free loopback port. address() reads that port, so page URLs can only be formed
    // after construction.
    LocalPages()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Each connection gets its own buffer in m_requests, and each socket deletes itself
            // once the peer disconnects.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString address(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

private:
    // Collects bytes until the blank line that ends the headers, since a request can arrive over
    // several reads. A body after the headers is never read.
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line splits into method, target and version. The target becomes the URL that
        // page receives, with path and query. A line with fewer than two words gets the null text,
        // and so a 404.
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        m_requests.remove(socket);
        const QString html = words.size() >= 2 && page ? page(QUrl(QString::fromLatin1(words[1]))) : QString();
        const QByteArray body = html.toUtf8();
        // The reply states its length and forbids storing, so a reload fetches the page again. It
        // also closes the connection, which is why one request per socket is all the buffer
        // handles.
        socket->write((html.isNull() ? QByteArray("HTTP/1.0 404 Not Found\r\n") : QByteArray("HTTP/1.0 200 OK\r\n")) +
                      "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// Builds the JSON shape of a system table: a list of name and kind pairs for the fields, then the
// rows as given.
QJsonObject Rows(const QList<QPair<QString, QString>> &fields, const QJsonArray &rows)
{
    QJsonArray fieldList;
    for (const auto &[name, kind] : fields)
        fieldList.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}});
    return {{QStringLiteral("fields"), fieldList}, {QStringLiteral("rows"), rows}};
}

void WriteRows(const QString &folder, const QString &table, const QJsonObject &rows)
{
    // Writes the table as "<table>.json", replacing a seeded file of the same name. A file that
    // cannot be opened fails the test and nothing is written.
    QFile file(QDir(folder).filePath(table + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(rows).toJson());
}

// The kind names written into the field lists of these tables.
const QString Integer = QStringLiteral("integer");
const QString Text = QStringLiteral("widestring");

// Waits for the signal (the browser works in other processes).
bool Waited(QSignalSpy &spy, int count = 1)
{
    // Runs the event loop for up to 20 seconds, so signals from the browser and the local server
    // are delivered while waiting. Returns false on timeout.
    return QTest::qWaitFor([&] { return spy.count() >= count; }, 20000);
}

// A page script's answer (in the page's own world, as the page's scripts see it).
QVariant PageValue(web::EmbeddedBrowser *browser, const QString &script)
{
    // runJavaScript answers through a callback. The loop runs until the answer comes or 10 seconds
    // pass, and an invalid QVariant is returned on timeout.
    QVariant result;
    bool done = false;
    browser->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

class WebWindows : public DemoAccountSetFixture {
protected:
    static void SetUpTestSuite()
    {
        // Order matters. The application exists before any widget. The local server listens before
        // the configuration is written, because the configured URLs carry its port. The seeded
        // tables are copied first, so the test's tables replace theirs. Only then is the server
        // started on that folder.
        testApp();
        pages = new LocalPages;
        tables = new QTemporaryDir;
        const QDir seed(QDir(appserver::AppServer::defaultSeedDir()).filePath(QStringLiteral("SystemTables")));
        for (const QString &file : seed.entryList({QStringLiteral("*.json")}, QDir::Files))
            QFile::copy(seed.filePath(file), QDir(tables->path()).filePath(file));
        writeConfiguration(tables->path());
        const QString folder = tables->path();
        server = new ShellServer(AdminPassword, [folder](appserver::ServerSettings &settings) {
            settings.systemTablesDir = folder;
        });
        // Creating the account set returns empty text on success; otherwise the suite setup stops
        // here.
        ASSERT_EQ(server->createAccountSet(AccountSet), QString());
    }
    static void TearDownTestSuite()
    {
        // The fixture's own teardown runs first, then the local server and the temporary folder
        // are freed.
        DemoAccountSetFixture::TearDownTestSuite();
        delete pages;
        delete tables;
    }

    // One extraction of customers from the test's site, and the query page of the tax bureau type 1, region 4400.
    static void writeConfiguration(const QString &folder)
    {
        // The extraction row binds module code frmExtractWebDataEnterprise to data module 10012,
        // the customers storedCustomer reads. It also names the search input kw and the button go,
        // which the /search page carries.
        WriteRows(folder, QStringLiteral("ExtractWebData"),
                  Rows({{QStringLiteral("ExtractWebDataNo"), Integer}, {QStringLiteral("ExtractWebDataCode"), Text},
                        {QStringLiteral("ExtractWebDataName"), Text}, {QStringLiteral("DataModuleNo"), Integer},
                        {QStringLiteral("URL"), Text}, {QStringLiteral("HtmlSearchID"), Text},
                        {QStringLiteral("HtmlSearchButtonID"), Text}},
                       {QJsonObject{{QStringLiteral("ExtractWebDataNo"), 1},
                                    {QStringLiteral("ExtractWebDataCode"), QStringLiteral("frmExtractWebDataEnterprise")},
                                    {QStringLiteral("ExtractWebDataName"), QStringLiteral("客户网页")},
                                    {QStringLiteral("DataModuleNo"), 10012},
                                    {QStringLiteral("URL"), pages->address(QStringLiteral("/search"))},
                                    {QStringLiteral("HtmlSearchID"), QStringLiteral("kw")},
                                    {QStringLiteral("HtmlSearchButtonID"), QStringLiteral("go")}}}));
        // One clear word for extraction 1. The entity page appends it to the contact.
        WriteRows(folder, QStringLiteral("ExtractWebDataClearWord"),
                  Rows({{QStringLiteral("ExtractWebDataClearWordNo"), Integer}, {QStringLiteral("ExtractWebDataNo"), Integer},
                        {QStringLiteral("Word"), Text}},
                       {QJsonObject{{QStringLiteral("ExtractWebDataClearWordNo"), 1}, {QStringLiteral("ExtractWebDataNo"), 1},
                                    {QStringLiteral("Word"), QStringLiteral("[认证]")}}}));
        // Five markers numbered 1 to 5. The entity page carries the first four, while the
        // Telephone marker is absent from it.
        QJsonArray markers;
        const QList<QPair<QString, QString>> fields{{QStringLiteral("客户名称"), QStringLiteral("CustomerName")},
                                                    {QStringLiteral("联系人"), QStringLiteral("ContactPerson")},
                                                    {QStringLiteral("成立日期"), QStringLiteral("BirthDate")},
                                                    {QStringLiteral("客户类别"), QStringLiteral("CustomerTypeName")},
                                                    {QStringLiteral("电话"), QStringLiteral("Telephone")}};
        for (int i = 0; i < fields.size(); ++i)
            markers.append(QJsonObject{{QStringLiteral("ExtractWebDataFieldHtmlIDNo"), i + 1},
                                       {QStringLiteral("ExtractWebDataNo"), 1},
                                       {QStringLiteral("HtmlID"), fields[i].first},
                                       {QStringLiteral("FieldName"), fields[i].second}});
        WriteRows(folder, QStringLiteral("ExtractWebDataFieldHtmlID"),
                  Rows({{QStringLiteral("ExtractWebDataFieldHtmlIDNo"), Integer}, {QStringLiteral("ExtractWebDataNo"), Integer},
                        {QStringLiteral("HtmlID"), Text}, {QStringLiteral("FieldName"), Text}},
                       markers));
        const QList<QPair<QString, QString>> bureauFields{
            {QStringLiteral("TaxBureauTypeNo"), Integer},  {QStringLiteral("TaxRegionNo"), Integer},
            {QStringLiteral("TaxRegionBureauName"), Text}, {QStringLiteral("URL"), Text},
            {QStringLiteral("InvoiceCodeHtmlID"), Text},   {QStringLiteral("InvoiceNoHtmlID"), Text},
            {QStringLiteral("TaxpayerIDHtmlID"), Text},    {QStringLiteral("PayerHtmlID"), Text},
            {QStringLiteral("InvoiceDateHtmlID"), Text},   {QStringLiteral("InvoiceAmountHtmlID"), Text}};
        // Both bureau rows share type 1 and every input id; only region and URL differ.
        auto bureau = [](int region, const QString &url) {
            return QJsonObject{{QStringLiteral("TaxBureauTypeNo"), 1},
                               {QStringLiteral("TaxRegionNo"), region},
                               {QStringLiteral("TaxRegionBureauName"), QStringLiteral("测试税局")},
                               {QStringLiteral("URL"), url},
                               {QStringLiteral("InvoiceCodeHtmlID"), QStringLiteral("fpdm")},
                               {QStringLiteral("InvoiceNoHtmlID"), QStringLiteral("fphm")},
                               {QStringLiteral("TaxpayerIDHtmlID"), QStringLiteral("nsrsbh")},
                               {QStringLiteral("PayerHtmlID"), QStringLiteral("gmf")},
                               {QStringLiteral("InvoiceDateHtmlID"), QStringLiteral("kprq")},
                               {QStringLiteral("InvoiceAmountHtmlID"), QStringLiteral("je")}};
        };
        // Region 4400 opens the local /bureau page. Region 3100 carries a file address, used to
        // check that such an address is not opened. No row has region 3200.
        WriteRows(folder, QStringLiteral("TaxRegionBureau"),
                  Rows(bureauFields, {bureau(4400, pages->address(QStringLiteral("/bureau"))),
                                      bureau(3100, QStringLiteral("file:///etc/passwd"))}));
    }

    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
        // Rebound for each test, so the served pages follow this fixture's members, which a test
        // may change between loads.
        pages->page = [this](const QUrl &url) { return pageFor(url); };
    }

    const forms::FormEnvironment &env() const { return environment.formEnvironment(); }

    // The site: a search page whose button opens the entity's page; the tax bureau's query page.
    QString pageFor(const QUrl &url) const
    {
        // The /search button navigates to /entity with the typed code URL-encoded. Any path not
        // handled below gives the null text, which LocalPages answers with 404.
        if (url.path() == QLatin1String("/search"))
            return QStringLiteral("<html><body><input id='kw' type='text'>"
                                  "<button id='go' onclick=\"location.href='/entity?code=' + "
                                  "encodeURIComponent(document.getElementById('kw').value)\">查询</button></body></html>");
        if (url.path() == QLatin1String("/entity")) {
            const QString code = QUrlQuery(url).queryItemValue(QStringLiteral("code"));
            // The code is HTML-escaped into the page. The contact sits behind a cell holding only
            // a non-breaking space and is followed by the clear word. The name marker appears a
            // second time with another value. A real page thus shows the first-occurrence,
            // skipping and clearing rules.
            return QStringLiteral("<html><body><h1>%1</h1><table>"
                                  "<tr><td>客户名称</td><td>砚川网页客户 %1</td></tr>"
                                  "<tr><td>联系人</td><td>&nbsp;</td><td>%2[认证]</td></tr>"
                                  "<tr><td>成立日期</td><td>2019年5月8日</td></tr>"
                                  "<tr><td>客户类别</td><td>%3</td></tr>"
                                  "<tr><td>客户名称</td><td>second occurrence</td></tr>"
                                  "</table></body></html>")
                .arg(code.toHtmlEscaped(), contactOnSite, customerTypeOnSite);
        }
        // A page carrying none of the configured markers.
        if (url.path() == QLatin1String("/nothing"))
            return QStringLiteral("<html><body><p>该页面已删除</p></body></html>");
        if (url.path() == QLatin1String("/bureau"))
            return bureauPage;
        return {};
    }

    // The customers the server holds with this code.
    core::DataSet &storedCustomer(const QString &code)
    {
        // close and clearFields empty the DataSet, so the new query defines its fields afresh. The
        // same member is returned each time, so a later call replaces what an earlier reference
        // showed.
        stored.close();
        stored.clearFields();
        // The code is quoted with QuotedSQLText before it enters the condition.
        EXPECT_TRUE(server::GetModuleData(stored, {.kind = sql::ModuleRequestKind::TableData,
                                                   .moduleNo = 10012,
                                                   .condition = QStringLiteral("a.CustomerCode=") + sql::QuotedSQLText(code)}));
        return stored;
    }

    static LocalPages *pages;
    static QTemporaryDir *tables;
    // The entity page's values; a test changes contactOnSite to check that a stored record is
    // updated.
    QString contactOnSite = QStringLiteral("王五");
    QString customerTypeOnSite = QStringLiteral("网页来的客户");
    QString bureauPage;
    core::DataSet stored;
};

LocalPages *WebWindows::pages = nullptr;
QTemporaryDir *WebWindows::tables = nullptr;

// ---- extraction

class ExtractionWindow : public WebWindows {
protected:
    void SetUp() override
    {
        WebWindows::SetUp();
        form = std::make_unique<web::TfrmBaseExtractWebData>(env(), QStringLiteral("frmExtractWebDataEnterprise"));
        // The spy exists before show, so the load of the configured start page cannot be missed.
        QSignalSpy loaded(form->WebBrowser1, &web::EmbeddedBrowser::pageLoaded);
        form->show();
        ASSERT_TRUE(Waited(loaded));   // the configured start page opens on showing
        // frmEdit exists only when the module's configuration was found.
        ASSERT_NE(form->frmEdit, nullptr);
    }
    void TearDown() override { form.reset(); }

    // The code typed into the site's search and the site's search button pressed.
    void searchOnSite(const QString &code)
    {
        // Returns to the search page first when an earlier step left the browser on an entity
        // page, since only that page has the site's search input.
        if (!form->WebBrowser1->url().path().endsWith(QLatin1String("/search"))) {
            QSignalSpy back(form->WebBrowser1, &web::EmbeddedBrowser::pageLoaded);
            form->edtURL->setText(pages->address(QStringLiteral("/search")));
            form->btnOpen->click();
            ASSERT_TRUE(Waited(back));
        }
        QSignalSpy loaded(form->WebBrowser1, &web::EmbeddedBrowser::pageLoaded);
        form->edtCode->clear();
        form->edtCode->setText(code);
        // Submitting puts the code into the configured search input and presses the configured
        // button, which loads the entity page.
        form->btnWebBrowserSubmit->click();
        ASSERT_TRUE(Waited(loaded));
        // A load signal alone does not say which page loaded, so the address field must also show
        // the entity page for this code.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->edtURL->text().contains(QStringLiteral("code=") + code); }, 10000))
            << form->edtURL->text().toStdString();
    }
    QString extract()
    {
        // extractionFinished carries the error text, which is empty on success.
        QSignalSpy finished(form.get(), &web::TfrmBaseExtractWebData::extractionFinished);
        form->btnExtractWebData->click();
        EXPECT_TRUE(Waited(finished));
        // "<no answer>" is returned when no signal came, so a comparison with the empty text fails
        // with a readable value.
        return finished.isEmpty() ? QStringLiteral("<no answer>") : finished.first().first().toString();
    }
    // Reads the edit frame's detail record, which the extraction writes and SaveData stores.
    QString field(const char *name) const { return form->frmEdit->dtsDetail.fieldByName(QLatin1String(name)).asString(); }

    std::unique_ptr<web::TfrmBaseExtractWebData> form;
};

TEST_F(ExtractionWindow, ARecordIsFilledFromTheEntitysPageSavedAndLaterUpdated)
{
    // The window title is the configured ExtractWebDataName.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("客户网页"));
    searchOnSite(QStringLiteral("W001"));
    form->btnSearchClick();   // no such customer yet: a new record with only its code
    EXPECT_EQ(field("CustomerCode"), QStringLiteral("W001"));
    EXPECT_EQ(field("CustomerName"), QString());

    ASSERT_EQ(extract(), QString());
    EXPECT_EQ(field("CustomerName"), QStringLiteral("砚川网页客户 W001"));   // the first occurrence
    EXPECT_EQ(field("ContactPerson"), QStringLiteral("王五"));             // past the empty cell, clear word gone
    // The written date became a date value through the field's kind.
    EXPECT_EQ(form->frmEdit->dtsDetail.fieldByName(QStringLiteral("BirthDate")).asDate(), QDate(2019, 5, 8));
    EXPECT_EQ(field("CustomerTypeName"), QStringLiteral("网页来的客户"));
    const QString typeKey = field("CustomerTypeNo");
    EXPECT_FALSE(typeKey.isEmpty());   // the type did not exist: it was recorded and linked
    // The cache finds the same key for the type name, so the new type is known beyond this record.
    EXPECT_EQ(environment.caches().FindBaseDataKeyByName(QStringLiteral("frmCustomerType"), QStringLiteral("网页来的客户")),
              typeKey);
    EXPECT_EQ(form->dbgDetail->model()->rowCount(), 1);   // the grid shows the record

    // SaveData returns empty text on success. The server's copy is then read back by code.
    ASSERT_EQ(form->SaveData(), QString());
    core::DataSet &saved = storedCustomer(QStringLiteral("W001"));
    ASSERT_EQ(saved.recordCount(), 1);
    EXPECT_EQ(saved.fieldByName(QStringLiteral("CustomerName")).asString(), QStringLiteral("砚川网页客户 W001"));
    EXPECT_EQ(saved.fieldByName(QStringLiteral("ContactPerson")).asString(), QStringLiteral("王五"));
    EXPECT_EQ(saved.fieldByName(QStringLiteral("CustomerTypeNo")).asString(), typeKey);
    // The key is kept to show that the later save updates this record rather than adding one.
    const QString key = saved.fieldByName(QStringLiteral("CustomerNo")).asString();

    // The site changes; the same code loads the stored record, which the extraction updates.
    contactOnSite = QStringLiteral("赵六");
    searchOnSite(QStringLiteral("W001"));
    form->btnSearchClick();
    // Before the extraction, the loaded record still shows the stored contact.
    EXPECT_EQ(field("ContactPerson"), QStringLiteral("王五"));
    ASSERT_EQ(extract(), QString());
    EXPECT_EQ(field("ContactPerson"), QStringLiteral("赵六"));
    ASSERT_EQ(form->SaveData(), QString());
    core::DataSet &updated = storedCustomer(QStringLiteral("W001"));
    ASSERT_EQ(updated.recordCount(), 1);
    // One record with the same CustomerNo: the second save updated the stored customer.
    EXPECT_EQ(updated.fieldByName(QStringLiteral("CustomerNo")).asString(), key);
    EXPECT_EQ(updated.fieldByName(QStringLiteral("ContactPerson")).asString(), QStringLiteral("赵六"));
}

TEST_F(ExtractionWindow, APageWithoutTheMarkersGivesAClearMessageAndChangesNothing)
{
    QSignalSpy loaded(form->WebBrowser1, &web::EmbeddedBrowser::pageLoaded);
    form->edtURL->setText(pages->address(QStringLiteral("/nothing")));
    form->btnOpen->click();
    ASSERT_TRUE(Waited(loaded));
    // The code is searched, so the record exists before the extraction fails on it.
    form->edtCode->setText(QStringLiteral("W404"));
    form->btnSearchClick();
    QStringList shown;
    // The responder answers every message at once, so no dialog waits for a user. Title and detail
    // are joined so the single message can be compared with the returned error.
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &request) {
        shown << request.title + request.detail;
        return forms::MessageAnswer{};
    });
    const QString error = extract();
    EXPECT_TRUE(error.contains(QStringLiteral("找不到任何字段标记"))) << error.toStdString();
    // Exactly one message was shown, and it carries the same text the extraction reported.
    EXPECT_EQ(shown, QStringList{error});
    // The failed extraction left the record as the search made it: code only.
    EXPECT_EQ(field("CustomerName"), QString());
    EXPECT_EQ(field("CustomerCode"), QStringLiteral("W404"));
}

TEST_F(ExtractionWindow, OnlyWebAddressesAreOpened)
{
    QStringList shown;
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &request) {
        shown << request.title;
        return forms::MessageAnswer{};
    });
    const QUrl before = form->WebBrowser1->url();
    // Four addresses whose schemes are neither http nor https. Each is refused with one message
    // counted by the responder, and the browser stays on its page.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "data:text/html,<b>x</b>"}) {
        form->edtURL->setText(QString::fromLatin1(address));
        form->btnOpenClick();
    }
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(form->WebBrowser1->url(), before);
    // IsWebAddress is the check, shown here on a file address and an https one.
    EXPECT_FALSE(web::IsWebAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_TRUE(web::IsWebAddress(QUrl(QStringLiteral("https://example.invalid/a"))));
}

TEST_F(WebWindows, TheExtractionModulesAreTheSitesBesideTheirConfiguration)
{
    // Only modules that are extraction sites are listed: the configured site is in, and the three
    // configuration modules are out.
    const QStringList codes = web::ExtractionModuleCodes(*environment.modules());
    EXPECT_TRUE(codes.contains(QStringLiteral("frmExtractWebDataEnterprise")));
    for (const char *configuration : {"frmExtractWebData", "frmExtractWebDataClearWord", "frmExtractWebDataFieldHtmlID"})
        EXPECT_FALSE(codes.contains(QLatin1String(configuration)));
}

TEST_F(WebWindows, AnExtractionModuleWithoutConfigurationSaysSoAndIsNotUsable)
{
    QStringList shown;
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &request) {
        shown << request.title + request.detail;
        return forms::MessageAnswer{};
    });
    // No ExtractWebData row carries this module code.
    web::TfrmBaseExtractWebData form(env(), QStringLiteral("frmExtractWebDataOther"));
    form.show();
    // The message comes during show and names the module code inside the 【】 brackets.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("【frmExtractWebDataOther】")));
    // Without configuration there is no edit frame, searching does nothing, and saving returns an
    // error text.
    EXPECT_EQ(form.frmEdit, nullptr);
    form.btnSearchClick();   // nothing happens
    EXPECT_FALSE(form.SaveData().isEmpty());
}

// ---- the invoice check

// The bureau's page: inputs whose ids begin with the configured texts, two for the invoice number, a password
// and a hidden input, and scripts that would take over what a careless host would use.
const QString BureauPage = QStringLiteral(
    "<html><body><form>"
    "<input type='text' id='fpdm_1'><input type='text' id='fphm_a'><input type='text' id='fphm_b'>"
    "<input type='password' id='fpdm_pw'><input type='hidden' id='je_hidden' value='h'>"
    "<input name='kprq'><input type='text' id='je'><input type='text' id='gmf_name'><input type='text' id='yzm'>"
    "</form><script>"
    "document.title = typeof qt;"                                          // no bridge object is there
    "document.getElementById = function () { throw 'taken over'; };"
    "document.getElementsByTagName = function () { return []; };"
    "alert('from the page'); confirm('sure?');"
    "window.open('file:///etc/passwd');"
    "</script></body></html>");

class CheckInvoiceWindow : public WebWindows {
protected:
    void SetUp() override
    {
        WebWindows::SetUp();
        // The /bureau path now serves the bureau page for this test.
        bureauPage = BureauPage;
    }
    // Characters two to five of the code are the region, so "144001911111" gives 4400 and the
    // local /bureau page. No taxpayer ID is set.
    web::InvoicePropertyRecordType invoice(const QString &code) const
    {
        web::InvoicePropertyRecordType p;
        p.InvoiceCode = code;
        p.InvoiceNo = QStringLiteral("00012345");
        // 12345000 at four decimal places is 1234.5, the text the je input receives.
        p.InvoiceAmount = core::Currency::fromScaled(12345000);
        p.InvoiceDate = QDateTime(QDate(2019, 5, 8), QTime(0, 0));
        p.Payer = QStringLiteral("砚川客户");
        return p;
    }
    // Reads an input by id or name through a script in the page. An input without a value, or a
    // script that timed out, gives empty text.
    QString inputValue(web::TfrmCheckInvoice &form, const char *id)
    {
        // The page replaced getElementById in its own world: querySelector still reads the values.
        return PageValue(form.WebBrowser1, QStringLiteral("document.querySelector('#%1, [name=%1]').value").arg(QLatin1String(id)))
            .toString();
    }
};

TEST_F(CheckInvoiceWindow, ThePagesInputsAreFilledFromTheInvoiceAndTheOutcomeIsHandedBack)
{
    QStringList shown;
    // Every message is answered at once and its title kept, so the test can check that none came.
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &request) {
        shown << request.title;
        return forms::MessageAnswer{};
    });
    web::TfrmCheckInvoice form(env());
    form.InvoiceProperty = invoice(QStringLiteral("144001911111"));
    // The spy exists before show. Showing opens the bureau page, and the fill pass runs after it
    // loads.
    QSignalSpy filled(&form, &web::TfrmCheckInvoice::fillPassDone);
    form.show();
    ASSERT_TRUE(Waited(filled));
    // Five inputs were filled: the code, the first number input, the date by name, the amount and
    // the payer. yzm matches no configured id.
    EXPECT_EQ(filled.first().first().toInt(), 5);
    // The address comes from the row for region 4400.
    EXPECT_EQ(form.edtURL->text(), pages->address(QStringLiteral("/bureau")));
    EXPECT_EQ(form.cbbTaxBureauType->currentText(), QStringLiteral("国家税务局"));
    EXPECT_EQ(form.cbbTaxRegion->currentText(), QStringLiteral("广东省"));
    EXPECT_EQ(form.cbbTaxIndustry->currentText(), QStringLiteral("工业"));
    EXPECT_EQ(form.edtInvoiceYear->text(), QStringLiteral("2019"));
    EXPECT_EQ(inputValue(form, "fpdm_1"), QStringLiteral("144001911111"));
    EXPECT_EQ(inputValue(form, "fphm_a"), QStringLiteral("00012345"));
    EXPECT_EQ(inputValue(form, "fphm_b"), QString());        // the number into the first matching input only
    EXPECT_EQ(inputValue(form, "fpdm_pw"), QString());       // passwords and hidden inputs are never touched
    EXPECT_EQ(inputValue(form, "je_hidden"), QStringLiteral("h"));
    EXPECT_EQ(inputValue(form, "kprq"), QStringLiteral("2019-05-08"));   // by its name
    EXPECT_EQ(inputValue(form, "je"), QStringLiteral("1234.5"));
    EXPECT_EQ(inputValue(form, "gmf_name"), QStringLiteral("砚川客户"));
    // The page's scripts ran in the page only: no bridge, no dialog of ours, no window onto a file.
    EXPECT_EQ(PageValue(form.WebBrowser1, QStringLiteral("document.title")).toString(), QStringLiteral("undefined"));
    // The page set its title to the type of qt, so "undefined" means no object of that name was
    // visible to its scripts. Neither the page's alert nor its confirm reached the responder, and
    // its window.open did not move the browser off /bureau.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.WebBrowser1->url().toString(), pages->address(QStringLiteral("/bureau")));

    // A second load (refresh) writes nothing again: each value went in once.
    QSignalSpy again(&form, &web::TfrmCheckInvoice::fillPassDone);
    // Refresh reloads the page. A count of 0 shows that the values written by the first pass are
    // remembered across loads.
    form.btnRefresh->click();
    ASSERT_TRUE(Waited(again));
    EXPECT_EQ(again.first().first().toInt(), 0);

    form.cbbInvoiceCheckResultType->setCurrentIndex(1);
    const QString resultType = form.cbbInvoiceCheckResultType->currentText();
    form.edtInvoiceCheckResult->setText(QStringLiteral("查验一致"));
    // The chosen type and the typed result are handed back through InvoiceProperty, with IsOK set.
    form.btnSave->click();
    EXPECT_TRUE(form.IsOK);
    // The type number is the combo's item data, and its name is the item text.
    EXPECT_EQ(form.InvoiceProperty.InvoiceCheckResultTypeNo, form.cbbInvoiceCheckResultType->currentData().toInt());
    EXPECT_EQ(form.InvoiceProperty.InvoiceCheckResultTypeName, resultType);
    EXPECT_EQ(form.InvoiceProperty.InvoiceCheckResult, QStringLiteral("查验一致"));
}

TEST_F(CheckInvoiceWindow, ABadCodeAnUnknownBureauOrANonWebAddressCloseTheWindowWithAMessage)
{
    // The region comes from characters two to five of the code. "132001911111" gives 3200, which
    // has no row. "131001911111" gives 3100, whose file address is refused without closing the
    // window. A seven-character code is refused as incorrect.
    const struct {
        const char *code;
        const char *message;
        bool closes;
    } cases[] = {
        {"1440019", "不正确", true},                     // 7 characters
        {"132001911111", "未能找到该税局的查询网址", true},   // region 3200: no page configured
        {"131001911111", "不是网址", false},              // region 3100: a file address, not opened
    };
    for (const auto &c : cases) {
        // A new responder and a new form for each case, so one case's messages never count toward
        // the next.
        QStringList shown;
        forms::ScopedMessageResponder responder([&](const forms::MessageRequest &request) {
            shown << request.title;
            return forms::MessageAnswer{};
        });
        web::TfrmCheckInvoice form(env());
        form.InvoiceProperty = invoice(QString::fromLatin1(c.code));
        form.show();
        // Closing is awaited because it can come after show returns. The file address instead
        // leaves the window open with no page loaded.
        if (c.closes)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000)) << c.code;
        else
            EXPECT_EQ(form.WebBrowser1->url(), QUrl()) << c.code;
        ASSERT_FALSE(shown.isEmpty()) << c.code;
        EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(QString::fromUtf8(c.message))) << shown.join(QLatin1Char('|')).toStdString();
        // No case ends with IsOK set.
        EXPECT_FALSE(form.IsOK);
    }
}

TEST_F(CheckInvoiceWindow, TheOutcomeIsRecordedOnTheDocumentsLineAndCancellingLeavesItAlone)
{
    // The module supplies the name of the line's amount field, so the line is built with that
    // name.
    const metadata::TModuleClass *module = environment.modules()->GetModulePropertyByCode(QStringLiteral("frmSaleOrderInvoice"));
    ASSERT_NE(module, nullptr);
    ASSERT_FALSE(module->InvoiceAmountField.isEmpty());
    // The head carries the customer name. The lines carry the invoice's code, number and amount,
    // plus the fields the outcome is written into.
    core::DataSet head;
    head.addField(QStringLiteral("CustomerName"), core::FieldKind::WideString, 80);
    head.createDataSet();
    head.append();
    head.fieldByName(QStringLiteral("CustomerName")).setText(QStringLiteral("砚川客户"));
    head.post();
    core::DataSet lines;
    for (const char *name : {"InvoiceCode", "InvoiceNo", "InvoiceCheckResultTypeName", "InvoiceCheckResult"})
        lines.addField(QLatin1String(name), core::FieldKind::WideString, 80);
    lines.addField(module->InvoiceAmountField, core::FieldKind::Currency);
    lines.addField(QStringLiteral("InvoiceDate"), core::FieldKind::DateTime);
    lines.addField(QStringLiteral("InvoiceCheckResultTypeNo"), core::FieldKind::Integer);
    lines.createDataSet();
    lines.append();
    lines.fieldByName(QStringLiteral("InvoiceCode")).setText(QStringLiteral("144001911111"));
    lines.fieldByName(QStringLiteral("InvoiceNo")).setText(QStringLiteral("00012345"));
    lines.fieldByName(module->InvoiceAmountField).setText(QStringLiteral("1234.5"));
    lines.post();

    // The user waits for the page, picks a result, types what the bureau said and saves (or cancels).
    auto answerWindow = [](bool save) {
        // Queued with a zero delay, so it runs inside the modal loop of CheckInvoiceOfLine, which
        // blocks until the window closes. It waits for the check window to become the active modal
        // widget and for its fill pass before answering.
        QTimer::singleShot(0, [save] {
            QTest::qWaitFor([] { return qobject_cast<web::TfrmCheckInvoice *>(QApplication::activeModalWidget()); }, 10000);
            auto *form = qobject_cast<web::TfrmCheckInvoice *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            QSignalSpy filled(form, &web::TfrmCheckInvoice::fillPassDone);
            ASSERT_TRUE(Waited(filled));
            if (!save) {
                form->btnCancel->click();
                return;
            }
            form->cbbInvoiceCheckResultType->setCurrentIndex(1);
            form->edtInvoiceCheckResult->setText(QStringLiteral("查验一致"));
            form->btnSave->click();
        });
    };
    // The answer must be queued before the call, because the call does not return while the window
    // is open.
    answerWindow(false);
    // Cancelling returns false and writes nothing onto the line.
    EXPECT_FALSE(web::CheckInvoiceOfLine(env(), *module, head, lines));
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("InvoiceCheckResult")).isNull());

    answerWindow(true);
    // Saving returns true and copies the result, its type name and its type number onto the line.
    ASSERT_TRUE(web::CheckInvoiceOfLine(env(), *module, head, lines));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("InvoiceCheckResult")).asString(), QStringLiteral("查验一致"));
    EXPECT_FALSE(lines.fieldByName(QStringLiteral("InvoiceCheckResultTypeName")).asString().isEmpty());
    EXPECT_FALSE(lines.fieldByName(QStringLiteral("InvoiceCheckResultTypeNo")).isNull());
}

} // namespace
