#pragma once
// The help keyword and help context that tie run-time controls to a field, a module or a tab.
#include <QString>

class QObject;

namespace forms {

void SetHelpKeyword(QObject *object, const QString &keyword);
QString HelpKeyword(const QObject *object);
void SetHelpContext(QObject *object, int context);
int HelpContext(const QObject *object);

} // namespace forms
