#pragma once
// The help windows every help button and map opens: a plain about box and the user-suggestion form,
// whose text goes to the server's operation log.
#include <QDialog>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace shell {

// What the about box shows, one "label: value" line each.
struct AboutFacts {
    QString application;
    QString version;
    QString server;
    QString accountSet;
    QString licensee;
};

// The facts of the running client: version, server address, chosen account set, licensed company.
AboutFacts CurrentAboutFacts();

class TfrmAboutUs final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutUs(const AboutFacts &facts, QWidget *parent = nullptr);
};

class TfrmUserSuggestion final : public QDialog {
    Q_OBJECT
public:
    // `send` stores the text; false when it was refused (the reason has been shown).
    using Sender = std::function<bool(const QString &text)>;
    explicit TfrmUserSuggestion(Sender send, QWidget *parent = nullptr);

    QPlainTextEdit *memSuggestion = nullptr;
    QPushButton *btnOK = nullptr;
    bool IsOk = false;

    void btnOKClick();

private:
    Sender m_send;
};

// Stores a suggestion in the operation log under the suggestion module, as the logged-in employee; false
// (with the server's hint shown) when refused.
bool SendUserSuggestion(int suggestionModuleNo, int employeeNo, const QString &text);

// The longest suggestion the operation log keeps whole.
inline constexpr int MaxSuggestionLength = 4000;

} // namespace shell
