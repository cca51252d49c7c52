#pragma once
// The "自动登陆" box with its countdown label and one-second timer, shared by the account-set and the
// employee login forms: while the box is ticked the label counts down and at the end OK is pressed.
#include <QObject>
#include <functional>

class QCheckBox;
class QLabel;
class QTimer;
class QWidget;

namespace shell {

class AutoLoginCountdown final : public QObject {
    Q_OBJECT
public:
    // `pressOk` runs when the countdown ends; `canPress` decides whether it may (e.g. a name was entered).
    AutoLoginCountdown(QWidget *form, std::function<void()> pressOk, std::function<bool()> canPress);

    QCheckBox *CheckBoxAutoLogin = nullptr;
    QLabel *lblCountDown = nullptr;
    QTimer *Timer1 = nullptr;

    // "3", or "1" in developer mode.
    void reset(bool developerMode);
    void stop();
    // One tick of the timer (public so that the tests can drive it).
    void Timer1Timer();

private:
    std::function<void()> m_pressOk;
    std::function<bool()> m_canPress;
};

} // namespace shell
