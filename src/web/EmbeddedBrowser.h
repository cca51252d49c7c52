#pragma once
// The embedded browser both web windows share. The page runs in the browser's own renderer processes; our
// process runs only its own fixed scripts, in a world of their own that the page's scripts cannot see or
// change, with the page's texts passed in as data. No object of ours is exposed to a page, only http and https
// are loaded, script dialogs stay silent and a new window the page asks for opens in this browser.
#include <QList>
#include <QString>
#include <QWebEngineView>

#include <functional>

class QUrl;

namespace web {

// Run before the QApplication is made: Chromium's sandbox cannot start for the root user, so a process running
// as root turns it off (and only then); the rendering contexts are shared, as the browser needs.
void PrepareBrowserProcess();

// Only http and https addresses are opened.
bool IsWebAddress(const QUrl &url);

// One input element of the page or of one of its frames (document 0 is the page, 1... its frames).
struct PageInput {
    int document = 0;
    int index = 0;     // among the document's INPUT elements, in document order
    QString type;      // upper-cased, "TEXT" when the element names none
    QString id;
    QString name;
};

struct InputFill {
    int document = 0;
    int index = 0;
    QString value;
};

class EmbeddedBrowser final : public QWebEngineView {
    Q_OBJECT
public:
    explicit EmbeddedBrowser(QWidget *parent = nullptr);
    ~EmbeddedBrowser() override;

    // Loads the address; the refusal text when it is not an http(s) address ("" when loading).
    QString openAddress(const QString &address);

    // The HTML of the page's document element, as it stands now.
    void readHtml(std::function<void(const QString &html)> done);
    // The value of the element with that id (nothing when there is none).
    void setElementValue(const QString &elementId, const QString &value);
    // Clicks the element with that id.
    void clickElement(const QString &elementId);
    // Clicks the element `distance` positions after the INPUT with that id in the document's elements.
    void clickElementAfterInput(const QString &inputId, int distance);
    // The input elements of the page and its same-site frames.
    void listInputs(std::function<void(const QList<PageInput> &inputs)> done);
    // Writes the values (with the input and change events a page listens to).
    void writeInputs(const QList<InputFill> &fills, std::function<void()> done = {});

signals:
    // A download finished (also a failed one, with ok false).
    void pageLoaded(bool ok);

private:
    void runOwnScript(const QString &script, std::function<void(const QVariant &)> done = {});

    bool m_closing = false;   // the page answers its pending scripts while it goes: nobody is listening then
};

} // namespace web
