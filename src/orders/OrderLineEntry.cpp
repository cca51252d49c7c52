/*
 * Builds the entry line's widgets and routes Enter, the confirm button and the select button into
 * OrderLines, which does the actual adding of lines to the context's detail data set. Which
 * controls show, and their captions, follow the lines' item kind: goods get the SKU / unique-code
 * choice, while other kinds show the item module's name in lblCode. The input, select and import
 * paths first check the context's editing state, and a change made through them emits linesChanged
 * so the order window can follow.
 */
#include "orders/OrderLineEntry.h"

#include "core/DataSet.h"
#include "forms/BaseDataPicker.h"
#include "forms/FormEnvironment.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/CalculateQuantityAssistant.h"
#include "orders/LineImport.h"
#include "output/widgets/OutputDialogs.h"
#include "orders/ProductionDateDialog.h"
#include "orders/uInputGoodsColorSizeQuantity.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace orders {

// m_lines is built from the same context, so the entry line and its OrderLines act on the same
// module, head and detail data sets.
OrderLineEntry::OrderLineEntry(const OrderLineContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_lines(context)
{
    setObjectName(QStringLiteral("pnlDetailEntry"));
    buildControls();
    // refreshCaptions dereferences m_context.module and m_context.env, so the context must carry
    // both before the widget is constructed.
    refreshCaptions();
    // All controls are built even when hidden; only a LineItemKind::None module hides the whole
    // line.
    setVisible(HasEntryLine());
}

OrderLineEntry::~OrderLineEntry() = default;

void OrderLineEntry::buildControls()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 28, 2);   // the line buttons keep their distance
    layout->setSpacing(6);
    lblQuantity = new QLabel(this);
    lblQuantity->setObjectName(QStringLiteral("lblQuantity"));
    edtQuantity = new QLineEdit(QStringLiteral("1"), this);
    edtQuantity->setObjectName(QStringLiteral("edtQuantity"));
    edtQuantity->setFixedWidth(80);
    rdoSKU = new QRadioButton(QStringLiteral("SKU"), this);
    rdoSKU->setObjectName(QStringLiteral("rdoCodeTypeSKU"));
    rdoUniqueCode = new QRadioButton(forms::Translate(QStringLiteral("唯一码")), this);
    rdoUniqueCode->setObjectName(QStringLiteral("rdoCodeTypeUniqueCode"));
    m_codeTypeGroup = new QButtonGroup(this);
    m_codeTypeGroup->addButton(rdoSKU);
    m_codeTypeGroup->addButton(rdoUniqueCode);
    // Starts on SKU, so CodeType() is SKU until the user clicks the unique-code button.
    rdoSKU->setChecked(true);
    lblCode = new QLabel(forms::Translate(QStringLiteral("编号")), this);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    edtDetailItem = new QLineEdit(this);
    edtDetailItem->setObjectName(QStringLiteral("edtDetailItem"));
    edtDetailItem->setMinimumWidth(200);
    btnSelectDetailItem = new QPushButton(QStringLiteral("....     (Ctrl+Q)"), this);
    btnSelectDetailItem->setObjectName(QStringLiteral("btnSelectDetailItem"));
    btnInputDetailItem = new QPushButton(forms::Translate(QStringLiteral("确定")) + QStringLiteral(" (Ctrl+O)"), this);
    btnInputDetailItem->setObjectName(QStringLiteral("btnInputDetailItem"));
    ckbSuperposeSameSKU = new QCheckBox(forms::Translate(QStringLiteral("叠加相同的SKU")), this);
    ckbSuperposeSameSKU->setObjectName(QStringLiteral("ckbSuperposeSameSKU"));
    // Ticked before the toggled connection below exists, so this initial state does not reach
    // m_lines.superposeSameItem; only later toggles change it.
    ckbSuperposeSameSKU->setChecked(true);
    ckbSuperposeSameSKU->hide();
    lblSKU = new QLabel(this);
    lblSKU->setObjectName(QStringLiteral("lblSKU"));
    lblSKU->hide();
    for (QWidget *w : {static_cast<QWidget *>(lblQuantity), static_cast<QWidget *>(edtQuantity), static_cast<QWidget *>(rdoSKU),
                       static_cast<QWidget *>(rdoUniqueCode), static_cast<QWidget *>(lblCode), static_cast<QWidget *>(edtDetailItem),
                       static_cast<QWidget *>(btnSelectDetailItem), static_cast<QWidget *>(btnInputDetailItem)})
        layout->addWidget(w);
    layout->addStretch();
    // Quantity, Tab, code, Enter: the code type between them is a mouse choice.
    setTabOrder(edtQuantity, edtDetailItem);

    // Enter in either box runs the same entry. From the quantity box with the code still empty, it
    // only moves focus to the code box.
    connect(edtDetailItem, &QLineEdit::returnPressed, this, [this] { InputDetailItem(); });
    connect(edtQuantity, &QLineEdit::returnPressed, this, [this] { InputDetailItem(); });
    connect(btnInputDetailItem, &QPushButton::clicked, this, [this] { InputDetailItem(); });
    connect(btnSelectDetailItem, &QPushButton::clicked, this, [this] { SelectDetailItem(); });
    // Any click in the group re-runs refreshCaptions, so both buttons name the chosen code type.
    connect(m_codeTypeGroup, &QButtonGroup::buttonClicked, this, [this] { refreshCaptions(); });
    connect(ckbSuperposeSameSKU, &QCheckBox::toggled, this, [this](bool on) { m_lines.superposeSameItem = on; });
}

