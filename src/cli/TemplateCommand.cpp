// yanchuan-tool template demo: the default printing template of a purchase order, filled with a three-line demo
// order and converted to PDF, so that the whole print path can be checked (and looked at) without a window.
#ifdef YC_WITH_OUTPUT
#include "Command.h"

#include "core/DataSet.h"
#include "output/Printing.h"
#include "output/Templates.h"

#include <QDir>

namespace {

// Adds a field and sets its caption and display format; fields without a format get an empty one.
void addField(core::DataSet &ds, const QString &name, core::FieldKind kind, const QString &caption,
              const QString &format = {})
{
    core::Field &field = ds.addField(name, kind);
    field.setDisplayLabel(caption);
    field.setDisplayFormat(format);
}

output::DocumentTemplateLayout demoLayout()
{
    output::DocumentTemplateLayout layout;
    layout.title = QStringLiteral("采购订单");
    layout.barcodeCaption = QStringLiteral("单号");
    // The captions listed here are the same strings used as display labels in fillDemoOrder, for
    // the master and detail fields alike.
    layout.masterFields = {{QStringLiteral("单号"), 80, false}, {QStringLiteral("日期"), 80, false},
                           {QStringLiteral("供应商"), 120, false}, {QStringLiteral("仓库"), 80, false},
                           {QStringLiteral("备注"), 120, false}};
    layout.detailFields = {{QStringLiteral("商品编号"), 100, false}, {QStringLiteral("商品名称"), 170, false},
                           {QStringLiteral("颜色"), 50, false},     {QStringLiteral("尺码"), 50, false},
                           {QStringLiteral("数量"), 60, true},      {QStringLiteral("单价"), 70, false},
                           {QStringLiteral("金额"), 80, true}};
    return layout;
}

void fillDemoOrder(core::DataSet &master, core::DataSet &detail)
{
    // Money fields show two decimals with thousands separators.
    const QString money = QStringLiteral("#,##0.00");
    addField(master, QStringLiteral("OrderNo"), core::FieldKind::LargeInt, QStringLiteral("单号"));
    addField(master, QStringLiteral("OrderDate"), core::FieldKind::DateTime, QStringLiteral("日期"));
    addField(master, QStringLiteral("SupplierName"), core::FieldKind::WideString, QStringLiteral("供应商"));
    addField(master, QStringLiteral("WarehouseName"), core::FieldKind::WideString, QStringLiteral("仓库"));
    addField(master, QStringLiteral("Memo"), core::FieldKind::WideString, QStringLiteral("备注"));
    addField(master, QStringLiteral("SumQuantity"), core::FieldKind::Float, QStringLiteral("数量"));
    addField(master, QStringLiteral("SumAmount"), core::FieldKind::Currency, QStringLiteral("金额"), money);
    const struct {
        const char *code, *name, *colour, *size;
        double quantity, price;
    } lines[] = {{"G-1001", "棉布衬衫", "白色", "M", 3, 45},
                 {"G-1002", "羊毛大衣", "藏青", "L", 4, 62.5},
                 {"G-1003", "真丝围巾", "红色", "均码", 10, 5}};
    // The head's sums are the lines' sums, as a saved document has them.
    double sumQuantity = 0, sumAmount = 0;
    // The head's totals are summed from the lines: quantities 3 + 4 + 10 = 17, amounts 3 × 45 + 4
    // × 62.5 + 10 × 5 = 135 + 250 + 50 = 485.
    for (const auto &l : lines) {
        sumQuantity += l.quantity;
        sumAmount += l.quantity * l.price;
    }
    // Fields are added while the set is closed, and rows only after createDataSet opens it, since
    // addField throws on an open data set and appendRowUnlogged on a closed one.
    master.createDataSet();
    // The values are given in field order, one for each of the seven master fields.
    master.appendRowUnlogged({qint64(2024030501), QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                              QStringLiteral("砚川纺织品有限公司"), QStringLiteral("一号仓库"),
                              QStringLiteral("月底前到货，请附质检单"), core::Value(sumQuantity), core::Currency::fromDouble(sumAmount)});
    addField(detail, QStringLiteral("OrderNo"), core::FieldKind::LargeInt, QStringLiteral("单号"));
    addField(detail, QStringLiteral("GoodsCode"), core::FieldKind::WideString, QStringLiteral("商品编号"));
    addField(detail, QStringLiteral("GoodsName"), core::FieldKind::WideString, QStringLiteral("商品名称"));
    addField(detail, QStringLiteral("ColorName"), core::FieldKind::WideString, QStringLiteral("颜色"));
    addField(detail, QStringLiteral("SizeName"), core::FieldKind::WideString, QStringLiteral("尺码"));
    addField(detail, QStringLiteral("Quantity"), core::FieldKind::Float, QStringLiteral("数量"));
    addField(detail, QStringLiteral("Price"), core::FieldKind::Currency, QStringLiteral("单价"), money);
    addField(detail, QStringLiteral("Amount"), core::FieldKind::Currency, QStringLiteral("金额"), money);
    detail.createDataSet();
    // Each detail line has the head's order number, and its amount is quantity times price, the
    // same product summed into the head.
    for (const auto &l : lines)
        detail.appendRowUnlogged({qint64(2024030501), QString::fromUtf8(l.code), QString::fromUtf8(l.name),
                                  QString::fromUtf8(l.colour), QString::fromUtf8(l.size), core::Value(l.quantity),
                                  core::Currency::fromDouble(l.price), core::Currency::fromDouble(l.quantity * l.price)});
}

int templateCommand(const QStringList &args)
{
    // Exactly "demo" and an output folder are accepted.
    if (args.size() != 2 || args.first() != QLatin1String("demo"))
        return cli::fail(QStringLiteral("usage: template demo OUTDIR"));
    const QDir folder(args.at(1));
    // mkpath also succeeds when the folder already exists, so the demo can be rerun into the same
    // folder.
    if (!QDir().mkpath(folder.path()))
        return cli::fail(QStringLiteral("cannot make \"%1\"").arg(folder.path()));
    // The template file name is derived from the folder, a form name and the printing kind, so the
    // demo writes the file a purchase order's printing would look for there.
    const QString templatePath =
        output::TemplateFileName(folder.path(), QStringLiteral("frmPurchaseOrder"), output::TemplateKind::Printing);
    QString error = output::CreateDocumentTemplate(demoLayout(), templatePath);
    if (!error.isEmpty())
        return cli::fail(error);
    core::DataSet master, detail;
    fillDemoOrder(master, detail);
    const QString filled = folder.filePath(QStringLiteral("demo-order.xlsx"));
    // The template is filled with the head and its lines into a workbook next to it.
    const output::FillResult result = output::FillTemplate(&master, detail, templatePath, filled);
    if (!result.error.isEmpty())
        return cli::fail(result.error);
    // A placeholder the data sets cannot fill makes the demo fail, listing the placeholders.
    if (!result.unknownPlaceholders.isEmpty())
        return cli::fail(output::UnknownPlaceholdersText(result.unknownPlaceholders));
    const QString pdf = folder.filePath(QStringLiteral("demo-order.pdf"));
    error = output::ConvertToPdf(filled, pdf);
    // The filled workbook stays on disk when conversion fails, and its path is included in the
    // message.
    if (!error.isEmpty())
        return cli::fail(error + QStringLiteral(" (the filled workbook is kept: ") + filled + QLatin1Char(')'));
    // On success the three paths are printed in order: template, filled workbook, PDF.
    cli::out() << templatePath << '\n' << filled << '\n' << pdf << Qt::endl;
    return 0;
}

const cli::CommandRegistration templateRegistration({"template",
    "  template demo OUTDIR        a purchase order's default printing template, filled with a demo order and\n"
    "                              converted to PDF by LibreOffice (OUTDIR/demo-order.pdf)",
    templateCommand});

} // namespace
#endif
