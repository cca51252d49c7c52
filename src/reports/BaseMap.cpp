/*
 * Builds a module map: a dialog whose scrollable gradient panel holds labels, buttons, images and
 * shapes laid out from the map's detail rows. Clicking an enabled element closes the map and asks
 * the shared environment (catalog, rows and callbacks) to relogin, open another map or open a tab.
 * Each map registers itself in a process-wide list of QPointers when it is constructed. On the
 * first show it reads its module, creates and centres its controls, adds the fixed buttons and
 * refreshes its message-count badges. The free functions find an open map by module code in that
 * list, hand it a count provider, and mirror the total onto labels in the main window.
 */
#include "BaseMap.h"

#include "forms/ClickableLabel.h"
#include "forms/ClientState.h"
#include "forms/FormProperties.h"
#include "forms/GradientPaint.h"
#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "server/RemoteCalls.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

namespace {

QList<QPointer<TfrmBaseMap>> &mapRegistry()
{
    // QPointer entries read null once their map is destroyed, so a stale entry is skipped even
    // before the destructor removes it.
    static QList<QPointer<TfrmBaseMap>> maps;
    return maps;
}

// Colours stored as decimal numbers hold blue in the high byte and red in the low byte.
QColor colorFromDecimal(const QString &text, const QColor &fallback)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return fallback;
    // 255 gives pure red and 16711680 (0xFF0000) gives pure blue; bits above the lowest 24 are
    // ignored, and negative or non-numeric text gives the fallback.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

using MapLabel = forms::ClickableLabel;

// A box, circle or badge drawn by hand.
class MapShape final : public QWidget {
public:
    using QWidget::QWidget;
    bool badge = false;   // a red ellipse without outline

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by one pixel so the 2-pixel pen is not clipped at the edges.
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (badge) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(220, 30, 30));
            painter.drawEllipse(area);
            return;
        }
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        // Square shapes, and 88 by 80 ones, are drawn as ellipses; the rest as rectangles with
        // corners of radius 12.
        const bool round = (width() == 88 && height() == 80) || width() == height();
        if (round)
            painter.drawEllipse(area);
        else
            painter.drawRoundedRect(area, 12, 12);
    }
};

QString keyCharacter(const QKeyEvent *event)
{
    // A key name of one character (such as "A") is used as it is; otherwise the typed text,
    // upper-cased, which is empty for keys that type nothing.
    const QString name = forms::KeyName(event->key());
    if (name.size() == 1)
        return name;
    return event->text().trimmed().toUpper();
}

} // namespace

MapPanel::MapPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlMain"));
}

void MapPanel::paintEvent(QPaintEvent *)
{
    forms::PaintVerticalGradient(this, QColor(255, 250, 232), palette().color(QPalette::Highlight));
}

