/*
 * Drives an automatic login. Ticking the box starts a one-second timer, and each tick lowers the
 * number in the label. When the count runs out, the timer stops and OK is pressed, but only if
 * canPress allows it.
 */
#include "shell/AutoLoginCountdown.h"

#include "forms/Translate.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

namespace shell {

AutoLoginCountdown::AutoLoginCountdown(QWidget *form, std::function<void()> pressOk, std::function<bool()> canPress)
    : QObject(form), m_pressOk(std::move(pressOk)), m_canPress(std::move(canPress))
{
    CheckBoxAutoLogin = new QCheckBox(forms::Translate(QStringLiteral("自动登陆")), form);
    CheckBoxAutoLogin->setObjectName(QStringLiteral("CheckBoxAutoLogin"));
    lblCountDown = new QLabel(QStringLiteral("3"), form);
    lblCountDown->setObjectName(QStringLiteral("lblCountDown"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &AutoLoginCountdown::Timer1Timer);
    connect(CheckBoxAutoLogin, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    });
}

void AutoLoginCountdown::reset(bool developerMode)
{
    lblCountDown->setText(developerMode ? QStringLiteral("1") : QStringLiteral("3"));
}

void AutoLoginCountdown::stop()
{
    Timer1->stop();
}

void AutoLoginCountdown::Timer1Timer()
{
    // The label itself is the counter: "3" ticks to "2" and returns, while "1" shows "0", stops
    // the timer and tries OK. Unticking in between stops the timer without restoring the label.
    const int shown = lblCountDown->text().toInt();
    lblCountDown->setText(QString::number(shown - 1));
    if (shown > 1)
        return;
    Timer1->stop();
    if (m_canPress())
        m_pressOk();
}

} // namespace shell
