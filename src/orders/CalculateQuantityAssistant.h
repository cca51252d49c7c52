#pragma once
// The calculate-quantity assistant (double-click on a line's quantity): boxes x content per box, length x
// width, or length x width x height; the product becomes the quantity. The chosen way is remembered per
// module in UserParameters.ini (key CalculateQuantityOptionIndex).
#include "core/Currency.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace orders {

class TfrmCalculateQuantityAssistant final : public QDialog {
    Q_OBJECT
public:
    TfrmCalculateQuantityAssistant(const QString &userParametersFile, const QString &moduleCode, QWidget *parent = nullptr);

    bool IsOK = false;
    QRadioButton *rdoOptions[3] = {};
    QLineEdit *edtInputs[3] = {};
    QLabel *lblInputs[3] = {};
    QLabel *lblResult = nullptr;

    int OptionIndex() const;   // 1..3
    core::Currency Result() const;

private:
    void optionChosen(int index);
    void recalculate();
    void confirm();

    QString m_iniFile;
    QString m_moduleCode;
    int m_initialOption = 1;
};

// Shows the assistant; true with `quantity` set when the user confirmed.
bool CalculateQuantity(QWidget *parent, const QString &userParametersFile, const QString &moduleCode, core::Currency &quantity);

} // namespace orders
