/*
 * Maps numeric image indexes to icons of a desktop icon theme and puts them on buttons. Indexes
 * below FirstSinglePicture come in groups of GroupSize, all drawn from one theme icon named in
 * ImageGroups: the group's first index is the normal picture, and the fixed offsets ImageHotOffset
 * and ImageDisabledOffset give its hot and disabled variants. Each index from FirstSinglePicture
 * on names its own theme icon in SinglePictures, possibly turned. ImageListPixmap draws one size
 * of one index, and ImageListIcon assembles the normal, active and disabled states at four sizes.
 * SetButtonImage records the index on the button so that AttachImageList can rebuild its icon
 * later.
 */
#include "ImageList.h"

#include <QAbstractButton>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>
#include <QTransform>
#include <QVariant>
#include <QWidget>

namespace forms {

namespace {

// Each group spans four consecutive indexes, and all four map to one theme icon.
constexpr int GroupSize = 4;

// One row per picture group: the first index of the group and the theme icon it shows.
struct ImageGroup {
    int index;
    const char *iconName;
};

// Every group starts at a multiple of GroupSize. A lookup rounds the index down to that start and
// searches this table for it.
constexpr ImageGroup ImageGroups[] = {
    {0, "document-new"},           {4, "document-open"},           {8, "document-save"},
    {12, "edit-delete"},           {16, "emblem-default"},         {20, "edit-find"},
    {24, "document-print"},        {28, "view-refresh"},           {32, "go-previous"},
    {36, "go-next"},               {40, "go-first"},               {44, "go-last"},
    {48, "process-stop"},          {52, "edit-copy"},              {56, "edit-paste"},
    {60, "edit-undo"},             {64, "edit-redo"},              {68, "list-add"},
    {72, "list-remove"},           {76, "document-properties"},    {80, "x-office-spreadsheet"},
    {84, "x-office-document"},     {88, "x-office-calendar"},      {92, "x-office-address-book"},
    {96, "system-users"},          {100, "contact-new"},           {104, "user-info"},
    {108, "emblem-important"},     {112, "mail-send"},             {116, "mail-read"},
    {120, "package-x-generic"},    {124, "emblem-package"},        {128, "folder"},
    {132, "folder-open"},          {136, "network-server"},        {140, "computer"},
    {144, "printer"},              {148, "accessories-calculator"},{152, "accessories-text-editor"},
    {156, "preferences-system"},   {160, "preferences-desktop"},   {164, "system-run"},
    {168, "dialog-password"},      {172, "security-high"},         {176, "appointment-new"},
    {180, "task-due"},             {184, "help-about"},            {188, "help-browser"},
    {192, "go-home"},              {196, "mark-location"},         {200, "go-up"},
    {204, "go-down"},              {208, "view-sort-ascending"},   {212, "view-sort-descending"},
    {216, "zoom-in"},              {220, "zoom-out"},              {224, "emblem-favorite"},
    {228, "starred"},              {232, "trophy-gold"},           {236, "applications-office"},
    {240, "applications-engineering"}, {244, "applications-system"}, {248, "emblem-mail"},
    {252, "emblem-web"},           {256, "web-browser"},           {260, "system-log-out"},
    {264, "application-exit"},     {268, "document-send"},         {272, "insert-image"},
    {276, "edit-clear"},           {280, "x-office-presentation"}, {284, "user-home"},
    {288, "user-bookmarks"},       {292, "system-software-update"},{296, "emblem-synchronizing"},
    // Business concepts of the module catalogue.
    {300, "avatar-default"},       {304, "network-workgroup"},     {308, "preferences-desktop-personal"},
    {312, "changes-prevent"},      {316, "accessories-dictionary"},{320, "preferences-desktop-locale"},
    {324, "system-file-manager"},  {328, "applications-graphics"}, {332, "view-fullscreen"},
    {336, "format-justify-fill"},  {340, "insert-link"},           {344, "system-software-install"},
    {348, "x-package-repository"}, {352, "user-trash"},            {356, "emblem-system"},
    {360, "emblem-downloads"},     {364, "document-revert"},       {368, "text-x-generic"},
    {372, "input-dialpad"},        {376, "mail-send-receive"},     {380, "dialog-information"},
    {384, "x-office-drawing"},
};

// Pictures of their own from FirstSinglePicture on: the navigation maps, then the map arrows (one
// arrow picture turned clockwise into each of the eight directions).
struct SinglePicture {
    int index;
    const char *iconName;
    // Applied by rotated(), which keeps the picture at its original size.
    int rotation;   // degrees, clockwise
};

constexpr SinglePicture SinglePictures[] = {
    {400, "go-home", 0},                  // system navigation
    {401, "x-office-address-book", 0},    // base data
    {402, "emblem-package", 0},           // goods
    {403, "applications-engineering", 0}, // manufacturing
    {404, "document-send", 0},            // purchasing
    {405, "mail-send", 0},                // sales
    {406, "input-dialpad", 0},            // retail (the till)
    {407, "system-file-manager", 0},      // inventory
    {408, "accessories-calculator", 0},   // finance
    {409, "preferences-system", 0},       // administration
    {500, "go-next", 180},                // arrow left
    {501, "go-next", 225},                // left up
    {502, "go-next", 135},                // left down
    {503, "go-next", 270},                // up
    {504, "go-next", 0},                  // right
    {505, "go-next", 315},                // right up
    {506, "go-next", 45},                 // right down
    {507, "go-next", 90},                 // down
    {520, "insert-text", 0},              // map element kinds: label
    {521, "input-mouse", 0},              // button
    {522, "image-x-generic", 0},          // image
    {523, "x-office-drawing", 0},         // shape
};

// A linear search that returns nullptr for an unlisted index, such as 410.
const SinglePicture *singlePicture(int index)
{
    for (const SinglePicture &picture : SinglePictures) {
        if (picture.index == index)
            return &picture;
    }
    return nullptr;
}

QPixmap rotated(const QPixmap &pixmap, int degrees)
{
    // A null pixmap or a zero turn is returned unchanged.
    if (pixmap.isNull() || degrees == 0)
        return pixmap;
    // Turned about its centre and cut back to its own size (a diagonal turn grows the bounding box).
    const QPixmap turned = pixmap.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    // The crop is centred. A 16-pixel arrow turned 45 degrees comes back about 23 pixels square,
    // and copying 16 by 16 from an offset of about 3 keeps its middle.
    return turned.copy((turned.width() - pixmap.width()) / 2, (turned.height() - pixmap.height()) / 2, pixmap.width(),
                       pixmap.height());
}

bool isSinglePicture(int index)
{
    // Every index from FirstSinglePicture on counts as single, including unlisted ones, which then
    // get no icon name.
    return index >= FirstSinglePicture;
}

void ensureTheme()
{
    // The static local runs the lambda only once, on the first theme lookup, before any icon is
    // resolved.
    static const bool done = [] {
        // Platforms without a desktop theme (offscreen, minimal) know no icon folders of their own.
        QStringList paths = QIcon::themeSearchPaths();
        // Each system data folder named "icons" is appended to the search paths, skipping
        // duplicates, before the theme name is set.
        const QStringList dataFolders =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &folder : dataFolders) {
            if (!paths.contains(folder))
                paths << folder;
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(ImageThemeName());
        return true;
    }();
    (void)done;
}

QPixmap hotPixmap(const QPixmap &normal)
{
    if (normal.isNull())
        return normal;
    QPixmap hot = normal;
    QPainter painter(&hot);
    // SourceAtop paints only where the pixmap already has colour, so transparent areas stay
    // transparent while the picture is lightened with translucent white.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(hot.rect(), QColor(255, 255, 255, 70));
    return hot;
}

} // namespace

QString ImageThemeName()
{
    return QStringLiteral("Adwaita");
}

QString ImageThemeIconName(int index)
{
    if (isSinglePicture(index)) {
        const SinglePicture *picture = singlePicture(index);
        return picture ? QString::fromLatin1(picture->iconName) : QString();
    }
    // Negative indexes, and positions within a group beyond ImageDisabledOffset, have no picture.
    if (index < 0 || index % GroupSize > ImageDisabledOffset)
        return {};
    // For example, index 10 rounds down to 8, which finds the "document-save" group.
    const int groupStart = index - index % GroupSize;
    for (const ImageGroup &group : ImageGroups) {
        if (group.index == groupStart)
            return QString::fromLatin1(group.iconName);
    }
    return {};
}

QIcon ThemeIcon(const QString &iconName)
{
    ensureTheme();
    return QIcon::fromTheme(iconName);
}

QPixmap ImageListPixmap(int index, int size)
{
    const QString name = ImageThemeIconName(index);
    // An unknown index, or a theme without that icon, gives a null pixmap.
    if (name.isEmpty())
        return {};
    const QIcon icon = ThemeIcon(name);
    if (icon.isNull())
        return {};
    if (isSinglePicture(index))
        return rotated(icon.pixmap(size, size), singlePicture(index)->rotation);
    // The position within the group picks the variant: the hot position lightens the normal
    // picture, the disabled position asks the icon for its disabled mode, and any other gives the
    // plain picture.
    switch (index % GroupSize) {
    case ImageHotOffset:
        return hotPixmap(icon.pixmap(size, size));
    case ImageDisabledOffset:
        return icon.pixmap(QSize(size, size), QIcon::Disabled);
    default:
        return icon.pixmap(size, size);
    }
}

QIcon ImageListIcon(int imageIndex)
{
    QIcon icon;
    // A negative index gives an empty icon without any lookup.
    if (imageIndex < 0)
        return icon;
    for (int size : {16, 24, 32, 48}) {
        const QPixmap normal = ImageListPixmap(imageIndex, size);
        // If any size fails to load, the whole icon is returned empty rather than partly filled.
        if (normal.isNull())
            return QIcon();
        icon.addPixmap(normal, QIcon::Normal);
        // A picture that is itself the hot or disabled one of its group has no further variants.
        const bool isGroupStart = !isSinglePicture(imageIndex) && imageIndex % GroupSize == 0;
        // For example, index 8 adds its hot and disabled siblings, 8 + ImageHotOffset and 8 +
        // ImageDisabledOffset. Index 9 and single pictures reuse the normal picture for all three
        // states.
        icon.addPixmap(isGroupStart ? ImageListPixmap(imageIndex + ImageHotOffset, size) : normal, QIcon::Active);
        icon.addPixmap(isGroupStart ? ImageListPixmap(imageIndex + ImageDisabledOffset, size) : normal, QIcon::Disabled);
    }
    return icon;
}

void SetButtonImage(QAbstractButton *button, int imageIndex)
{
    // This property is what AttachImageList reads back.
    button->setProperty("imageIndex", imageIndex);
    button->setIcon(ImageListIcon(imageIndex));
}

void AttachImageList(QWidget *form)
{
    const auto buttons = form->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        const QVariant index = button->property("imageIndex");
        // Only buttons tagged by SetButtonImage with an index of 0 or more get a new icon; other
        // buttons keep theirs.
        if (index.isValid() && index.toInt() >= 0)
            button->setIcon(ImageListIcon(index.toInt()));
    }
}

} // namespace forms
