/*
 * Turns a map's detail rows into a flat list of positioned records (elements, arrows, icons and
 * badge shape/label pairs) and loads those rows and the control and arrow type lookups from data
 * sets, with missing optional columns read as zero, false or empty text. Each element is placed
 * from its parent's position plus a fixed direction offset plus the row's own offsets; rows
 * without a parent hang off a fixed centre point. Badge counts come from a provider that sends
 * each badge kind to one optional source. Helpers for the window size the fixed buttons, shift the
 * map to the centre, and run the refresh countdown.
 */
#include "MapLayout.h"

#include "core/DataSet.h"

#include <algorithm>

namespace reports {

// Linear scan that returns the first module with that number, or nullptr; the pointer points into
// `modules` and stays valid only while that vector is left unchanged.
const MapModuleInfo *MapCatalog::moduleByNo(int moduleNo) const
{
    for (const MapModuleInfo &module : modules) {
        if (module.ModuleNo == moduleNo)
            return &module;
    }
    return nullptr;
}

const MapModuleInfo *MapCatalog::moduleByCode(const QString &moduleCode) const
{
    for (const MapModuleInfo &module : modules) {
        // Unlike `moduleByNo`, the code match ignores case, so "FRMCUSTOMER" finds "frmCustomer".
        if (module.ModuleCode.compare(moduleCode, Qt::CaseInsensitive) == 0)
            return &module;
    }
    return nullptr;
}

namespace {

struct DirectionOffsets {
    const char *code;
    MapOffset element;
    MapOffset arrow;
};

// Each element sits one cell pitch (112) from its parent, or 80 on both axes for diagonals, and
// its arrow sits in the gap between them: for "Left" the element is at parent.Left - 112 and the
// arrow at (parent.Left - 32, parent.Top + 24).
constexpr DirectionOffsets Directions[] = {
    {"Left", {-112, 0}, {-32, 24}},    {"LeftUp", {-80, -80}, {-16, -16}}, {"LeftDown", {-80, 80}, {-16, 64}},
    {"Up", {0, -112}, {24, -32}},      {"Right", {112, 0}, {80, 24}},      {"RightUp", {80, -80}, {64, -16}},
    {"RightDown", {80, 80}, {64, 64}}, {"Down", {0, 112}, {24, 80}},
};

const DirectionOffsets *directionOf(const QString &arrowTypeCode)
{
    for (const DirectionOffsets &direction : Directions) {
        // The match is exact and case-sensitive; an unknown arrow type code gets nullptr, and the
        // offset functions then return a zero offset, which puts the element on top of its parent.
        if (arrowTypeCode == QLatin1String(direction.code))
            return &direction;
    }
    return nullptr;
}

constexpr int CellPitch = 112;
constexpr int CellGap = 32;
constexpr int IconSize = 32;
constexpr int BadgeSize = 24;

// Surrounding spaces are ignored: " 7 " gives 7, while empty or non-numeric text gives -1, which
// callers treat as no picture.
int imageIndexFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

MapOffset ElementOffset(const QString &arrowTypeCode)
{
    const DirectionOffsets *direction = directionOf(arrowTypeCode);
    return direction ? direction->element : MapOffset{};
}

MapOffset ArrowOffset(const QString &arrowTypeCode)
{
    const DirectionOffsets *direction = directionOf(arrowTypeCode);
    return direction ? direction->arrow : MapOffset{};
}

int ElementWidth(int cells)
{
    // A span of several cells covers the gaps between them: 3 cells give 3 * 112 - 32 = 304, and 0
    // or 1 cell gives the single-element width of 88.
    return cells < 2 ? 88 : cells * CellPitch - CellGap;
}

int ElementHeight(int cells)
{
    return cells < 2 ? 80 : cells * CellPitch - CellGap;
}

MapItemRecordType MapCenter()
{
    // Every row with ParentSerialNo 0 is placed relative to this point.
    MapItemRecordType center;
    center.Left = 512;
    center.Top = 256;
    return center;
}

BadgeCountKind BadgeKindOf(const QString &moduleCode, bool requireAudit)
{
    // The fixed module codes are tested before `requireAudit`, so those modules get their own
    // badge kind whether or not they need auditing; any other module gets a badge only when it
    // needs auditing.
    if (moduleCode.isEmpty())
        return BadgeCountKind::None;
    if (moduleCode == QLatin1String("frmCustomer"))
        return BadgeCountKind::Birthdays;
    if (moduleCode == QLatin1String("frmCustomerContact"))
        return BadgeCountKind::OverdueContacts;
    if (moduleCode == QLatin1String("frmReportInventory"))
        return BadgeCountKind::StockOutOfLimits;
    if (moduleCode == QLatin1String("frmReportInventoryProductionDate"))
        return BadgeCountKind::NearExpiry;
    return requireAudit ? BadgeCountKind::UnauditedOrders : BadgeCountKind::None;
}

QString BadgeText(int count)
{
    // 98 shows as "98", and 99 or more shows as "99+".
    return count > 98 ? QStringLiteral("99+") : QString::number(count);
}

MapLayout LayOutMapItems(const std::vector<MapDetailRow> &rows, const MapCatalog &catalog)
{
    MapLayout layout;
    std::vector<MapItemRecordType> &items = layout.items;
    // Tag is the record's position in `items`; `index()` is read before `add`, so the number at
    // the end of each generated name equals that record's Tag.
    const auto add = [&items](MapItemRecordType item) {
        item.Tag = int(items.size());
        items.push_back(std::move(item));
    };
    const auto index = [&items] { return QString::number(items.size()); };

    // Rows are laid out in order, so a parent row must come before its children; it is found by
    // SerialNo among the records already built, and the first match wins.
    for (const MapDetailRow &row : rows) {
        MapItemRecordType parent = MapCenter();
        if (row.ParentSerialNo != 0) {
            const auto found = std::find_if(items.begin(), items.end(),
                                            [&row](const MapItemRecordType &item) { return item.SerialNo == row.ParentSerialNo; });
            if (found == items.end()) {
                layout.error = QStringLiteral("TfrmBaseMap.InitMapItem: Parent SerialNo [%1] of SerialNo [%2] is not found.")
                                   .arg(row.ParentSerialNo)
                                   .arg(row.SerialNo);
                // On a missing parent the records built so far are returned together with the
                // error, and the remaining rows are not laid out.
                return layout;
            }
            parent = *found;
        }

        const QString kind = catalog.controlTypeCodes.value(row.ControlTypeNo);
        const MapArrowType arrowType = catalog.arrowTypes.value(row.ArrowTypeNo);
        const MapModuleInfo *module = catalog.moduleByNo(row.SubModuleNo);
        const QString moduleCode = module ? module->ModuleCode : QString();
        QString caption = module ? module->ModuleName : QString();
        // When the module found by number has an empty name, the name of the first module with the
        // same code, compared without case, is used.
        if (caption.isEmpty() && !moduleCode.isEmpty()) {
            if (const MapModuleInfo *byCode = catalog.moduleByCode(moduleCode))
                caption = byCode->ModuleName;
        }

        // Example: a parent at the centre (512, 256) with arrow type "Right" and row offsets (0,
        // 8) puts the element at (624, 264).
        const MapOffset offset = ElementOffset(arrowType.ArrowTypeCode);
        const int left = parent.Left + offset.dx + row.LeftOffset;
        const int top = parent.Top + offset.dy + row.TopOffset;

        // The arrow is placed from the parent alone, so the row's LeftOffset and TopOffset never
        // move it; with the example above it sits at (592, 280).
        if (row.ArrowVisible) {
            const MapOffset arrowOffset = ArrowOffset(arrowType.ArrowTypeCode);
            MapItemRecordType arrow;
            arrow.ControlTypeCode = QStringLiteral("Image");
            arrow.Name = QStringLiteral("dynamicImage_") + index();
            arrow.Left = parent.Left + arrowOffset.dx;
            arrow.Top = parent.Top + arrowOffset.dy;
            arrow.Width = IconSize;
            arrow.Height = IconSize;
            // The row's own picture text wins; otherwise ArrowIsOpposite picks between the arrow
            // type's two pictures.
            const QString picture = !row.ArrowImageIndex.trimmed().isEmpty() ? row.ArrowImageIndex
                                    : row.ArrowIsOpposite                    ? arrowType.OppositeImageIndex
                                                                             : arrowType.ImageIndex;
            arrow.ImageIndex = imageIndexFromText(picture);
            add(arrow);
        }

        MapItemRecordType element;
        element.SerialNo = row.SerialNo;
        element.ControlTypeCode = kind;
        element.Name = QStringLiteral("dynamic_") + kind + QLatin1Char('_') + moduleCode + QLatin1Char('_') + index();
        element.ModuleCode = moduleCode;
        element.Caption = caption;
        element.ImageIndex = module ? module->ImageIndex : -1;
        element.HotKey = row.HotKey;
        element.Left = left;
        element.Top = top;
        element.Width = ElementWidth(row.Width);
        element.Height = ElementHeight(row.Height);
        add(element);

        // Image index 0 and -1 both mean no icon; the icon is drawn 24 pixels to the right of the
        // element's left edge.
        if (element.ImageIndex >= 1) {
            MapItemRecordType icon;
            icon.ControlTypeCode = QStringLiteral("Image");
            icon.Name = QStringLiteral("dynamicImage") + moduleCode + QLatin1Char('_') + index();
            icon.ModuleCode = moduleCode;
            icon.Caption = caption;
            icon.HotKey = row.HotKey;
            icon.ImageIndex = element.ImageIndex;
            icon.Left = left + 24;
            icon.Top = top;
            icon.Width = IconSize;
            icon.Height = IconSize;
            add(icon);
        }

        // The badge is two records with the same position and size, a shape and a label copied
        // from it, 60 pixels right of the element's left edge; both carry IsMessageCountControl
        // and the module code so they can be found again when the counts change.
        if (BadgeKindOf(moduleCode, module && module->RequireAudit) != BadgeCountKind::None) {
            MapItemRecordType shape;
            shape.ControlTypeCode = QStringLiteral("Shape");
            shape.Name = QStringLiteral("dynamicShape_") + moduleCode + QStringLiteral("_MessageCount_") + index();
            shape.ModuleCode = moduleCode;
            shape.Left = left + 60;
            shape.Top = top;
            shape.Width = BadgeSize;
            shape.Height = BadgeSize;
            shape.IsMessageCountControl = true;
            add(shape);
            MapItemRecordType label = shape;
            label.ControlTypeCode = QStringLiteral("Label");
            label.Name = QStringLiteral("dynamicLabel_") + moduleCode + QStringLiteral("_MessageCount_") + index();
            label.Color = QStringLiteral("16777215");
            add(label);
        }
    }
    return layout;
}

std::vector<MapDetailRow> MapDetailRowsOf(const std::vector<MapDetailRow> &allRows, int mapModuleNo)
{
    std::vector<MapDetailRow> rows;
    // Only the first run of rows with that map number is taken, so this depends on each map's rows
    // being contiguous; matching rows after a gap are ignored, and an unknown map gives an empty
    // list.
    auto it = std::find_if(allRows.begin(), allRows.end(),
                           [mapModuleNo](const MapDetailRow &row) { return row.ModuleNo == mapModuleNo; });
    for (; it != allRows.end() && it->ModuleNo == mapModuleNo; ++it)
        rows.push_back(*it);
    return rows;
}

namespace {

// Column positions of a data set by name; -1 when missing.
struct Columns {
    const core::DataSet &dataSet;
    int operator()(const char *name) const
    {
        const core::Field *field = dataSet.findField(QString::fromLatin1(name));
        return field ? field->index() : -1;
    }
};

// A missing column (-1) reads as 0 here, false in `boolAt` and empty text in `textAt`, so every
// column except the three required ones is optional.
qint64 intAt(const core::DataSet &ds, int row, int column)
{
    return column < 0 ? 0 : ds.valueAt(row, column).toInt64();
}

bool boolAt(const core::DataSet &ds, int row, int column)
{
    return column >= 0 && ds.valueAt(row, column).toBool();
}

QString textAt(const core::DataSet &ds, int row, int column)
{
    return column < 0 ? QString() : ds.valueAt(row, column).toString();
}

} // namespace

std::vector<MapDetailRow> MapDetailRowsFromDataSet(const core::DataSet &dataSet, QString *error)
{
    std::vector<MapDetailRow> rows;
    // An inactive data set gives an empty list and leaves `error` unchanged; only the lack of one
    // of the three required columns sets it.
    if (!dataSet.isActive())
        return rows;
    const Columns column{dataSet};
    const int moduleNo = column("ModuleNo");
    const int serialNo = column("SerialNo");
    const int parentSerialNo = column("ParentSerialNo");
    if (moduleNo < 0 || serialNo < 0 || parentSerialNo < 0) {
        if (error)
            *error = QStringLiteral("The map detail data lacks ModuleNo, SerialNo or ParentSerialNo.");
        return rows;
    }
    const int controlTypeNo = column("ControlTypeNo"), arrowTypeNo = column("ArrowTypeNo");
    const int subModuleNo = column("SubModuleNo"), leftOffset = column("LeftOffset"), topOffset = column("TopOffset");
    const int width = column("Width"), height = column("Height"), arrowVisible = column("ArrowVisible");
    const int arrowIsOpposite = column("ArrowIsOpposite"), arrowImageIndex = column("ArrowImageIndex");
    const int hotKey = column("HotKey");
    for (int r = 0; r < dataSet.recordCount(); ++r) {
        MapDetailRow row;
        // 64-bit values are narrowed to int.
        row.ModuleNo = int(intAt(dataSet, r, moduleNo));
        row.SerialNo = int(intAt(dataSet, r, serialNo));
        row.ParentSerialNo = int(intAt(dataSet, r, parentSerialNo));
        row.ControlTypeNo = int(intAt(dataSet, r, controlTypeNo));
        row.ArrowTypeNo = int(intAt(dataSet, r, arrowTypeNo));
        row.SubModuleNo = int(intAt(dataSet, r, subModuleNo));
        row.LeftOffset = int(intAt(dataSet, r, leftOffset));
        row.TopOffset = int(intAt(dataSet, r, topOffset));
        row.Width = int(intAt(dataSet, r, width));
        row.Height = int(intAt(dataSet, r, height));
        row.ArrowVisible = boolAt(dataSet, r, arrowVisible);
        row.ArrowIsOpposite = boolAt(dataSet, r, arrowIsOpposite);
        row.ArrowImageIndex = textAt(dataSet, r, arrowImageIndex);
        row.HotKey = textAt(dataSet, r, hotKey);
        rows.push_back(row);
    }
    return rows;
}

void FillMapCatalogLookups(const core::DataSet &controlTypes, const core::DataSet &arrowTypes, MapCatalog &catalog)
{
    if (controlTypes.isActive()) {
        const Columns column{controlTypes};
        const int no = column("ControlTypeNo"), code = column("ControlTypeCode");
        // When either key column is missing, the test in the loop condition skips every row and
        // the lookup stays as it was.
        for (int r = 0; no >= 0 && code >= 0 && r < controlTypes.recordCount(); ++r)
            catalog.controlTypeCodes.insert(int(intAt(controlTypes, r, no)), textAt(controlTypes, r, code));
    }
    if (arrowTypes.isActive()) {
        const Columns column{arrowTypes};
        const int no = column("ArrowTypeNo"), code = column("ArrowTypeCode");
        // The two picture columns are optional; when one is missing its text is empty and later
        // resolves to image index -1.
        const int image = column("ImageIndex"), opposite = column("OppositeImageIndex");
        for (int r = 0; no >= 0 && code >= 0 && r < arrowTypes.recordCount(); ++r)
            catalog.arrowTypes.insert(int(intAt(arrowTypes, r, no)),
                                      {textAt(arrowTypes, r, code), textAt(arrowTypes, r, image), textAt(arrowTypes, r, opposite)});
    }
}

// ---- badges

BadgeCountProvider MakeBadgeCountProvider(BadgeCountSources sources)
{
    // The time is taken again on each call, so a provider that is kept keeps seeing the current
    // date; the module code is ignored, and the module number is used only for unaudited orders.
    return [sources = std::move(sources)](BadgeCountKind kind, const QString &, int moduleNo) -> int {
        const QDateTime now = sources.now ? sources.now() : QDateTime::currentDateTime();
        switch (kind) {
        case BadgeCountKind::Birthdays: {
            core::DataSet *customers = sources.customers ? sources.customers() : nullptr;
            // Without a source, or when the source has no data set, the count is 0 rather than an
            // error.
            return customers ? CountBirthdays(*customers, now.date()) : 0;
        }
        case BadgeCountKind::OverdueContacts: {
            core::DataSet *contacts = sources.contacts ? sources.contacts() : nullptr;
            return contacts ? CountOverdueContacts(*contacts, now) : 0;
        }
        case BadgeCountKind::StockOutOfLimits:
            return sources.stockOutOfLimits ? sources.stockOutOfLimits() : 0;
        case BadgeCountKind::NearExpiry:
            return sources.nearExpiry ? sources.nearExpiry() : 0;
        case BadgeCountKind::UnauditedOrders:
            return sources.unauditedOrders ? sources.unauditedOrders(moduleNo) : 0;
        case BadgeCountKind::None:
            break;
        }
        return 0;
    };
}

// ---- the form around the elements

int CenterMapShift(int smallest, int largest, int extent)
{
    // Moves the midpoint of [smallest, largest] to half of `extent`, then 32 further back:
    // smallest 100, largest 900 and extent 600 give -(400 / 2) - 32 = -232; the division truncates
    // toward zero.
    return -((smallest + largest - extent) / 2) - 32;
}

int ClampedCenterMapShift(int smallest, int largest, int extent, int lowestStart)
{
    // The shift never puts `smallest` below `lowestStart`: with lowestStart 0 and smallest 100, a
    // shift of -232 becomes -100.
    return std::max(CenterMapShift(smallest, largest, extent), lowestStart - smallest);
}

std::vector<MapFixedButton> MapFixedButtons(const QString &mapModuleCode, int panelWidth, const MapCatalog &catalog,
                                            const std::function<QString(const QString &)> &translate,
                                            const std::function<int(const QString &caption)> &captionWidth)
{
    constexpr int Gap = 8;
    std::vector<MapFixedButton> buttons;
    // Buttons are placed from right to left starting at the panel width, 8 pixels apart, so Exit
    // is the rightmost and each later button goes to the left of the one before it.
    int right = panelWidth;
    // A caption longer than the button widens it rather than being cut off; `widest` is the longest text
    // the button will show (the refresh countdown grows its caption).
    const auto place = [&](MapFixedButton button, const QString &widest = {}) {
        if (captionWidth)
            button.width = qMax(button.width, captionWidth(widest.isEmpty() ? button.caption : widest));
        button.left = right - Gap - button.width;
        right = button.left;
        buttons.push_back(std::move(button));
    };
    place({QStringLiteral("btnExit"), translate(QStringLiteral("退出")) + QStringLiteral(" (Esc)"), 48, {}, false});
    const QString refresh = translate(QStringLiteral("刷新"));
    // The refresh button is sized for its caption with the full countdown, so the ticking caption
    // fits without changing the width.
    place({QStringLiteral("btnRefresh"), refresh, 28, {}, true}, RefreshCaption(refresh, MapRefreshSeconds));
    // The two helper buttons are left off the system navigation map; a helper whose module is not
    // in the catalog shows its code as the caption.
    if (mapModuleCode != SystemNavigationMapCode) {
        const struct {
            const char *code;
            const char *key;
        } helpers[] = {{"frmAboutUs", " (Ctrl+H)"}, {"frmUserSuggestion", " (Ctrl+S)"}};
        for (const auto &helper : helpers) {
            const QString code = QString::fromLatin1(helper.code);
            const MapModuleInfo *module = catalog.moduleByCode(code);
            place({QStringLiteral("btn_") + code, (module ? module->ModuleName : code) + QString::fromLatin1(helper.key),
                   module ? module->ImageIndex : -1, code, false});
        }
    }
    return buttons;
}

QString RefreshCaption(const QString &currentCaption, int seconds)
{
    // Everything from the first " (" on is dropped before the new count is added, so repeated
    // calls replace the count instead of piling up: "Refresh (600 s)" with 599 gives "Refresh (599
    // s)".
    const qsizetype cut = currentCaption.indexOf(QStringLiteral(" ("));
    const QString text = cut < 0 ? currentCaption : currentCaption.left(cut);
    return text + QStringLiteral(" (") + QString::number(seconds) + QStringLiteral(" s)");
}

bool MapRefreshCountdown::tick(bool inDevelopment)
{
    // Reports true once every MapRefreshSeconds calls, when the count reaches 0; the count
    // restarts in development too, but no refresh is reported there.
    --m_seconds;
    if (m_seconds > 0)
        return false;
    m_seconds = MapRefreshSeconds;
    return !inDevelopment;
}

MapClickAction MapClickActionOf(const QString &moduleCode)
{
    if (moduleCode.isEmpty())
        return MapClickAction::None;
    // The exact login code is tested before the prefix rule; both tests are case-sensitive, and
    // every other non-empty code opens a tab.
    if (moduleCode == QLatin1String("frmEmployeeLogin"))
        return MapClickAction::Relogin;
    if (moduleCode.startsWith(QLatin1String("frmMap")))
        return MapClickAction::OpenMap;
    return MapClickAction::OpenTab;
}

int MapOfSubModule(const std::vector<MapDetailRow> &allRows, int subModuleNo)
{
    // The first row in data order wins, so a module shown on several maps is reported on the first
    // of them; 0 means no map shows it.
    for (const MapDetailRow &row : allRows) {
        if (row.SubModuleNo == subModuleNo)
            return row.ModuleNo;
    }
    return 0;
}

} // namespace reports
