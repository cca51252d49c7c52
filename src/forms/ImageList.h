#pragma once
// The shared image list: buttons, menus, tabs and map elements name their pictures by index.
// Pictures come in groups: index n is the normal picture, n + 1 the hot one, n + 2 the disabled one.
// Groups start at multiples of 4; the table in ImageList.cpp ties each group to an icon of the
// installed free icon theme. From FirstSinglePicture on, every index is a picture of its own without
// hot or disabled variants: the pictures of modules such as the navigation maps.
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QWidget;

namespace forms {

inline constexpr int ImageHotOffset = 1;
inline constexpr int ImageDisabledOffset = 2;
inline constexpr int ImageNone = -1;
inline constexpr int FirstSinglePicture = 400;

// Well-known indexes of the framework itself.
inline constexpr int ImageOK = 16;
inline constexpr int ImageRefresh = 28;
inline constexpr int ImageFind = 20;
inline constexpr int ImageCalendar = 88;
inline constexpr int ImageCancel = 48;
inline constexpr int ImageMapForm = 196;

// The icon theme the pictures are taken from.
QString ImageThemeName();
// The theme icon name of the group that holds `index`; empty when the index names no picture.
QString ImageThemeIconName(int index);
// The picture at `index` (normal, hot or disabled according to its place in its group); null when none.
QPixmap ImageListPixmap(int index, int size = 32);
// An icon for a control whose image index is n: normal n, active (hot) n + 1, disabled n + 2.
QIcon ImageListIcon(int imageIndex);
// An icon of the theme by its name (the kind pictures of dialogs); null when the theme lacks it.
QIcon ThemeIcon(const QString &iconName);

// Stores the image index on the button ("imageIndex" property) and shows its picture; -1 clears it.
void SetButtonImage(QAbstractButton *button, int imageIndex);
// Gives every button under `form` whose image index is 0 or more its picture.
void AttachImageList(QWidget *form);

} // namespace forms
