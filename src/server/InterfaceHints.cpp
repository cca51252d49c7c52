/*
 * Keeps one process-wide hint table, built from a loaded data set, and answers hint numbers and
 * texts from it; until LoadInterfaceHints succeeds, codes give -1. Texts are stored untranslated
 * and translated through TranslateText at each lookup. DescribeUsage reaches module metadata and
 * base-data values only through the installed UsageResolver. The network error text is cached
 * until BuildNetworkErrorText runs again.
 */
#include "InterfaceHints.h"

#include "MessageSink.h"

#include "core/DataSet.h"

#include <QHash>

namespace server {
namespace {

const QString NetworkConnectionErrorHintCode = QStringLiteral("NetworkConnectionError");

// Replaced as a whole on every load or unload; networkConnectionErrorCode starts at -1, so
// hint-returning wrappers answer -1 until a table with a NetworkConnectionError row is loaded.
struct HintTable {
    QHash<QString, int> numberOfCode;
    QHash<int, QString> textOfNumber;   // untranslated
    int moduleNo = 0;
    QString moduleName;
    int networkConnectionErrorCode = -1;
};

HintTable &hints()
{
    static HintTable table;
    return table;
}

UsageResolver &usageResolver()
{
    static UsageResolver resolver;
    return resolver;
}

QString &networkErrorText()
{
    static QString text;
    return text;
}

// Only the first missing column is written into *error, so with several missing fields the load
// reports the first one, checked in the order number, code, text.
int columnOf(const core::DataSet &rows, const QString &name, QString *error)
{
    const core::Field *field = rows.findField(name);
    if (!field && error->isEmpty())
        *error = QStringLiteral("The hint data set has no field \"%1\".").arg(name);
    return field ? field->index() : -1;
}

} // namespace

QString LoadInterfaceHints(const InterfaceHintSource &source)
{
    HintTable table;
    table.moduleNo = source.moduleNo;
    table.moduleName = source.moduleName;
    // The empty table carrying the module's name is installed before any check, so a failed load
    // leaves every lookup empty while an unknown number can still name the module.
    hints() = table;
    if (!source.rows || !source.rows->isActive())
        return QStringLiteral("The hint data set is not loaded.");

    const core::DataSet &rows = *source.rows;
    QString error;
    const int numberColumn = columnOf(rows, source.numberField, &error);
    const int codeColumn = columnOf(rows, source.codeField, &error);
    const int textColumn = columnOf(rows, source.textField, &error);
    if (!error.isEmpty())
        return error;

    for (int row = 0; row < rows.recordCount(); ++row) {
        const int number = int(rows.valueAt(row, numberColumn).toInt64());
        // A repeated code takes its last number; a repeated number keeps its first text.
        table.numberOfCode.insert(rows.valueAt(row, codeColumn).toString(), number);
        if (!table.textOfNumber.contains(number))
            table.textOfNumber.insert(number, rows.valueAt(row, textColumn).toString());
    }
    table.networkConnectionErrorCode = table.numberOfCode.value(NetworkConnectionErrorHintCode, -1);
    hints() = std::move(table);
    return {};
}

void UnloadInterfaceHints()
{
    hints() = HintTable();
}

int HintNumber(const QString &code)
{
    if (code.isEmpty())
        return 0;
    return hints().numberOfCode.value(code, -1);
}

QString HintText(int number)
{
    // 0 means no hint and gives empty text, but -1 from an unknown code is not 0 and falls through
    // to the unknown-error path below.
    if (number == 0)
        return {};
    const auto found = hints().textOfNumber.constFind(number);
    if (found != hints().textOfNumber.cend())
        return TranslateText(*found);
    // With module name M and no row for 42, for example, the result is 【M】 followed by the
    // translated unknown-error sentence, shown at once and also returned.
    const QString unknown = QStringLiteral("【") + TranslateText(hints().moduleName) + QStringLiteral("】")
                            + TranslateText(QStringLiteral("未知错误。"));
    ShowSystemMessageBox(unknown);
    return unknown;
}

QString HintTextOfCode(const QString &code)
{
    return HintText(HintNumber(code));
}

int NetworkConnectionErrorCode()
{
    return hints().networkConnectionErrorCode;
}

UsageResolver setUsageResolver(UsageResolver resolver)
{
    return std::exchange(usageResolver(), std::move(resolver));
}

QString DescribeUsage(int number, int useModuleNo, const QString &keyFieldValue)
{
    QString text = HintText(number);
    if (useModuleNo <= 0 || keyFieldValue.isEmpty())
        return text;

    const UsageResolver &resolver = usageResolver();
    const std::optional<UsageModule> module = resolver.findModule ? resolver.findModule(useModuleNo) : std::nullopt;
    // A module this client does not know is still named, by its number.
    QString moduleName = QString::number(useModuleNo);
    QString shownKey = keyFieldValue;
    if (module) {
        moduleName = TranslateText(module->moduleName);
        if (module->isBaseData) {
            // A multi-field key is blanked, leaving empty brackets; a single key of a base-data
            // module is replaced by its code field value when a field lookup is installed.
            if (module->primaryKeyIsMulti)
                shownKey.clear();
            else if (resolver.baseDataFieldValue)
                shownKey = resolver.baseDataFieldValue(module->moduleCode, keyFieldValue, module->primaryCodeField);
        }
    }
    return text + QStringLiteral("\r\n\r\n") + moduleName + QStringLiteral(": 【") + shownKey + QStringLiteral("】");
}

QString BuildNetworkErrorText()
{
    static const char *const sentences[] = {
        "无法连接到服务器。",
        "如果您的设备无法连接网络，请向网络管理员寻求帮助。",
        "如果您的设备可以正常连接网络，则可能是服务器出现了异常，请与软件提供商联系。",
    };
    QStringList lines;
    for (const char *sentence : sentences)
        lines << TranslateText(QString::fromUtf8(sentence));
    networkErrorText() = lines.join(QStringLiteral("\r\n"));
    return networkErrorText();
}

QString NetworkErrorText()
{
    if (networkErrorText().isEmpty())
        return BuildNetworkErrorText();
    return networkErrorText();
}

} // namespace server
