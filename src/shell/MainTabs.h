#pragma once
// Rules of the main window's tab strip: which tabs may close and which "关闭其它标签" closes.
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

namespace shell {

inline const QString SystemNavigationTab = QStringLiteral("frmMapSystemNavigation");
inline const QString DeveloperTestTab = QStringLiteral("frmTest");

// The tab page of a window is named "tab_" + its form name.
QString TabPageName(const QString &formName);
// The system navigation map's tab can never be closed.
bool CanCloseTab(const QString &helpKeyword);
// Indexes of the tabs "关闭其它标签" closes, last first: all but the system map, "frmTest" and the active one.
QList<int> TabsToCloseForOthers(const QStringList &tabKeywords, const QString &activeKeyword);
// A key the main window hands on to the window of the current tab when the focus is outside it (on the
// tab strip, the menu): function keys and Ctrl combinations. Plain typing stays with the main menu and
// Esc never closes a tab the user is not in.
bool IsKeyForTabWindow(int key, Qt::KeyboardModifiers modifiers);

} // namespace shell
