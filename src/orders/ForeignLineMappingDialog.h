#pragma once
// The dialog that maps one line of a document from a partner: the partner's item code and name, colour
// name and size name beside a picker of our own goods, colour and size. OK checks the choice and stores it
// in the mapping tables (all or none); a refusal is told and the dialog stays open.
#include "orders/uClientSupplyChainFunctions.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orders {

class ForeignLineMappingDialog final : public QDialog {
    Q_OBJECT
public:
    ForeignLineMappingDialog(ForeignLineMappingRequest &request, QWidget *parent = nullptr);

    // The own item of value `index` (what its picker does once the user chose).
    void chooseOwnItem(int index, qint64 key);
    QLineEdit *ownItemEdit(int index) const { return m_ownEdits.value(index); }
    QPushButton *btnOK = nullptr;

    // The asker the order window uses: this dialog, modal over `parent`.
    static AskForeignLineMapping asker(QWidget *parent);

private:
    void pick(int index);
    void confirm();

    ForeignLineMappingRequest &m_request;
    std::vector<qint64> m_chosen;
    QList<QLineEdit *> m_ownEdits;
};

} // namespace orders
