/*
 * Hosts web pages in a locked-down view and drives them only through fixed scripts run in the
 * application's own script world, with page text passed in as JSON literals. BrowserPage refuses
 * every address except http(s) and about:blank, and keeps script dialogs and console output
 * silent. A new window a page opens gets a NewWindowCatcher, which sends that window's first
 * address back to the opening page. The script helpers go through runOwnScript, so their callbacks
 * are dropped once the view is closing. listInputs and writeInputs build the same document list
 * (DocumentsScript), so the document and input indices that one returns match the other.
 */
#include "EmbeddedBrowser.h"

#include "forms/Translate.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <unistd.h>

namespace web {

namespace {

// A script argument: the text as a JSON literal, never as script.
QString literal(const QJsonValue &value)
{
    // Serialises a one-element array and strips the brackets, so quotes and backslashes come out
    // escaped: the text a"b becomes ["a\"b"], returned as "a\"b".
    const QJsonArray wrapped{value};
    const QString text = QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

// The documents our scripts look at: the page, then each frame whose document it may read.
const QString DocumentsScript = QStringLiteral(
    "var docs = [document];"
    "var frames = document.querySelectorAll('iframe,frame');"
    "for (var f = 0; f < frames.length; f++) {"
    "  try { if (frames[f].contentDocument) docs.push(frames[f].contentDocument); } catch (e) {}"
    "}");

// Swallows what a page says through script dialogs and the console (the browser is silent), refuses every
// address but http(s), and hands a new window's address to the page itself.
class BrowserPage final : public QWebEnginePage {
public:
    // Parented to the view, so the view's destruction also removes the page.
    explicit BrowserPage(QObject *parent) : QWebEnginePage(parent) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // Refusing here blocks links, redirects and form posts to file:, data: and other schemes,
        // not just typed addresses.
        return IsWebAddress(url) || url == QUrl(QStringLiteral("about:blank"));
    }
    // Never returns a real window; see NewWindowCatcher.
    QWebEnginePage *createWindow(WebWindowType) override;
    void javaScriptAlert(const QUrl &, const QString &) override {}
    // Answers every confirm with "cancel" and every prompt with "no input", so no dialog waits on
    // a user.
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
};

// Receives a new window's first navigation and opens it in the page that asked instead.
class NewWindowCatcher final : public QWebEnginePage {
public:
    // Parented to the target page, so an unused catcher goes away with it.
    explicit NewWindowCatcher(QWebEnginePage *target) : QWebEnginePage(target), m_target(target) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // The catcher loads nothing itself; it only passes an http(s) address to the target, if
        // the target still exists.
        if (m_target && IsWebAddress(url))
            m_target->load(url);
        // Returning false plus deleteLater disposes of the catcher after its first request,
        // whatever address that request had.
        deleteLater();
        return false;
    }

private:
    QPointer<QWebEnginePage> m_target;
};

QWebEnginePage *BrowserPage::createWindow(WebWindowType)
{
    return new NewWindowCatcher(this);
}

} // namespace

void PrepareBrowserProcess()
{
    // An existing QTWEBENGINE_DISABLE_SANDBOX value is left unchanged; the variable is only filled
    // in when it is unset or empty.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

EmbeddedBrowser::EmbeddedBrowser(QWidget *parent) : QWebEngineView(parent)
{
    auto *page = new BrowserPage(this);
    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Failed loads show Chromium's error page, and loadFinished still reports ok false.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    setPage(page);
    // Forwards loadFinished straight to the pageLoaded signal.
    connect(this, &QWebEngineView::loadFinished, this, &EmbeddedBrowser::pageLoaded);
}

EmbeddedBrowser::~EmbeddedBrowser()
{
    // runOwnScript's callbacks check this flag; the page may still deliver script results while
    // the view is being torn down.
    m_closing = true;
}

QString EmbeddedBrowser::openAddress(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!IsWebAddress(url))
        return QStringLiteral("【%1】%2").arg(address.trimmed(), forms::Translate(QStringLiteral("不是网址（只能打开 http 或 https 网址）。")));
    load(url);
    return {};
}

