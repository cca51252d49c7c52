/*
 * A dialog that computes a quantity as the product of two or three typed numbers, chosen by one of
 * three radio buttons. Choosing a way shows only the inputs it needs, and every edit redraws the
 * result label. OK stores the chosen way under the module's section of the ini file, but only when
 * it differs from the value loaded at start. CalculateQuantity runs the dialog modally and, after
 * a confirm, reads the product from Result.
 */
#include "orders/CalculateQuantityAssistant.h"

#include "core/IniFile.h"
#include "orders/LineAmounts.h"
#include "forms/Translate.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orders {

namespace Internal {

// Stored under the module-code section, so each module remembers its own choice.
const QString OptionKey = QStringLiteral("CalculateQuantityOptionIndex");

// Input labels are UTF-8 texts that are translated when shown. How many there are (two or three)
// decides how many edits appear and are multiplied.
struct AssistantOption {
    const char *caption;
    QList<const char *> inputs;
};

const QList<AssistantOption> &AssistantOptions()
{
    static const QList<AssistantOption> options = {
        {"箱子数量 × 箱子内装数", {"箱子数量", "箱子内装数"}},
        {"长度 × 宽度", {"长度", "宽度"}},
        {"长度 × 宽度 × 高度", {"长度", "宽度", "高度"}},
    };
    return options;
}

} // namespace Internal


TfrmCalculateQuantityAssistant::TfrmCalculateQuantityAssistant(const QString &userParametersFile, const QString &moduleCode,
                                                               QWidget *parent)
    : QDialog(parent), m_iniFile(userParametersFile), m_moduleCode(moduleCode)
{
    setObjectName(QStringLiteral("frmCalculateQuantityAssistant"));
    setWindowTitle(forms::Translate(QStringLiteral("计算数量助手")));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QButtonGroup(this);
    auto *choices = new QHBoxLayout;
    // The bound 3 matches both the option count and the array sizes. Adding a way would need both
    // to change.
    for (int i = 0; i < 3; ++i) {
        QString caption;
        for (const char *word : Internal::AssistantOptions()[i].inputs)
            caption += (caption.isEmpty() ? QString() : QStringLiteral(" × ")) + forms::Translate(QString::fromUtf8(word));
        rdoOptions[i] = new QRadioButton(QString::number(i + 1) + QStringLiteral(". ") + caption, this);
        rdoOptions[i]->setObjectName(QStringLiteral("rdoOption%1").arg(i + 1));
        group->addButton(rdoOptions[i], i + 1);
        choices->addWidget(rdoOptions[i]);
    }
    layout->addLayout(choices);
    auto *form = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        lblInputs[i] = new QLabel(this);
        // Every edit starts at "1", so an untouched option multiplies out to 1. The text is set
        // before the signal is connected, so it triggers no recalculation.
        edtInputs[i] = new QLineEdit(QStringLiteral("1"), this);
        edtInputs[i]->setObjectName(QStringLiteral("edtInput%1").arg(i + 1));
        form->addRow(lblInputs[i], edtInputs[i]);
        connect(edtInputs[i], &QLineEdit::textChanged, this, [this] { recalculate(); });
    }
    layout->addLayout(form);
    // The result label must exist before optionChosen runs at the end of the constructor, because
    // that call triggers recalculate.
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    QFont bold = lblResult->font();
    bold.setBold(true);
    lblResult->setFont(bold);
    layout->addWidget(lblResult);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK (Enter)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel (Esc)"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Button ids 1..3 match the 1-based index that optionChosen expects.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { optionChosen(id); });

    // A missing or non-numeric value converts to 0, and out-of-range values such as 5 also fall
    // back to way 1.
    const int stored = core::IniReadString(m_iniFile, m_moduleCode, Internal::OptionKey).toInt();
    m_initialOption = stored >= 1 && stored <= 3 ? stored : 1;
    // Checking a button from code does not emit idClicked, so the inputs are set up by the
    // explicit call that follows.
    rdoOptions[m_initialOption - 1]->setChecked(true);
    optionChosen(m_initialOption);
}

int TfrmCalculateQuantityAssistant::OptionIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (rdoOptions[i]->isChecked())
            return i + 1;
    // Reached only if no button is checked, in which case way 1 is assumed.
    return 1;
}

void TfrmCalculateQuantityAssistant::optionChosen(int index)
{
    const auto &inputs = Internal::AssistantOptions()[index - 1].inputs;
    for (int i = 0; i < 3; ++i) {
        // Hidden edits keep their text, but Result never reads beyond the used count.
        const bool used = i < inputs.size();
        lblInputs[i]->setVisible(used);
        edtInputs[i]->setVisible(used);
        if (used)
            lblInputs[i]->setText(forms::Translate(QString::fromUtf8(inputs[i])));
    }
    recalculate();
    // Focus goes to the first input with its text selected, so typing replaces the default.
    edtInputs[0]->setFocus();
    edtInputs[0]->selectAll();
}

core::Currency TfrmCalculateQuantityAssistant::Result() const
{
    QList<core::Currency> factors;
    const int used = int(Internal::AssistantOptions()[OptionIndex() - 1].inputs.size());
    for (int i = 0; i < used; ++i)
        factors.append(core::Currency::parse(edtInputs[i]->text()).value_or(core::Currency()));
    return MultiplyQuantities(factors);
}

void TfrmCalculateQuantityAssistant::recalculate()
{
    // Shown with four decimals through a double, so 1.5 appears as "1.5000".
    lblResult->setText(forms::Translate(QStringLiteral("结果")) + QStringLiteral(" = ")
                       + QString::number(Result().toDouble(), 'f', 4));
}

void TfrmCalculateQuantityAssistant::confirm()
{
    // Writing only on a change avoids rewriting the ini file when the remembered way is kept.
    if (OptionIndex() != m_initialOption)
        core::IniWriteString(m_iniFile, m_moduleCode, Internal::OptionKey, QString::number(OptionIndex()));
    IsOK = true;
    accept();
}

// The decision is based on IsOK rather than the exec result. On cancel, `quantity` is left
// untouched. Result is read after exec while the stack dialog still exists.
bool CalculateQuantity(QWidget *parent, const QString &userParametersFile, const QString &moduleCode, core::Currency &quantity)
{
    TfrmCalculateQuantityAssistant dialog(userParametersFile, moduleCode, parent);
    dialog.exec();
    if (!dialog.IsOK)
        return false;
    quantity = dialog.Result();
    return true;
}

} // namespace orders