TfrmBaseMap::TfrmBaseMap(const QString &mapModuleCode, std::shared_ptr<const MapEnvironment> environment, QWidget *parent)
    : QDialog(parent), m_environment(std::move(environment))
{
    // The module code as object name is the key that InitMapForm, findOpenMap and
    // RefreshMapMessageCounts look the map up by.
    setObjectName(mapModuleCode);
    setWindowIcon(forms::ImageListIcon(forms::ImageMapForm));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QSize size(1180, 720);
    // On a screen with 1366 by 728 available, 1180 by 720 is cut to 1180 by 680.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    resize(size);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The panel scrolls when the map is larger than the window.
    scrollArea = new QScrollArea(this);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    pnlMain = new MapPanel(scrollArea);
    scrollArea->setWidget(pnlMain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
    // A provisional size only; the first show resizes the panel to the viewport.
    pnlMain->setGeometry(rect());
    // A click anywhere on the map gives it the keyboard, so its hot keys work when it is docked in a tab.
    setFocusPolicy(Qt::ClickFocus);

    // The timer runs from construction, so the countdown also advances while the map is hidden.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmBaseMap::Timer1Timer);
    Timer1->start();
    mapRegistry() << this;
}

TfrmBaseMap::~TfrmBaseMap()
{
    mapRegistry().removeAll(this);
}

QWidget *TfrmBaseMap::controlOf(const QString &elementName) const
{
    return pnlMain->findChild<QWidget *>(elementName, Qt::FindDirectChildrenOnly);
}

void TfrmBaseMap::showEvent(QShowEvent *event)
{
    // Built only once, on the first show, when the viewport has its real size; the environment
    // still hears of every show.
    if (!FormIsInitialized) {
        pnlMain->resize(scrollArea->maximumViewportSize());
        FormIsInitialized = true;
        InitMapForm();
    }
    if (m_environment->reportRecentMap)
        m_environment->reportRecentMap(MP);
    QDialog::showEvent(event);
}

void TfrmBaseMap::InitMapForm()
{
    // An unknown code keeps only the code itself, leaving the module number at its default.
    if (const MapModuleInfo *module = m_environment->catalog.moduleByCode(objectName()))
        MP = *module;
    else
        MP.ModuleCode = objectName();
    setWindowTitle(MP.ModuleName.isEmpty() ? MP.ModuleCode : MP.ModuleName);
    InitMapItem();
    createControls();
    createFixedButtons();
    // Refresh comes last because it needs the count controls and btnRefresh to exist.
    btnRefreshClick();
}

void TfrmBaseMap::InitMapItem()
{
    const MapLayout layout = LayOutMapItems(MapDetailRowsOf(m_environment->detailRows, MP.ModuleNo), m_environment->catalog);
    arrMapItem = layout.items;
    // Items are kept even when the layout reports an error, so a partial map is still drawn.
    if (!layout.error.isEmpty())
        forms::ShowSystemError(layout.error);
}

bool TfrmBaseMap::elementEnabled(const QString &moduleCode) const
{
    // An element is enabled when it has no module, when the user is a system administrator, or
    // when no rights check is provided.
    if (moduleCode.isEmpty() || m_environment->systemAdministrator || !m_environment->hasModuleRight)
        return true;
    return m_environment->hasModuleRight(moduleCode);
}

// The cell of a map caption, grown around its centre until its longest word fits and its wrapped lines
// show whole: a translated caption ("Manufacturing map [5]") is wider than the Chinese the map was drawn for.
static QRect CaptionRect(const QRect &cell, const QString &caption, const QFont &font)
{
    // With a cell 80 wide and a widest word of 100 pixels, the width becomes 104 and the left edge
    // moves 12 pixels left; the top stays, and the height grows to the wrapped text height.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, metrics.horizontalAdvance(word));
    const int width = qMax(cell.width(), widest + 4);
    const int height = qMax(cell.height(),
                            metrics.boundingRect(QRect(0, 0, width, 1000), Qt::AlignCenter | Qt::TextWordWrap, caption).height());
    return QRect(cell.left() - (width - cell.width()) / 2, cell.top(), width, height);
}

void TfrmBaseMap::createControls()
{
    for (const MapItemRecordType &item : arrMapItem) {
        // A caption "Stock" with hot key "S" becomes "Stock [S]", the mark keyPressEvent looks
        // for.
        const QString caption = item.HotKey.isEmpty() ? item.Caption : item.Caption + QStringLiteral(" [") + item.HotKey + QLatin1Char(']');
        const bool enabled = elementEnabled(item.ModuleCode);
        const MapModuleInfo *module = m_environment->catalog.moduleByCode(item.ModuleCode);
        QWidget *control = nullptr;
        if (item.ControlTypeCode == QLatin1String("Label")) {
            auto *label = new MapLabel(caption, pnlMain);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
            label->setGeometry(CaptionRect(QRect(item.Left - 4, item.Top + 16, item.Width, item.Height), caption, font));
            label->setToolTip(caption);
            {
                // The style's grey for disabled text all but vanishes on the light map background.
                QPalette palette = label->palette();
                palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(96, 96, 96));
                label->setPalette(palette);
            }
            if (!item.Color.isEmpty()) {
                // Disabled elements keep the darker grey set above.
                QPalette palette = label->palette();
                const QColor color = colorFromDecimal(item.Color, palette.color(QPalette::WindowText));
                palette.setColor(QPalette::Active, QPalette::WindowText, color);
                palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
                label->setPalette(palette);
            }
            if (item.IsMessageCountControl) {
                // "99+" has to fit the 24-pixel badge.
                font.setPixelSize(10);
                label->setFont(font);
            } else {
                label->setCursor(Qt::PointingHandCursor);
                // The queued call runs handleClick after the label's mouse handling has returned,
                // so the map is not closed in the middle of its own event.
                label->onClick = [this, label] {
                    if (label->isEnabled())
                        QMetaObject::invokeMethod(this, [this, label] { handleClick(label); }, Qt::QueuedConnection);
                };
            }
            control = label;
        } else if (item.ControlTypeCode == QLatin1String("Button")) {
            auto *button = new QToolButton(pnlMain);
            button->setText(caption);
            button->setIcon(forms::ImageListIcon(item.ImageIndex));
            button->setIconSize(QSize(32, 32));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setGeometry(item.Left, item.Top, item.Width, item.Height);
            connect(button, &QToolButton::clicked, this, &TfrmBaseMap::btnMapItemClick);
            control = button;
        } else if (item.ControlTypeCode == QLatin1String("Image")) {
            auto *image = new MapLabel(pnlMain);
            image->setPixmap(forms::ImageListPixmap(item.ImageIndex, 32));
            image->setGeometry(item.Left, item.Top, item.Width, item.Height);
            image->setToolTip(caption);
            // Images without a module code stay inert.
            if (!item.ModuleCode.isEmpty()) {
                image->setCursor(Qt::PointingHandCursor);
                image->onClick = [this, image] {
                    if (image->isEnabled())
                        QMetaObject::invokeMethod(this, [this, image] { handleClick(image); }, Qt::QueuedConnection);
                };
            }
            control = image;
        } else if (item.ControlTypeCode == QLatin1String("Shape")) {
            auto *shape = new MapShape(pnlMain);
            shape->setGeometry(item.Left, item.Top, item.Width, item.Height);
            // Shapes let clicks through to the controls under them.
            shape->setAttribute(Qt::WA_TransparentForMouseEvents);
            control = shape;
        } else {
            // Unknown control types create nothing.
            continue;
        }
        control->setObjectName(item.Name);
        // The module code stored as help keyword is what handleClick later reads back as its
        // target.
        forms::SetHelpKeyword(control, item.ModuleCode);
        control->setEnabled(enabled);
        // Images and shapes go behind the labels and buttons that were already created.
        if (item.ControlTypeCode == QLatin1String("Image") || item.ControlTypeCode == QLatin1String("Shape"))
            control->lower();
        // Count controls stay hidden until refreshBadges has a count for them.
        if (item.IsMessageCountControl || (module && !module->VisibleFlag))
            control->hide();
        else
            control->show();
    }
    centerMapItems();
}

