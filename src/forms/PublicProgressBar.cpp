/*
 * One shared, modeless progress window for work that blocks the event loop. ShowProgress resets
 * and shows it, StepProgress advances one step per item, and CloseProgress fills and closes it.
 * All three go through frmPublicProgressBar, so they act on the same window. The task title is
 * parked in the tooltip because each step rewrites the window title.
 */
#include "PublicProgressBar.h"

#include "Translate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace forms {

namespace {

// The work being shown blocks the event loop: without this the window stays an empty frame until it ends.
void PaintNow()
{
    // User input is excluded, so clicks made during the operation are not dispatched while it is
    // still running.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TfrmPublicProgressBar::TfrmPublicProgressBar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPublicProgressBar"));
    setWindowTitle(Translate(QStringLiteral("进度条")));
    // A title bar without buttons: the window closes only when the operation ends.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(634, 20);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ProgressBar1);
}

TfrmPublicProgressBar *frmPublicProgressBar()
{
    // QPointer becomes null if the window is deleted, so a fresh one is then created; closing
    // alone keeps the same window for the next ShowProgress.
    static QPointer<TfrmPublicProgressBar> instance;
    if (!instance)
        instance = new TfrmPublicProgressBar;
    return instance;
}

void ShowProgress(const QString &title, int maximum)
{
    TfrmPublicProgressBar *form = frmPublicProgressBar();
    form->ProgressBar1->setMinimum(0);
    // A negative maximum is clamped to 0.
    form->ProgressBar1->setMaximum(qMax(maximum, 0));
    form->ProgressBar1->setValue(0);
    form->ProgressBar1->setVisible(true);
    // The tooltip keeps the plain title, which title() reads back, because StepProgress overwrites
    // the window title on every step.
    form->setToolTip(title);
    form->setWindowTitle(title);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    PaintNow();
}

void StepProgress(const QString &itemText)
{
    TfrmPublicProgressBar *form = frmPublicProgressBar();
    QProgressBar *bar = form->ProgressBar1;
    // The position stops at the maximum: with a maximum of 3, four steps show 1 / 3, 2 / 3, 3 / 3,
    // 3 / 3.
    bar->setValue(qMin(bar->value() + 1, bar->maximum()));
    // E.g. title "Import", step 2 of 5, item "A" gives "Import 2 / 5 A".
    form->setWindowTitle(form->title() + QLatin1Char(' ') + QString::number(bar->value()) + QStringLiteral(" / ")
                         + QString::number(bar->maximum()) + QLatin1Char(' ') + itemText);
    PaintNow();
}

void CloseProgress()
{
    TfrmPublicProgressBar *form = frmPublicProgressBar();
    // The bar is filled before closing, so a reused window does not flash a partial bar.
    form->ProgressBar1->setValue(form->ProgressBar1->maximum());
    form->close();
}

} // namespace forms
