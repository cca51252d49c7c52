#pragma once
// The per-module order options (check boxes that automate save, audit, print and new), kept per machine in
// UserParameters.ini, and the fixed settings of the two retail modules.
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

namespace metadata {
struct TModuleClass;
}

namespace orders {

inline const QString AutoAuditAfterSaved = QStringLiteral("AutoAuditAfterSaved");
inline const QString AutoCreateNewAfterAudited = QStringLiteral("AutoCreateNewAfterAudited");
inline const QString AutoSelectLastDataAfterCreatedNew = QStringLiteral("AutoSelectLastDataAfterCreatedNew");
inline const QString AutoPrintAfterAudited = QStringLiteral("AutoPrintAfterAudited");
inline const QString AutoGotoPaymentOrderAfterAudited = QStringLiteral("AutoGotoPaymentOrderAfterAudited");
inline const QString SendOrderInfoAfterAuditedOrUnaudit = QStringLiteral("SendOrderInfoAfterAuditedOrUnaudit");

struct OrderOptionDef {
    QString key;
    QString caption;        // untranslated
    bool defaultOn = false;
    bool fixedOn = false;   // always on, cannot be changed
};

// The options the module shows, in their fixed order. `hasSupplyChainPartner`: the module has a partner
// module to send documents to.
QList<OrderOptionDef> OrderOptionsOf(const metadata::TModuleClass &module, bool hasSupplyChainPartner);

// The option panel (pnlOptions): a caption label and one check box per shown option; hidden when empty.
class OrderOptionsPanel final : public QWidget {
    Q_OBJECT
public:
    OrderOptionsPanel(const metadata::TModuleClass &module, const QString &userParametersFile,
                      bool hasSupplyChainPartner, QWidget *parent = nullptr);

    // Whether the option's box is ticked; false when the panel has no such box.
    bool IsOptionOn(const QString &key) const;
    QCheckBox *optionBox(const QString &key) const;
    // Runs when SendOrderInfoAfterAuditedOrUnaudit is switched on (the partner-mapping check).
    std::function<void()> onSendOrderInfoSwitchedOn;

private:
    void optionToggled(QCheckBox *box, bool on);

    QString m_moduleCode;
    QString m_iniFile;
};

// Settings fixed by module code for the retail modules.
struct RetailSettings {
    bool MustPayAfterAudited = false;
    bool MustPayFull = false;
    bool IsPrintSmallPaper = false;
    bool AutoEditAfterShow = false;
    bool AutoCloseAfterAudited = false;
    bool hideImportCopyPasteAndSubOrder = false;
    // The sale has no option boxes, yet a new sale starts as the option's default would have it: the first
    // customer of the list and the shop last sold from.
    bool SelectLastDataAfterNew = false;

    static RetailSettings forModule(const QString &moduleCode);
};

} // namespace orders
