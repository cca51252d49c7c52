// Shows the message dialog and a navigation map as a user sees them and saves pictures of them:
//   yc_demo_screens OUTDIR   (run under a display, for example xvfb-run)
#include "forms/MessageDialog.h"
#include "reports/BaseMap.h"

#ifdef YC_DEMO_WITH_SHELL
#include "shell/MainMenuPanel.h"
#include "shell/SystemInfoBar.h"
#endif

#include <QApplication>
#include <QVBoxLayout>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace reports;

namespace {

// The output folder, set once in main and read by save.
QString g_outDir;
// Counts pictures that could not be written. Any count above zero makes the exit code 1.
int g_failures = 0;

void save(QWidget *widget, const QString &name)
{
    // The picture file is placed inside the output folder under the given name.
    const QString path = QDir(g_outDir).filePath(name);
    // grab renders the widget into a pixmap. A failed write is reported on stderr and counted; a
    // success prints the path to stdout.
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

// Grabs the message dialog once it is on screen, then presses `close`.
void grabDialogWhenShown(const QString &name, std::function<void(forms::TfrmMessageDialog *)> close)
{
    // The timer is scheduled before the dialog call, which blocks in its own event loop. The timer
    // fires inside that loop, grabs the open dialog and then closes it.
    QTimer::singleShot(400, [name, close] {
        forms::TfrmMessageDialog *dialog = forms::frmMessageDialog();
        save(dialog, name);
        close(dialog);
    });
}

// Builds an in-memory purchase map: control and arrow types, modules, rows, badge counts and
// rights. No server is needed.
std::shared_ptr<MapEnvironment> purchaseMap()
{
    auto env = std::make_shared<MapEnvironment>();
    MapCatalog &c = env->catalog;
    c.controlTypeCodes = {{1, "Label"}, {2, "Button"}, {3, "Image"}, {4, "Shape"}};
    // Each arrow type gives a direction and two further values. Type 9 has all three empty.
    c.arrowTypes = {{1, {"Right", "36", "32"}}, {2, {"Down", "204", "200"}}, {3, {"Left", "32", "36"}},
                    {4, {"Up", "200", "204"}}, {9, {"", "", ""}}};
    c.modules = {
        {2000, "frmMapPurchase", "采购管理", 120, false, true},
        {10001, "frmSupplier", "供应商资料", 96, false, true},
        {10002, "frmPurchaseOrder", "采购订单", 84, true, true},
        {10003, "frmPurchaseReceipt", "采购入库单", 120, true, true},
        {10004, "frmPurchaseReturn", "采购退货单", 60, true, true},
        {10005, "frmPurchasePayment", "采购付款单", 148, true, true},
        {10006, "frmReportInventory", "库存查询", 80, false, true},
        {10007, "frmGoods", "商品资料", 120, false, true},
        {3001, "frmAboutUs", "关于我们", 184, false, true},
        {3002, "frmUserSuggestion", "意见建议", 248, false, true},
    };
    // Every row belongs to module 2000 and is one cell wide and high. The lambda fills only what
    // differs between the rows.
    const auto row = [](int serial, int parent, int type, int arrow, int sub, bool arrowVisible, const char *key) {
        MapDetailRow r;
        r.ModuleNo = 2000;
        r.SerialNo = serial;
        r.ParentSerialNo = parent;
        r.ControlTypeNo = type;
        r.ArrowTypeNo = arrow;
        r.SubModuleNo = sub;
        r.Width = 1;
        r.Height = 1;
        r.ArrowVisible = arrowVisible;
        r.HotKey = key;
        return r;
    };
    // The frame is a shape (type 4) using the empty arrow type and no submodule. It is widened to
    // 5 by 3 and shifted by the given offsets.
    MapDetailRow frame = row(9, 0, 4, 9, 0, false, "");
    frame.Width = 5;
    frame.Height = 3;
    frame.LeftOffset = -136;
    frame.TopOffset = -24;
    // Rows hang from their parent serial numbers: the supplier leads to the order, the order to
    // receipt and return, and the receipt to inventory and payment.
    env->detailRows = {
        row(1, 0, 1, 3, 10001, false, "S"),  row(2, 1, 1, 1, 10002, true, "O"), row(3, 2, 1, 1, 10003, true, "R"),
        row(4, 3, 1, 1, 10006, true, "I"),   row(5, 3, 1, 2, 10005, true, "P"), row(6, 2, 1, 2, 10004, true, "T"),
        row(7, 1, 1, 2, 10007, true, "G"),  frame,
    };
    // Stock-out badges always show 3. Otherwise only the order (150) and receipt (12) have counts.
    env->badgeCount = [](BadgeCountKind kind, const QString &code, int) {
        if (kind == BadgeCountKind::StockOutOfLimits)
            return 3;
        if (code == "frmPurchaseOrder")
            return 150;
        if (code == "frmPurchaseReceipt")
            return 12;
        return 0;
    };
    // Every module except the payment one is granted, so the map shows one module without the
    // right.
    env->hasModuleRight = [](const QString &code) { return code != "frmPurchasePayment"; };
    return env;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to the system temp folder, which is created if missing.
    g_outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(g_outDir);

    // Each dialog picture is set up the same way: the timer first, then the blocking call it will
    // close.
    grabDialogWhenShown("message-question.png", [](forms::TfrmMessageDialog *d) { d->btnOK->click(); });
    forms::AskDangerQuestion("是否要删除当前单据？删除后不能恢复，相关的库存和往来账也会一并冲回。", "删除", 12);

    grabDialogWhenShown("message-detail.png", [](forms::TfrmMessageDialog *d) { d->btnOK->click(); });
    forms::ShowErrorMessage("保存失败：商品编码重复。",
                            "第 3 行商品【A-1001 纯棉T恤 白色 XL】与第 7 行重复。\n请合并数量后再保存。\n"
                            "Server: duplicate key GoodsCode='A-1001'");

    // The close callback presses nothing for the timed hint list.
    grabDialogWhenShown("message-timed-list.png", [](forms::TfrmMessageDialog *) {});
    forms::ShowTimedHintList("审核成功。", {"24=单据已打印（2 份）", "112=已发送给客户【星河商贸有限公司】",
                                           "148=是否现在收款？可在付款单中继续处理。"});

    bool remember = true;
    grabDialogWhenShown("message-remember.png", [](forms::TfrmMessageDialog *d) { d->btnOK->click(); });
    forms::ShowMessageDialog(forms::MessageQuestion, "询问", "是否按上次的选项打印？", QColor(), "", remember, 0, "打印", 24, nullptr);

    grabDialogWhenShown("message-input.png", [](forms::TfrmMessageDialog *d) { d->btnOK->click(); });
    forms::ShowDialog(forms::MessageTextInput, "编辑", "请输入新的分组名称：", "华东区客户");

#ifdef YC_DEMO_WITH_SHELL
    // The frame around the tabs: the menu of maps with a badge, and the information bar.
    QWidget frame;
    frame.resize(1180, 120);
    auto *layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *menu = new shell::MainMenuPanel;
    layout->addWidget(menu);
    layout->addStretch();
    auto *info = new shell::SystemInfoBar;
    layout->addWidget(info);
    menu->CreateMenuButton({{2000, "frmMapPurchase", "Map", "采购管理", "P", 120},
                            {3000, "frmMapSales", "Map", "销售管理", "S", 112},
                            {4000, "frmMapStock", "Map", "仓库管理", "W", 204},
                            {5000, "frmMapFinance", "Map", "财务管理", "F", 148}});
    frame.show();
    // The information bar is filled only after the frame is shown.
    info->CreateSystemInfoLabel({"127.0.0.1", "演示账套_Test", "系统管理员", 605, "800012345"});
#endif
    auto env = purchaseMap();
#ifdef YC_DEMO_WITH_SHELL
    // The map is given the shell frame as its main window only when the shell is built.
    env->mainWindow = &frame;
#endif
    TfrmBaseMap map("frmMapPurchase", env);
    // Scheduled before exec, which blocks. The timer saves the map and then closes it, ending
    // exec.
    QTimer::singleShot(600, [&map] {
        save(&map, "map-purchase.png");
        map.close();
    });
    map.exec();
#ifdef YC_DEMO_WITH_SHELL
    // The frame runs under the application loop until the timer saves and closes it.
    QTimer::singleShot(300, [&frame] { save(&frame, "main-frame.png"); frame.close(); });
    app.exec();
#endif
    // Exit code 1 reports that at least one picture failed to save.
    return g_failures == 0 ? 0 : 1;
}
