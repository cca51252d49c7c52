/*
 * Builds the order option check boxes for a module and keeps their ticks in an ini file, in a
 * section named by the module code. OrderOptionsOf picks which options show and in what order. The
 * panel constructor makes one box per option, sets its tick from the stored value, and connects
 * toggling to optionToggled, which writes the new value back and bolds ticked boxes. IsOptionOn,
 * optionBox and optionToggled find or decode a box by its object name, "ckbOrderOption" plus the
 * key, so that prefix must match in all four places. RetailSettings::forModule gives fixed flags
 * for the two retail module codes.
 */
#include "orders/OrderOptions.h"

#include "core/IniFile.h"
#include "forms/Translate.h"
#include "metadata/uModuleClass.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace orders {

namespace Internal {

const QString RetailOrder = QStringLiteral("frmRetailOrder");
const QString RetailOrderPayment = QStringLiteral("frmRetailOrderPayment");

} // namespace Internal

QList<OrderOptionDef> OrderOptionsOf(const metadata::TModuleClass &module, bool hasSupplyChainPartner)
{
    QList<OrderOptionDef> options;
    // The retail sale module gets none of the automation options; at most the partner option can
    // show for it.
    if (module.ModuleCode != Internal::RetailOrder) {
        options.append({AutoAuditAfterSaved, QStringLiteral("保存后自动审核"), false, false});
        if (module.CanAddMaster) {
            options.append({AutoCreateNewAfterAudited, QStringLiteral("审核后自动新增"), true, false});
            options.append({AutoSelectLastDataAfterCreatedNew, QStringLiteral("新增后自动选择上次的数据"), true, false});
        }
        options.append({AutoPrintAfterAudited, QStringLiteral("审核后自动打印"), true, false});
        // fixedOn makes this box always ticked and disabled, whatever the ini file holds.
        options.append({AutoGotoPaymentOrderAfterAudited, QStringLiteral("审核后自动弹出支付单据"), true, true});
    }
    if (hasSupplyChainPartner)
        options.append({SendOrderInfoAfterAuditedOrUnaudit, QStringLiteral("审核/反审核后发单据信息给对方"), false, false});
    return options;
}

OrderOptionsPanel::OrderOptionsPanel(const metadata::TModuleClass &module, const QString &userParametersFile,
                                     bool hasSupplyChainPartner, QWidget *parent)
    : QWidget(parent), m_moduleCode(module.ModuleCode), m_iniFile(userParametersFile)
{
    setObjectName(QStringLiteral("pnlOptions"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    auto *caption = new QLabel(forms::Translate(QStringLiteral("选项")), this);
    caption->setObjectName(QStringLiteral("lblOptionsCaption"));
    caption->setFixedWidth(64);
    layout->addWidget(caption);
    const QList<OrderOptionDef> options = OrderOptionsOf(module, hasSupplyChainPartner);
    for (const OrderOptionDef &option : options) {
        auto *box = new QCheckBox(forms::Translate(option.caption), this);
        box->setObjectName(QStringLiteral("ckbOrderOption") + option.key);
        box->setToolTip(box->text());
        box->setFixedWidth(QFontMetrics(box->font()).horizontalAdvance(box->text()) + 21);
        const QString stored = core::IniReadString(m_iniFile, m_moduleCode, option.key);
        // Examples: nothing stored with defaultOn true gives a tick; stored "0" gives no tick; any
        // stored text other than "1" counts as off; fixedOn overrides all of these.
        const bool on = option.fixedOn || (stored.isEmpty() ? option.defaultOn : stored == QLatin1String("1"));
        box->setChecked(on);
        QFont font = box->font();
        font.setBold(on);
        box->setFont(font);
        box->setEnabled(!option.fixedOn);
        // The lambda hands over the box itself so optionToggled can recover the key from its
        // object name.
        connect(box, &QCheckBox::toggled, this, [this, box](bool checked) { optionToggled(box, checked); });
        layout->addWidget(box);
    }
    layout->addStretch();
    // A module with no options, such as the retail sale without a partner, gets a hidden panel.
    setVisible(!options.isEmpty());
}

QCheckBox *OrderOptionsPanel::optionBox(const QString &key) const
{
    return findChild<QCheckBox *>(QStringLiteral("ckbOrderOption") + key);
}

bool OrderOptionsPanel::IsOptionOn(const QString &key) const
{
    const QCheckBox *box = optionBox(key);
    return box && box->isChecked();
}

void OrderOptionsPanel::optionToggled(QCheckBox *box, bool on)
{
    // Strips the "ckbOrderOption" prefix, reversing the object name given in the constructor.
    const QString key = box->objectName().mid(QStringLiteral("ckbOrderOption").size());
    core::IniWriteString(m_iniFile, m_moduleCode, key, on ? QStringLiteral("1") : QStringLiteral("0"));
    QFont font = box->font();
    font.setBold(on);
    box->setFont(font);
    // The callback runs only when the option is switched on, never on switching off, and only if
    // it was set.
    if (on && key == SendOrderInfoAfterAuditedOrUnaudit && onSendOrderInfoSwitchedOn)
        onSendOrderInfoSwitchedOn();
}

RetailSettings RetailSettings::forModule(const QString &moduleCode)
{
    RetailSettings settings;
    // Any other module code gets every flag false.
    if (moduleCode == Internal::RetailOrder) {
        settings.MustPayAfterAudited = true;
        settings.IsPrintSmallPaper = true;
        settings.hideImportCopyPasteAndSubOrder = true;
        settings.SelectLastDataAfterNew = true;
    } else if (moduleCode == Internal::RetailOrderPayment) {
        settings.MustPayFull = true;
        settings.AutoEditAfterShow = true;
        settings.AutoCloseAfterAudited = true;
        settings.IsPrintSmallPaper = true;
    }
    return settings;
}

} // namespace orders