DetailCodeType OrderLineEntry::CodeType() const
{
    // Any state other than the unique-code button being checked counts as SKU.
    return rdoUniqueCode->isChecked() ? DetailCodeType::UniqueCode : DetailCodeType::SKU;
}

void OrderLineEntry::SetCodeType(DetailCodeType type)
{
    (type == DetailCodeType::UniqueCode ? rdoUniqueCode : rdoSKU)->setChecked(true);
    refreshCaptions();
}

QString OrderLineEntry::codeTypeText() const
{
    // For goods, the text is the checked radio's caption. Other kinds use the item module's name,
    // which is empty when there is no item module.
    if (m_lines.itemKind() == LineItemKind::Goods)
        return CodeType() == DetailCodeType::UniqueCode ? rdoUniqueCode->text() : rdoSKU->text();
    const metadata::TModuleClass *item = m_context.itemModule();
    return item ? m_context.env->modules->GetModuleNameByNo(item->ModuleNo) : QString();
}

void OrderLineEntry::refreshCaptions()
{
    const metadata::TModuleClass &module = *m_context.module;
    const bool choice = m_lines.itemKind() == LineItemKind::Goods;
    rdoSKU->setVisible(choice);
    rdoUniqueCode->setVisible(choice);
    lblCode->setVisible(!choice);
    if (!choice)
        lblCode->setText(codeTypeText());
    // Account lines enter an amount, so the quantity caption is replaced. Every other kind shows
    // the caption of the module's quantity field.
    if (m_lines.itemKind() == LineItemKind::Account)
        lblQuantity->setText(forms::Translate(QStringLiteral("金额")));
    else
        lblQuantity->setText(m_context.env->modules->GetModuleFieldCaption(module.ModuleNo, 2, module.QuantityField));
    const QString text = codeTypeText();
    // For example, with the SKU radio checked the select button reads "SKU ... (Ctrl+Q)".
    btnSelectDetailItem->setText(text + QStringLiteral(" ... (Ctrl+Q)"));
    btnInputDetailItem->setText(text + QLatin1Char(' ') + forms::Translate(QStringLiteral("确定")) + QStringLiteral(" (Ctrl+O)"));
    // The image is only set when an item module exists; otherwise the button keeps whatever image
    // it had.
    if (const metadata::TModuleClass *item = m_context.itemModule())
        forms::SetButtonImage(btnSelectDetailItem, item->ImageIndex);
}

core::Currency OrderLineEntry::EntryQuantity() const
{
    // Text that does not parse, including empty text, becomes 1, and a parsed 0 also becomes 1.
    // For example, "abc" gives 1, "0" gives 1 and "2.5" gives 2.5.
    const core::Currency quantity = ParseQuantity(edtQuantity->text()).value_or(core::Currency::fromInteger(1));
    return quantity == core::Currency() ? core::Currency::fromInteger(1) : quantity;
}

int OrderLineEntry::InputDetailItem()
{
    // Refuses with a hint and changes nothing outside New or Edit state; the return value 0 means
    // no line changed.
    if (!m_context.editing()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("当前不处于编辑模式中。如果要编辑，请先点击【新增】或者【编辑】按钮。")));
        return 0;
    }
    const QString code = edtDetailItem->text().trimmed();
    // The trimmed code is written back so the box shows exactly what was searched.
    edtDetailItem->setText(code);
    if (code.isEmpty()) {
        edtDetailItem->setFocus();   // Enter after the quantity: the code comes next
        return 0;
    }
    // Empty quantity text passes, because EntryQuantity then gives 1. Non-empty text that does not
    // parse is refused, with the text selected for retyping.
    if (!ParseQuantity(edtQuantity->text()) && !edtQuantity->text().trimmed().isEmpty()) {
        forms::ShowHintMessage(QStringLiteral("【") + lblQuantity->text() + QStringLiteral("】: ") + edtQuantity->text()
                               + QStringLiteral("\n") + forms::Translate(QStringLiteral("不是有效的数字。")));
        edtQuantity->setFocus();
        edtQuantity->selectAll();
        return 0;
    }
    int changed = 0;
    // A unique code always adds one piece, so the quantity box is not read on that path.
    if (m_lines.itemKind() == LineItemKind::Goods)
        changed = CodeType() == DetailCodeType::UniqueCode ? m_lines.AddUniqueCode(code) : m_lines.AddSKU(code, EntryQuantity());
    else
        changed = m_lines.AddItemByCode(code, EntryQuantity());
    // OrderLines has already shown its refusal hint, so the code is only selected for correction
    // and no picker opens.
    if (changed == 0 && m_lines.LastEntryRefused()) {
        edtDetailItem->selectAll();   // told why; the lines stay as they were
    } else if (changed == 0) {
        // Not found: after a timed hint the picker opens, and whatever it adds becomes this call's
        // result.
        forms::ShowTimedHint(QStringLiteral("【") + code + QStringLiteral("】: ") + forms::Translate(QStringLiteral("找不到。")));
        changed = SelectDetailItem();
    } else {
        // On success the box is cleared for the next scan before linesChanged is emitted.
        edtDetailItem->clear();
        emit linesChanged();
    }
    edtDetailItem->setFocus();
    return changed;
}

