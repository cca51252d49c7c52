#pragma once
// The interface hint table (numbered error texts the server returns, looked up by number or by code) and
// the network error text shown with every failed server call.
#include <QString>

#include <functional>
#include <optional>

namespace core {
class DataSet;
}

namespace server {

// Where the hint rows come from: the "InterfaceHint" system data set and the columns that the module
// "frmInterfaceHint" names as its key (number), code and name (text).
struct InterfaceHintSource {
    const core::DataSet *rows = nullptr;
    QString numberField;
    QString codeField;
    QString textField;
    int moduleNo = 0;
    QString moduleName;   // untranslated; shown in the text for an unknown number
};

// Rebuilds the table from the source and looks up NetworkConnectionErrorCode. Error text (empty = ok);
// on error the table is left empty.
QString LoadInterfaceHints(const InterfaceHintSource &source);
// Empties the table (end of process, tests).
void UnloadInterfaceHints();

// Empty code: 0; a code in the table: its number; any other code: -1 (nothing shown).
int HintNumber(const QString &code);
// 0: empty; a number in the table: its translated text; any other number: the "unknown error" text,
// which is also shown at once in the system message box.
QString HintText(int number);
QString HintTextOfCode(const QString &code);
// The hint number of "NetworkConnectionError" (-1 when the table lacks it); what hint-returning
// wrappers answer when the call itself failed.
int NetworkConnectionErrorCode();

// What DescribeUsage needs to know about the module that uses a record.
struct UsageModule {
    QString moduleCode;
    QString moduleName;                // untranslated
    bool isBaseData = false;           // ModuleTypeCode "BaseData"
    bool primaryKeyIsMulti = false;
    QString primaryCodeField;
};
struct UsageResolver {
    std::function<std::optional<UsageModule>(int moduleNo)> findModule;
    // The value of a field of a base-data record by key, synchronising the cache first.
    std::function<QString(const QString &moduleCode, const QString &key, const QString &fieldName)> baseDataFieldValue;
};
// Installed by the client once module metadata and base-data caches exist; returns the previous one.
UsageResolver setUsageResolver(UsageResolver resolver);

// HintText(number), followed, when the record is named, by a blank line and "module name: 【key】"; a
// base-data record is named by its code instead of its key.
QString DescribeUsage(int number, int useModuleNo, const QString &keyFieldValue);

// The three sentences telling the user that the server cannot be reached, each translated; stored as
// NetworkErrorText and returned. Built again after the interface language changes.
QString BuildNetworkErrorText();
// The last built text (built on first use).
QString NetworkErrorText();

} // namespace server
