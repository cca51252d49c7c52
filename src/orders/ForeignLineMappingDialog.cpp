/*
 * A dialog for one partner line that lists each foreign value next to the own item it maps to. For
 * mappings not yet known, a "..." button opens a base-data picker. OK copies the request with the
 * chosen keys, passes the copy to StoreLineMapping, and only when no refusal text comes back
 * assigns it to m_request and accepts. asker packages the dialog as a callback that returns
 * whether the user confirmed.
 */
#include "orders/ForeignLineMappingDialog.h"

#include "forms/BaseDataPicker.h"
#include "forms/DialogButtons.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "server/BaseDataCaches.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orders {
namespace Internal {
namespace {

// Translates a UTF-8 literal in one call.
QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

} // namespace
} // namespace Internal

using namespace Internal;

ForeignLineMappingDialog::ForeignLineMappingDialog(ForeignLineMappingRequest &request, QWidget *parent)
    : QDialog(parent), m_request(request)
{
    setObjectName(QStringLiteral("frmForeignLineMapping"));
    const forms::FormEnvironment &env = *request.context->env;
    setWindowTitle(T("建立映射关系") + QStringLiteral(" - ") + request.partnerName + QStringLiteral(" (") + QString::number(request.lineNo) +
                   QLatin1Char(')'));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(T("对方"), this), 0, 1);
    grid->addWidget(new QLabel(T("本方"), this), 0, 2);
    // m_chosen and m_ownEdits are appended in row order, so position i always refers to
    // request.values[i]. Grid rows are shifted by one because row 0 holds the two headers.
    for (int index = 0; index < int(request.values.size()); ++index) {
        const ForeignValueMapping &value = request.values[size_t(index)];
        const metadata::TModuleClass &item = *value.mapping->itemModule;
        m_chosen.push_back(value.ownKey);
        const int row = index + 1;
        grid->addWidget(new QLabel(forms::Translate(item.ModuleName), this), row, 0);
        const QString partnerText = value.partnerName.isEmpty() ? value.partnerValue : value.partnerValue + QStringLiteral("  ") + value.partnerName;
        auto *partner = new QLabel(QStringLiteral("【") + partnerText + QStringLiteral("】"), this);
        // Object-name suffixes use the module code from its fourth character onward.
        partner->setObjectName(QStringLiteral("lblPartner") + item.ModuleCode.mid(3));
        grid->addWidget(partner, row, 1);
        auto *own = new QLineEdit(ItemText(env, item, value.ownKey), this);
        own->setObjectName(QStringLiteral("edtOwn") + item.ModuleCode.mid(3));
        own->setReadOnly(true);
        own->setMinimumWidth(220);
        grid->addWidget(own, row, 2);
        m_ownEdits.append(own);
        auto *choose = new QPushButton(QStringLiteral("..."), this);
        choose->setObjectName(QStringLiteral("btnChoose") + item.ModuleCode.mid(3));
        // Known mappings get a disabled button. chooseOwnItem refuses them as well, so code cannot
        // change them either.
        choose->setEnabled(!value.known);
        choose->setAutoDefault(false);
        grid->addWidget(choose, row, 3);
        connect(choose, &QPushButton::clicked, this, [this, index] { pick(index); });
    }
    layout->addLayout(grid);
    layout->addSpacing(12);
    btnOK = forms::AddDialogButtons(*this, layout).ok;
    connect(btnOK, &QPushButton::clicked, this, &ForeignLineMappingDialog::confirm);
}

void ForeignLineMappingDialog::chooseOwnItem(int index, qint64 key)
{
    // An index outside the rows, or one pointing at a known mapping, leaves the choice unchanged.
    if (index < 0 || index >= int(m_chosen.size()) || m_request.values[size_t(index)].known)
        return;
    m_chosen[size_t(index)] = key;
    m_ownEdits[index]->setText(ItemText(*m_request.context->env, *m_request.values[size_t(index)].mapping->itemModule, key));
}

void ForeignLineMappingDialog::pick(int index)
{
    QString key;
    // The picker returns the key as text, which is converted with toLongLong. Non-numeric text
    // becomes 0. Nothing changes when the picker returns false.
    if (forms::SelectBaseData(*m_request.context->env, m_request.values[size_t(index)].mapping->itemModule->ModuleCode, key))
        chooseOwnItem(index, key.toLongLong());
}

void ForeignLineMappingDialog::confirm()
{
    // The request takes the choice only once it is stored.
    ForeignLineMappingRequest chosen = m_request;
    for (size_t index = 0; index < m_chosen.size(); ++index)
        chosen.values[index].ownKey = m_chosen[index];
    // On refusal, the message is shown and the dialog stays open, with m_request not yet changed.
    if (const QString refusal = StoreLineMapping(chosen); !refusal.isEmpty()) {
        forms::ShowHintMessage(refusal);
        return;
    }
    m_request = chosen;
    accept();
}

AskForeignLineMapping ForeignLineMappingDialog::asker(QWidget *parent)
{
    // A new dialog is built on each call. The callback returns true only when confirm accepted it.
    return [parent](ForeignLineMappingRequest &request) {
        ForeignLineMappingDialog dialog(request, parent);
        return dialog.exec() == QDialog::Accepted;
    };
}

} // namespace orders