void TfrmBaseMap::centerMapItems()
{
    // Fixed buttons are not created yet, so only map items are measured and moved.
    const auto controls = pnlMain->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (controls.isEmpty())
        return;
    // The bounds cover top-left corners only, not the right or bottom edges.
    int minLeft = controls.first()->x(), maxLeft = minLeft;
    int minTop = controls.first()->y(), maxTop = minTop;
    for (const QWidget *control : controls) {
        minLeft = qMin(minLeft, control->x());
        maxLeft = qMax(maxLeft, control->x());
        minTop = qMin(minTop, control->y());
        maxTop = qMax(maxTop, control->y());
    }
    const QPoint shift(ClampedCenterMapShift(minLeft, maxLeft, pnlMain->width(), MapLeftMargin),
                       ClampedCenterMapShift(minTop, maxTop, pnlMain->height(), MapTopMargin));
    for (QWidget *control : controls)
        control->move(control->pos() + shift);
    fitPanel();
}

void TfrmBaseMap::fitPanel()
{
    // The panel fills the window and grows to hold every element; a scroll bar needed in one direction
    // takes its room from the other, so no second bar appears for nothing.
    const QSize room = scrollArea->maximumViewportSize();
    const QRect used = pnlMain->childrenRect();
    const int usedWidth = used.right() + MapLeftMargin, usedHeight = used.bottom() + MapLeftMargin;
    int width = std::max(room.width(), usedWidth), height = std::max(room.height(), usedHeight);
    // With a room of 1000 by 600, content of 900 by 750 and a 17-pixel bar, the height is 750 and
    // the width becomes max(983, 900) = 983, so no horizontal bar appears.
    if (height > room.height())
        width = std::max(room.width() - scrollArea->verticalScrollBar()->sizeHint().width(), usedWidth);
    if (width > room.width())
        height = std::max(room.height() - scrollArea->horizontalScrollBar()->sizeHint().height(), usedHeight);
    pnlMain->resize(width, height);
}

void TfrmBaseMap::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Resize events before the first show are left alone, as the controls do not exist yet.
    if (FormIsInitialized)
        fitPanel();
}

