#pragma once
// The production-date dialog (TfrmInputProductionDate): production and expiration dates kept the shelf
// life apart, the days since production shown; Enter or Space confirms, Esc cancels.
#include <QDateTime>
#include <QDialog>

class QDateEdit;
class QLabel;

namespace orders {

class TfrmInputProductionDate final : public QDialog {
    Q_OBJECT
public:
    TfrmInputProductionDate(int shelfLifeDays, const QDate &today, QWidget *parent = nullptr);

    QDateEdit *dtpProductionDate = nullptr;
    QDateEdit *dtpExpirationDate = nullptr;
    QLabel *lblElapsedDays = nullptr;
    QDate ProductionDate() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void productionChanged();
    void expirationChanged();
    int m_shelfLifeDays;
    QDate m_today;
    bool m_syncing = false;
};

// Asks for the production date of a SKU; false when cancelled.
bool AskProductionDate(QWidget *parent, const QString &sku, int shelfLifeDays, QDateTime &productionDate);

} // namespace orders
