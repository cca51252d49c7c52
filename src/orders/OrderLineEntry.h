#pragma once
// The entry line under an order's head: a quantity, the choice of SKU or unique code, the code box and
// the select and confirm buttons. Enter (or Ctrl+O) turns the typed code into a line of the order; the
// select button (Ctrl+Q) opens the pickers: the goods with its colour/size matrix, unique codes, or the
// item module's records. The order window places it in pnlBottom and hides it when the module has none.
#include "orders/OrderLines.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orders {

class OrderLineEntry final : public QWidget {
    Q_OBJECT
public:
    explicit OrderLineEntry(const OrderLineContext &context, QWidget *parent = nullptr);
    ~OrderLineEntry() override;

    OrderLines &lines() { return m_lines; }
    // Whether the module's item type has an entry line at all.
    bool HasEntryLine() const { return m_lines.itemKind() != LineItemKind::None; }

    QLabel *lblQuantity = nullptr;
    QLineEdit *edtQuantity = nullptr;          // "1" to start with
    QRadioButton *rdoSKU = nullptr;            // rdoCodeType: "SKU" / "唯一码"
    QRadioButton *rdoUniqueCode = nullptr;
    QLabel *lblCode = nullptr;                 // the item module's name when the choice is hidden
    QLineEdit *edtDetailItem = nullptr;
    QPushButton *btnSelectDetailItem = nullptr;
    QPushButton *btnInputDetailItem = nullptr;
    QCheckBox *ckbSuperposeSameSKU = nullptr;  // ticked, hidden
    QLabel *lblSKU = nullptr;                  // hidden

    DetailCodeType CodeType() const;
    void SetCodeType(DetailCodeType type);
    // The quantity a new line takes from the quantity box: its number, 1 when it is not one or is 0.
    core::Currency EntryQuantity() const;

    // Enter the typed code (only while editing); nothing added opens the picker. Lines added or changed.
    int InputDetailItem();
    // The select button's pickers. Lines added or changed.
    int SelectDetailItem();
    // The unique-code picker limited to one item key ("GoodsNo=..,ColorNo=..,SizeNo=.." as a condition);
    // the number of codes added.
    int SelectUniqueCodes(const QString &extraCondition = {});

    // The calculate-quantity assistant for the current line (double-click on its quantity): true when the
    // line took the result.
    bool CalculateQuantityOfCurrentLine();

    // btnImport: lines from a spreadsheet the user chooses (by SKU, or by invoice code). True when lines came.
    bool ImportLinesFromExcel();

signals:
    // Lines were added or changed through the entry line.
    void linesChanged();

private:
    std::function<bool(const QString &, int, QDateTime &)> ProductionDateAsker();
    void buildControls();
    void refreshCaptions();
    QString codeTypeText() const;

    OrderLineContext m_context;
    OrderLines m_lines;
    QButtonGroup *m_codeTypeGroup = nullptr;
};

} // namespace orders