void TfrmBaseMap::createFixedButtons()
{
    // The probe is never shown; the width callback is valid only while this function runs.
    QPushButton probe;
    forms::SetButtonImage(&probe, forms::ImageRefresh);
    // Measured in bold, as the widest of the fixed buttons is drawn.
    QFont bold = probe.font();
    bold.setBold(true);
    probe.setFont(bold);
    const auto captionWidth = [&probe](const QString &caption) {
        probe.setText(caption);
        return probe.sizeHint().width();
    };
    const auto buttons = MapFixedButtons(objectName(), pnlMain->width(), m_environment->catalog, forms::Translate, captionWidth);
    for (const MapFixedButton &fixed : buttons) {
        auto *button = new QPushButton(fixed.caption, pnlMain);
        button->setObjectName(fixed.name);
        button->setGeometry(fixed.left, fixed.top, fixed.width, fixed.height);
        button->setAutoDefault(false);
        forms::SetButtonImage(button, fixed.imageIndex);
        if (fixed.bold) {
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        }
        if (fixed.name == QLatin1String("btnExit")) {
            connect(button, &QPushButton::clicked, this, &TfrmBaseMap::btnExitClick);
        } else if (fixed.name == QLatin1String("btnRefresh")) {
            // Kept for the countdown caption that Timer1Timer rewrites.
            btnRefresh = button;
            connect(button, &QPushButton::clicked, this, &TfrmBaseMap::btnRefreshClick);
        } else {
            // Other fixed buttons act like map items through their help keyword.
            forms::SetHelpKeyword(button, fixed.moduleCode);
            connect(button, &QPushButton::clicked, this, &TfrmBaseMap::btnMapItemClick);
        }
        button->show();
    }
}

void TfrmBaseMap::btnMapItemClick()
{
    if (auto *control = qobject_cast<QWidget *>(sender()))
        handleClick(control);
}

void TfrmBaseMap::handleClick(QWidget *control)
{
    if (!control->isEnabled())
        return;
    const QString code = forms::HelpKeyword(control);
    const MapClickAction action = MapClickActionOf(code);
    // Nothing with no action, and the map stays open.
    if (action == MapClickAction::None)
        return;
    // The map leaves the screen before the target opens, so a map opened from a map does not sit on top of it.
    close();
    const MapEnvironment &env = *m_environment;
    switch (action) {
    case MapClickAction::Relogin:
        if (env.relogin)
            env.relogin();
        break;
    case MapClickAction::OpenMap:
        if (env.openMap)
            env.openMap(code);
        break;
    case MapClickAction::OpenTab:
        if (env.openTab)
            env.openTab(code);
        break;
    case MapClickAction::None:
        break;
    }
}

void TfrmBaseMap::btnRefreshClick()
{
    // Goes through the registry by this map's code, with the environment's own count provider.
    RefreshMapMessageCounts(objectName());
}

void TfrmBaseMap::btnExitClick()
{
    close();
}

