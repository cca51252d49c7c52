/*
 * Small rules that TfrmMain applies to its tab strip: the tab page name, which tabs may close,
 * which tabs "close others" removes, and which keys pass to the current tab's window.
 */
#include "MainTabs.h"

namespace shell {

QString TabPageName(const QString &formName)
{
    return QStringLiteral("tab_") + formName;
}

bool CanCloseTab(const QString &helpKeyword)
{
    return helpKeyword != SystemNavigationTab;
}

QList<int> TabsToCloseForOthers(const QStringList &tabKeywords, const QString &activeKeyword)
{
    QList<int> closing;
    // Walks from the end, so the caller can close tabs by these indexes one after another without
    // shifting the ones still to close.
    for (int i = int(tabKeywords.size()) - 1; i >= 0; --i) {
        const QString &keyword = tabKeywords[i];
        if (keyword != SystemNavigationTab && keyword != DeveloperTestTab && keyword != activeKeyword)
            closing << i;
    }
    return closing;
}

bool IsKeyForTabWindow(int key, Qt::KeyboardModifiers modifiers)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return true;
    const bool modifierOnly = key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
    return modifiers.testFlag(Qt::ControlModifier) && !modifierOnly && key != Qt::Key_Escape;
}

} // namespace shell