void EmbeddedBrowser::runOwnScript(const QString &script, std::function<void(const QVariant &)> done)
{
    QPointer<EmbeddedBrowser> self(this);
    // ApplicationWorld keeps these scripts out of reach of the page's own scripts; the QPointer
    // covers results that arrive after the view is gone.
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, done](const QVariant &result) {
        if (self && !self->m_closing && done)
            done(result);
    });
}

void EmbeddedBrowser::readHtml(std::function<void(const QString &)> done)
{
    runOwnScript(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''"),
                 [done](const QVariant &html) { done(html.toString()); });
}

void EmbeddedBrowser::setElementValue(const QString &elementId, const QString &value)
{
    // The id and value arrive as function arguments built by literal(), so neither is ever parsed
    // as script.
    runOwnScript(QStringLiteral("(function (id, value) { var e = document.getElementById(id);"
                                " if (e) e.value = value; })(%1, %2)")
                     .arg(literal(elementId), literal(value)));
}

void EmbeddedBrowser::clickElement(const QString &elementId)
{
    runOwnScript(QStringLiteral("(function (id) { var e = document.getElementById(id); if (e) e.click(); })(%1)")
                     .arg(literal(elementId)));
}

// Walks every element of the page document in document order and keeps the last matching INPUT: an
// input at position 5 with distance 2 clicks element 7, and nothing is clicked when that position
// is past the end.
void EmbeddedBrowser::clickElementAfterInput(const QString &inputId, int distance)
{
    // An input at position 0 is not remembered: "found" is a position above 0.
    runOwnScript(QStringLiteral("(function (id, distance) { var all = document.getElementsByTagName('*'); var found = 0;"
                                " for (var i = 0; i < all.length; i++)"
                                "   if (all[i].tagName.toUpperCase() == 'INPUT' && all[i].id == id) found = i;"
                                " if (found > 0 && found + distance < all.length) all[found + distance].click(); })(%1, %2)")
                     .arg(literal(inputId))
                     .arg(distance));
}

void EmbeddedBrowser::listInputs(std::function<void(const QList<PageInput> &)> done)
{
    const QString script = QStringLiteral("(function () {") + DocumentsScript +
        QStringLiteral("var out = [];"
                       "for (var d = 0; d < docs.length; d++) {"
                       "  var inputs = docs[d].getElementsByTagName('input');"
                       "  for (var i = 0; i < inputs.length; i++)"
                       "    out.push([d, i, String(inputs[i].type || 'text').toUpperCase(), inputs[i].id || '',"
                       "              inputs[i].getAttribute('name') || '']);"
                       "}"
                       "return out; })()");
    // Each row is [document, index, TYPE, id, name]; a row of any other length is skipped.
    runOwnScript(script, [done](const QVariant &result) {
        QList<PageInput> inputs;
        for (const QVariant &row : result.toList()) {
            const QVariantList cells = row.toList();
            if (cells.size() == 5)
                inputs.append({cells[0].toInt(), cells[1].toInt(), cells[2].toString(), cells[3].toString(),
                               cells[4].toString()});
        }
        done(inputs);
    });
}

// Each fill becomes a [document, index, value] row; a document or input index that no longer
// exists is skipped in the page, and done runs whatever the script returns.
void EmbeddedBrowser::writeInputs(const QList<InputFill> &fills, std::function<void()> done)
{
    QJsonArray rows;
    for (const InputFill &fill : fills)
        rows.append(QJsonArray{fill.document, fill.index, fill.value});
    const QString script = QStringLiteral("(function (fills) {") + DocumentsScript +
        QStringLiteral("for (var k = 0; k < fills.length; k++) {"
                       "  var doc = docs[fills[k][0]]; if (!doc) continue;"
                       "  var e = doc.getElementsByTagName('input')[fills[k][1]]; if (!e) continue;"
                       "  e.value = fills[k][2];"
                       "  e.dispatchEvent(new Event('input', {bubbles: true}));"
                       "  e.dispatchEvent(new Event('change', {bubbles: true}));"
                       "}"
                       "return fills.length; })(%1)")
                           .arg(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    runOwnScript(script, [done](const QVariant &) {
        if (done)
            done();
    });
}

} // namespace web