void TfrmBaseMap::closeEvent(QCloseEvent *event)
{
    // A docked map ignores close, so Exit and element clicks leave it in its tab while the target
    // still opens.
    if (isDocked()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmBaseMap::done(int result)
{
    // Escape ends a dialog through done; a docked map stays open.
    if (!isDocked())
        QDialog::done(result);
}

void TfrmBaseMap::Timer1Timer()
{
    // The caption shows the seconds left on every tick; when the countdown is due the counts are
    // refreshed.
    const bool due = CountDownToRefresh.tick(forms::IsInDevelopment());
    if (btnRefresh)
        btnRefresh->setText(RefreshCaption(btnRefresh->text(), CountDownToRefresh.secondsLeft()));
    if (due)
        btnRefreshClick();
}

void TfrmBaseMap::keyPressEvent(QKeyEvent *event)
{
    const QString character = keyCharacter(event);
    // Escape is left to the dialog; the first visible direct label whose text ends with "[X]", in
    // any letter case, is clicked.
    if (!character.isEmpty() && event->key() != Qt::Key_Escape) {
        const QString mark = QLatin1Char('[') + character + QLatin1Char(']');
        const auto labels = pnlMain->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel *label : labels) {
            if (label->isVisible() && label->text().endsWith(mark, Qt::CaseInsensitive)) {
                handleClick(label);
                return;
            }
        }
    }
    bool handled = false;
    forms::DispatchHotKey(this, event->key(), event->modifiers(), &handled);
    if (!handled)
        QDialog::keyPressEvent(event);
}

int TfrmBaseMap::refreshBadges(const BadgeCountProvider &provider)
{
    int total = 0;
    QWidget *shape = nullptr;
    for (const MapItemRecordType &item : arrMapItem) {
        if (!item.IsMessageCountControl)
            continue;
        // A count Shape is remembered and paired with the next count label; it is reset after each
        // label, so a shape applies only to the label right after it.
        QWidget *control = controlOf(item.Name);
        if (item.ControlTypeCode == QLatin1String("Shape")) {
            shape = control;
            continue;
        }
        auto *label = qobject_cast<QLabel *>(control);
        if (!label)
            continue;
        const MapModuleInfo *module = m_environment->catalog.moduleByCode(item.ModuleCode);
        const BadgeCountKind kind = BadgeKindOf(item.ModuleCode, module && module->RequireAudit);
        // With no provider every count is 0; negative counts are treated as 0.
        const int count = provider ? qMax(0, provider(kind, item.ModuleCode, module ? module->ModuleNo : 0)) : 0;
        if (count > 0) {
            total += count;
            label->setText(BadgeText(count));
            label->show();
            label->raise();
            if (auto *badge = dynamic_cast<MapShape *>(shape)) {
                badge->badge = true;
                // The red ellipse takes the label's geometry and sits right under it, so the
                // number is drawn on the badge.
                badge->setGeometry(label->geometry());
                badge->show();
                badge->stackUnder(label);
                badge->update();
            }
        } else {
            label->hide();
            if (shape)
                shape->hide();
        }
        shape = nullptr;
    }
    // The total of all badges is mirrored onto the main window even when it is 0, which hides the
    // mirror.
    UpdateMainWindowMapBadge(m_environment->mainWindow, objectName(), total);
    return total;
}

QList<TfrmBaseMap *> OpenMapForms()
{
    QList<TfrmBaseMap *> maps;
    for (const QPointer<TfrmBaseMap> &map : mapRegistry()) {
        // Entries of destroyed maps are skipped.
        if (map)
            maps << map.data();
    }
    return maps;
}

namespace {
TfrmBaseMap *findOpenMap(const QString &mapModuleCode)
{
    // The first open map with the code wins; when none is open, the callers return 0.
    for (TfrmBaseMap *map : OpenMapForms()) {
        if (map->objectName() == mapModuleCode)
            return map;
    }
    return nullptr;
}
} // namespace

int RefreshMapMessageCounts(const QString &mapModuleCode, const BadgeCountProvider &provider)
{
    TfrmBaseMap *map = findOpenMap(mapModuleCode);
    return map ? map->refreshBadges(provider) : 0;
}

int RefreshMapMessageCounts(const QString &mapModuleCode)
{
    TfrmBaseMap *map = findOpenMap(mapModuleCode);
    return map ? map->refreshBadges(map->environment().badgeCount) : 0;
}

BadgeCountProvider ServerBadgeCounts(std::function<core::DataSet *(const QString &moduleCode)> cachedRows,
                                     std::function<QDateTime()> now)
{
    BadgeCountSources sources;
    // Customers and contacts come from the caller's cached rows; the other counts are fetched from
    // the server whenever the provider asks.
    sources.customers = [cachedRows] { return cachedRows(QStringLiteral("frmCustomer")); };
    sources.contacts = [cachedRows] { return cachedRows(QStringLiteral("frmCustomerContact")); };
    sources.stockOutOfLimits = [] { return server::InventoryGetQuantityOutOfLimitCount(); };
    sources.nearExpiry = [] { return server::InventoryGetExpirationCount(); };
    sources.unauditedOrders = [](int moduleNo) { return server::GetUnAuditOrderCount(moduleNo); };
    sources.now = std::move(now);
    return MakeBadgeCountProvider(std::move(sources));
}

int RefreshMapOfSubModule(int moduleNo)
{
    // Stops at the first open map whose rows place the module under a map, returning 0 when that
    // map number is not in the catalog.
    for (TfrmBaseMap *map : OpenMapForms()) {
        const MapEnvironment &env = map->environment();
        const int mapNo = MapOfSubModule(env.detailRows, moduleNo);
        if (mapNo == 0)
            continue;
        const MapModuleInfo *mapModule = env.catalog.moduleByNo(mapNo);
        return mapModule ? RefreshMapMessageCounts(mapModule->ModuleCode) : 0;
    }
    return 0;
}

void UpdateMainWindowMapBadge(QWidget *mainWindow, const QString &mapModuleCode, int total)
{
    if (!mainWindow)
        return;
    auto *label = mainWindow->findChild<QLabel *>(QStringLiteral("dynamicLabel_") + mapModuleCode + QStringLiteral("_MessageCount"));
    auto *shape = mainWindow->findChild<QWidget *>(QStringLiteral("dynamicShape_") + mapModuleCode + QStringLiteral("_MessageCount"));
    // Both widgets must exist, named "dynamicLabel_" or "dynamicShape_" plus the code plus
    // "_MessageCount"; they are hidden when the total is 0.
    if (!label || !shape)
        return;
    label->setText(QString::number(total));
    label->setVisible(total > 0);
    shape->setVisible(total > 0);
}

} // namespace reports
