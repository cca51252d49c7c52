/*
 * Stores a help keyword and a help context on any object as dynamic Qt properties, so any run-time
 * control can carry them; the getters return an empty keyword or context 0 for a null object or an
 * unset property.
 */
#include "FormProperties.h"

#include <QObject>
#include <QVariant>

namespace forms {

namespace {
const char *const HelpKeywordProperty = "helpKeyword";
const char *const HelpContextProperty = "helpContext";
} // namespace

void SetHelpKeyword(QObject *object, const QString &keyword)
{
    object->setProperty(HelpKeywordProperty, keyword);
}

QString HelpKeyword(const QObject *object)
{
    return object ? object->property(HelpKeywordProperty).toString() : QString();
}

void SetHelpContext(QObject *object, int context)
{
    object->setProperty(HelpContextProperty, context);
}

int HelpContext(const QObject *object)
{
    return object ? object->property(HelpContextProperty).toInt() : 0;
}

} // namespace forms
