/*
 * A dialog that asks for a production date and shows the expiration date beside it, keeping the
 * two exactly the shelf life apart. Editing either date moves the other one. The m_syncing flag
 * stops the two dateChanged handlers from setting each other again and again. A label shows the
 * days from the production date to the dialog's today. AskProductionDate starts the dialog from
 * the caller's date, or from the current date when the caller's date is invalid. It writes back
 * midnight of the chosen day only when the dialog is accepted.
 */
#include "orders/ProductionDateDialog.h"

#include "forms/Translate.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>

namespace orders {

TfrmInputProductionDate::TfrmInputProductionDate(int shelfLifeDays, const QDate &today, QWidget *parent)
    : QDialog(parent), m_shelfLifeDays(shelfLifeDays), m_today(today)
{
    setObjectName(QStringLiteral("frmInputProductionDate"));
    setWindowTitle(forms::Translate(QStringLiteral("请输入")) + QStringLiteral("【") + forms::Translate(QStringLiteral("生产日期"))
                   + QStringLiteral("】"));
    auto *layout = new QFormLayout(this);
    layout->addRow(forms::Translate(QStringLiteral("保质期（天）")), new QLabel(QString::number(shelfLifeDays), this));
    dtpProductionDate = new QDateEdit(today, this);
    dtpProductionDate->setObjectName(QStringLiteral("dtpProductionDate"));
    dtpProductionDate->setCalendarPopup(true);
    dtpProductionDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpExpirationDate = new QDateEdit(today.addDays(shelfLifeDays), this);
    dtpExpirationDate->setObjectName(QStringLiteral("dtpExpirationDate"));
    dtpExpirationDate->setCalendarPopup(true);
    dtpExpirationDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lblElapsedDays = new QLabel(this);
    lblElapsedDays->setObjectName(QStringLiteral("lblElapsedDays"));
    layout->addRow(forms::Translate(QStringLiteral("生产日期")), dtpProductionDate);
    layout->addRow(forms::Translate(QStringLiteral("到期日期")), dtpExpirationDate);
    layout->addRow(forms::Translate(QStringLiteral("已过天数")), lblElapsedDays);
    connect(dtpProductionDate, &QDateEdit::dateChanged, this, [this] { productionChanged(); });
    connect(dtpExpirationDate, &QDateEdit::dateChanged, this, [this] { expirationChanged(); });
    // Runs once so the label and the expiration date match the starting production date before the
    // dialog is shown.
    productionChanged();
}

QDate TfrmInputProductionDate::ProductionDate() const
{
    return dtpProductionDate->date();
}

void TfrmInputProductionDate::productionChanged()
{
    // Counts days from production to today: a date produced 10 days before today gives 10, and a
    // future date gives a negative number. The label is refreshed even while syncing.
    lblElapsedDays->setText(QString::number(ProductionDate().daysTo(m_today)));
    // When this runs because expirationChanged called setDate, the expiration the user typed is
    // left as it is.
    if (m_syncing)
        return;
    m_syncing = true;
    dtpExpirationDate->setDate(ProductionDate().addDays(m_shelfLifeDays));
    m_syncing = false;
}

void TfrmInputProductionDate::expirationChanged()
{
    if (m_syncing)
        return;
    m_syncing = true;
    // Production is the expiration minus the shelf life, for example 30 days back. The guard stops
    // productionChanged from recomputing the expiration in turn.
    dtpProductionDate->setDate(dtpExpirationDate->date().addDays(-m_shelfLifeDays));
    lblElapsedDays->setText(QString::number(ProductionDate().daysTo(m_today)));
    m_syncing = false;
}

void TfrmInputProductionDate::keyPressEvent(QKeyEvent *event)
{
    // Enter, Return and Space accept. Every other key, Esc included, goes to QDialog, which
    // rejects on Esc.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AskProductionDate(QWidget *parent, const QString &sku, int shelfLifeDays, QDateTime &productionDate)
{
    // A valid incoming date also becomes the dialog's today, so the elapsed days start at 0 from
    // it.
    TfrmInputProductionDate dialog(shelfLifeDays, productionDate.isValid() ? productionDate.date() : QDate::currentDate(), parent);
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + sku);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The time of day is dropped and the result is midnight of the chosen date. On cancel,
    // productionDate keeps its old value.
    productionDate = QDateTime(dialog.ProductionDate(), QTime(0, 0));
    return true;
}

} // namespace orders
