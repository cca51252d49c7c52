/*
 * Places and runs the one shared calendar popup. SelectDate puts the initial value in
 * OrigDateValue and runs the picker modally. showEvent clears IsOK, moves the popup near the
 * cursor and selects the date that InitialPickerDate reads from that value. OK, Enter or an
 * activated calendar day stores the day at midnight in DateValue and sets IsOK, which SelectDate
 * reads after exec returns; any other close leaves IsOK false.
 */
#include "forms/DatePicker.h"

#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/Translate.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QPainter>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace forms {
namespace {

constexpr int ScreenMargin = 16;
constexpr int CursorGap = 8;

} // namespace

QPoint DatePickerPosition(const QPoint &cursor, const QSize &size, const QRect &screen)
{
    int left = cursor.x() - size.width() / 2;
    int top = cursor.y() + CursorGap;
    // Too low for the space below the cursor: the popup goes above it instead, its bottom edge 24
    // pixels over the cursor. Example: cursor (500, 900), size 320 x 264, screen bottom 1079: 908
    // + 264 passes 1063, so top becomes 612; left 340 lies between 16 and 1583 and stays.
    if (top + size.height() > screen.bottom() - ScreenMargin)
        top = cursor.y() - size.height() - 24;
    left = qMax(screen.left() + ScreenMargin, qMin(left, screen.right() - ScreenMargin - size.width()));
    // Only the top is clamped again, so a flipped popup taller than the space above the cursor is
    // pushed down to the margin.
    top = qMax(screen.top() + ScreenMargin, top);
    return {left, top};
}

QDate InitialPickerDate(const QVariant &value, const QDate &today)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate().isValid() ? value.toDate() : today;
    const QString text = value.toString().trimmed();
    // Text without any digit, empty included, stands for no date, so today is selected.
    if (!text.contains(QRegularExpression(QStringLiteral("\\d"))))
        return today;
    // The formats are tried in order and the first that reads the text wins; a text with digits
    // that matches none falls back to today.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                                  QStringLiteral("yyyy/M/d"), QStringLiteral("yyyyMMdd")}) {
        const QDateTime read = QDateTime::fromString(text, format);
        if (read.isValid())
            return read.date();
    }
    return today;
}

TfrmDatePicker::TfrmDatePicker(QWidget *parent) : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmDatePicker"));
    setWindowTitle(QStringLiteral("选择日期"));
    setFixedSize(320, 264);
    calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setGeometry(0, 0, 320, 213);
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFirstDayOfWeek(Qt::Monday);
    btnOK = new QPushButton(QStringLiteral("OK (Enter)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(24, 214, 160, 48);
    SetButtonImage(btnOK, ImageOK);
    btnCancel = new QPushButton(QStringLiteral("Cancel (Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(190, 214, 112, 48);
    SetButtonImage(btnCancel, ImageCancel);
    QFont bold = btnOK->font();
    bold.setBold(true);
    btnOK->setFont(bold);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDatePicker::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a day in the calendar confirms it just as OK does.
    connect(calendar, &QCalendarWidget::activated, this, &TfrmDatePicker::btnOKClick);
    InstallHotKeyHandler(this);
}

void TfrmDatePicker::btnOKClick()
{
    DateValue = QDateTime(calendar->selectedDate(), QTime(0, 0));
    IsOK = true;
    accept();
}

void TfrmDatePicker::showEvent(QShowEvent *event)
{
    // Reset on every show: a close without OK, including a click outside the popup, leaves this
    // false, so SelectDate reports no choice.
    IsOK = false;
    const QPoint cursor = QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(cursor);
    // With no screen under the cursor, the primary screen is used; with none at all, the popup
    // keeps its last position.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(DatePickerPosition(cursor, size(), screen->availableGeometry()));
    calendar->setSelectedDate(InitialPickerDate(OrigDateValue, QDate::currentDate()));
    calendar->setFocus();
    QDialog::showEvent(event);
}

void TfrmDatePicker::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Borderless: a thin frame keeps it apart from the window below.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TfrmDatePicker *frmDatePicker()
{
    // Created once without a parent and never deleted, so every call reuses the same dialog and
    // the values left in its fields.
    static TfrmDatePicker *picker = nullptr;
    if (!picker)
        picker = new TfrmDatePicker;
    return picker;
}

bool SelectDate(const QVariant &initial, QDateTime &chosen, QWidget *near)
{
    // The popup is placed by the cursor, not by this widget.
    Q_UNUSED(near);
    TfrmDatePicker *picker = frmDatePicker();
    picker->OrigDateValue = initial;
    picker->exec();
    if (!picker->IsOK)
        return false;
    chosen = picker->DateValue;
    return true;
}

} // namespace forms
