#pragma once
// The calendar dialog behind every date field: one instance for the whole run, opened at the mouse.
#include <QDateTime>
#include <QDialog>
#include <QVariant>

class QCalendarWidget;
class QPushButton;

namespace forms {

class TfrmDatePicker final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDatePicker(QWidget *parent = nullptr);

    QVariant OrigDateValue;   // the initial value: a date, or a text that may hold one
    bool IsOK = false;
    QDateTime DateValue;

    QCalendarWidget *calendar = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// Where the picker opens: centred on the cursor horizontally, 8 pixels below it (above it when it would
// come within 16 pixels of the bottom), kept 16 pixels inside the screen.
QPoint DatePickerPosition(const QPoint &cursor, const QSize &size, const QRect &screen);
// The date an initial value stands for: the value when it reads as a date (a text must hold a digit), else today.
QDate InitialPickerDate(const QVariant &value, const QDate &today);

// The shared picker, created on first use.
TfrmDatePicker *frmDatePicker();
// Opens the picker on `initial`; true and the chosen date when the user confirmed.
bool SelectDate(const QVariant &initial, QDateTime &chosen, QWidget *near = nullptr);

} // namespace forms