int OrderLineEntry::SelectUniqueCodes(const QString &extraCondition)
{
    // Each picked record's UniqueCode goes through AddUniqueCode, which may ask the user or refuse
    // per code. Records without that column are skipped, and only codes that created or filled a
    // line are counted.
    core::DataSet picked;
    if (!forms::SelectBaseDataRecords(*m_context.env, QStringLiteral("frmGoodsUniqueCode"), picked, extraCondition))
        return 0;
    int added = 0;
    for (picked.first(); !picked.eof(); picked.next())
        if (const core::Field *code = picked.findField(QStringLiteral("UniqueCode")))
            added += m_lines.AddUniqueCode(code->asString());
    // No linesChanged is emitted here; SelectDetailItem emits it when it calls this.
    return added;
}

int OrderLineEntry::SelectDetailItem()
{
    if (!m_context.editing()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("当前不处于编辑模式中。如果要编辑，请先点击【新增】或者【编辑】按钮。")));
        return 0;
    }
    int changed = 0;
    switch (m_lines.itemKind()) {
    case LineItemKind::Goods:
        if (CodeType() == DetailCodeType::UniqueCode) {
            changed = SelectUniqueCodes();
        } else {
            // Goods by SKU: the user first picks a goods record, then fills the colour/size matrix
            // for it. The matrix's SKU rows with quantities go to AddSKURows, which may ask for
            // production dates through ProductionDateAsker.
            QString goodsNo;
            if (!forms::SelectBaseData(*m_context.env, QStringLiteral("frmGoods"), goodsNo))
                break;
            TfrmInputGoodsColorSizeQuantity &matrix = TfrmInputGoodsColorSizeQuantity::instance(*m_context.env, window());
            // A goods number that is not numeric reaches Execute as 0.
            if (matrix.Execute(goodsNo.toInt()))
                changed = m_lines.AddSKURows(matrix.dtsSKU, ProductionDateAsker());
        }
        break;
    case LineItemKind::None:
        break;
    // Every other kind: the item module's records are picked, possibly several, and each record's
    // primary key is added with the entry quantity. Records lacking the key column are skipped.
    default: {
        const metadata::TModuleClass *item = m_context.itemModule();
        core::DataSet picked;
        if (!item || !forms::SelectBaseDataRecords(*m_context.env, item->ModuleCode, picked))
            break;
        const QString keyColumn = item->PrimaryKeyField;
        for (picked.first(); !picked.eof(); picked.next())
            if (const core::Field *key = picked.findField(keyColumn))
                changed += m_lines.AddItemByKey(key->asString(), EntryQuantity());
        break;
    }
    }
    // linesChanged is emitted only when at least one line was added or changed.
    if (changed > 0)
        emit linesChanged();
    return changed;
}

bool OrderLineEntry::ImportLinesFromExcel()
{
    if (!m_context.editing()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("当前不处于编辑模式中。如果要编辑，请先点击【新增】或者【编辑】按钮。")));
        return false;
    }
    core::DataSet sheet;
    if (!output::ImportExcelSheet(sheet, window()))
        return false;
    // ImportLines returns empty text on success. Any text is a refusal that is shown as a hint,
    // and false is returned.
    if (const QString refusal = ImportLines(m_lines, sheet); !refusal.isEmpty()) {
        forms::ShowHintMessage(refusal);
        return false;
    }
    emit linesChanged();
    return true;
}

bool OrderLineEntry::CalculateQuantityOfCurrentLine()
{
    core::DataSet &lines = *m_context.detail;
    core::Field *quantityField = lines.findField(m_context.module->QuantityField);
    // Gives false without opening the assistant when the module has no quantity column, there are
    // no lines, the order is not being edited, or the column is read-only.
    if (!quantityField || lines.isEmpty() || !m_context.editing() || quantityField->isReadOnly())
        return false;
    core::Currency quantity;
    if (!CalculateQuantity(window(), m_context.userParametersFile(), m_context.module->ModuleCode, quantity))
        return false;
    // Puts the current line in edit state and writes the result without posting it; posting is
    // left to whatever drives the grid.
    lines.edit();
    quantityField->setValue(quantity);
    return true;
}

std::function<bool(const QString &, int, QDateTime &)> OrderLineEntry::ProductionDateAsker()
{
    // The lambda captures this, so the asker must not be called after the entry widget is
    // destroyed.
    return [this](const QString &sku, int shelfLifeDays, QDateTime &productionDate) {
        return AskProductionDate(this, sku, shelfLifeDays, productionDate);
    };
}

} // namespace orders
