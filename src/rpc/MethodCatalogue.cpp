/*
 * Builds the method catalogue from a table of signature strings. Each row's parameter text is
 * split on ';', an optional "var " prefix marks a var parameter, and the type after ':' is mapped
 * to a WireKind by kindOfType. methodCatalogue builds the vector once, on its first call, into a
 * function-local static. findMethod indexes it by name in a second static hash of pointers into
 * that vector, which stay valid because the vector is const and never resized. Command texts are
 * formed and taken apart with the shared CommandPrefix.
 */
#include "MethodCatalogue.h"

#include "Frame.h"

#include <QHash>
#include <stdexcept>

namespace rpc {

namespace {

// Signatures as the server class declares them: "name: Type; var name: Type".
// "packet" is a compressed data packet carried in a variant.
struct Row {
    const char *name;
    const char *params;
    const char *result;   // "" = no result
    // Defaults to false, so ordinary rows give only three fields; the last two rows set it.
    bool extension = false;
};

// Row order becomes catalogue order. Every type written here must be a key of kindOfType, or the
// first call of methodCatalogue throws std::logic_error.
const Row rows[] = {
    {"DSServerModuleCreate", "Sender: TJSONObject", ""},
    {"ServerGetServerDateTime", "", "TDateTime"},
    {"GetVersionNo", "", "Integer"},
    {"GetApplicationExeDownloadLink", "", "string"},
    {"InterfaceGetModuleTableData", "intCode: Int64; intModuleNo: Integer; strWhere: string", "packet"},
    {"ServerCheckDatabase", "strDatabaseName: string; strPassword: string; var intUserDatabaseCode: Int64", "string"},
    {"InterfaceGetModuleSqlData", "intCode: Int64; intModuleNo: Integer; intTableNo: Integer; strWhere: string; strGroupByField: string", "packet"},
    {"InterfaceGetModuleSqlFieldData", "intCode: Int64; intModuleNo: Integer; intTableNo: Integer; strWhere: string; strGroupByField: string; strFieldList: string", "packet"},
    {"InterfaceSyncModuleTable", "intCode: Int64; intModuleNo: Integer; strEditDate: string; var intSyncedTableIndex: Integer", "packet"},
    {"InterfaceSyncModuleRefTableList", "intCode: Int64; intModuleNo: Integer; intTableNo: Integer; strEditDateList: string; var intSyncedTableIndex: Integer", "packet"},
    {"ServerApplyUpdates", "intCode: Int64; intModuleNo: Integer; intTableNo: Integer; OleDelta: packet", "Integer"},
    {"ApplyUpdatesAndBackupDeleted", "intCode: Int64; intModuleNo: Integer; OleDelta: packet", "Integer"},
    {"ServerGetNewOrderNo", "intCode: Int64; intModuleNo: Integer", "Int64"},
    {"ServerDeleteOrder", "intCode: Int64; intModuleNo: Integer; intOperatorNo: Integer; strOrderNo: string; var intUseModuleNo: Integer; var strKeyFieldValue: string", "Integer"},
    {"ExecProcedureAfterSave", "intCode: Int64; intModuleNo: Integer; intOrderNo: Int64", "Integer"},
    {"ServerAuditOrder", "intCode: Int64; intModuleNo: Integer; intAuditorNo: Integer; strOrderNo: string; IsAudit: Boolean; var intUseModuleNo: Integer; var strKeyFieldValue: string", "Integer"},
    {"ServerGetSystemParameter", "intCode: Int64; strSystemParameterCode: string", "string"},
    {"InterfaceGetEmployeeModuleRight", "intCode: Int64; intEmployeeNo: Integer", "packet"},
    {"ServerInsertEmployeeModuleRight", "intCode: Int64; intEmployeeNo: Integer", "Integer"},
    {"ServerInsertEmployeeModuleOperationRight", "intCode: Int64; intEmployeeNo: Integer", "Integer"},
    {"InterfaceGetSuggestionQuantity", "intCode: Int64; strWhere: string; intLastSaleDays: Integer; intTransportationDays: Integer", "packet"},
    {"UpdateProfitLossQuantity", "intCode: Int64; intModuleNo: Integer; strOrderNo: string; IsAll: Boolean", "Integer"},
    {"ServerDeleteTableRecord", "intCode: Int64; strTableName: string; strKeyFieldName: string; strKeyFieldValue: string", "Integer"},
    {"ServerBackupTableRecord", "intCode: Int64; strTableName: string; strKeyFieldName: string; strWhere: string", "Integer"},
    {"ServerSaveOperationLog", "intCode: Int64; intModuleNo: Integer; intEmployeeNo: Integer; strOperationContent: string", "Integer"},
    {"SaveBaseData", "intCode: Int64; intModuleNo: Integer; DataSetData: packet; var KeyFieldValue: string; var strAnotherKeyFieldValue: string; intEmployeeNo: Integer", "Integer"},
    {"DeleteBaseData", "intCode: Int64; intModuleNo: Integer; strKeyFieldValue: string; intEmployeeNo: Integer", "Integer"},
    {"DeleteGoodsSKU", "intCode: Int64; intGoodsNo: Integer", "Integer"},
    {"CheckDataUsage", "intCode: Int64; intModuleNo: Integer; strFieldValue: string; var intUseModuleNo: Integer; var strKeyFieldValue: string", "Integer"},
    {"CheckEditedGoodsSKU", "intCode: Int64; DataSetData: packet; var strSKU: string; var strGoodsCode: string", "Boolean"},
    {"AccessQuerySql", "strPassword: string; strSQL: string", "packet"},
    {"ServerCreateUserDatabase", "strPassword: string; strDatabaseName: string; var strUserDatabasePassword: string", "string"},
    {"ServerCreateUserDatabase2", "strPassword: string; strDatabaseName: string; var strUserDatabasePassword: string; strContactInformation: string", "string"},
    {"ServerCreateUserDatabase3", "strPassword: string; strDatabaseName: string; var strUserDatabasePassword: string; strContactInformation: string; strChannelOfHearingAbout: string", "string"},
    {"ServerGetUserDatabaseTestList", "intVersionNo: Integer", "string"},
    {"InterfaceGetUserDatabaseInfo", "intCode: Int64", "packet"},
    {"ServerAccessApplyUpdate", "strPassword: string; strTableName: string; Delta: packet", "string"},
    {"GetUnAuditOrderCount", "intCode: Int64; intModuleNo: Integer", "Integer"},
    {"InventoryGetQuantityOutOfLimitCount", "intCode: Int64", "Integer"},
    {"InventoryGetExpirationCount", "intCode: Int64", "Integer"},
    {"GetOrderLastPrice", "intCode: Int64; intModuleNo: Integer; intCustomerNo: Integer; intDetailUseKeyFieldValue: Integer", "Currency"},
    {"InterfaceGetPaymentInfo", "intCode: Int64; intModuleNo: Integer; strOrderNo: string", "packet"},
    {"ServerTest1", "strInput: string", "string"},
    {"ServerTest2", "strInput: string", "string"},
    {"ServerGetUnassignedParentPaymentAmount", "intCode: Int64; intModuleNo: Integer; intOrderNo: Int64; var crcUnassignedParentPaymentAmount: Currency", "Boolean"},
    {"GetOrderDetailPrice", "intCode: Int64; intModuleNo: Integer; intOrderNo: Int64; strDetailUseKeyFieldValue: string", "Currency"},
    {"ServerExistsOrderNo", "intCode: Int64; intModuleNo: Integer; intOrderNo: Int64", "Boolean"},
    {"ServerGetMaxOrderNo", "intCode: Int64; intModuleNo: Integer", "Int64"},
    {"ServerGetNavigateOrderNo", "intCode: Int64; intModuleNo: Integer; intAuditFlag: Integer; intNavigateFlag: Integer; intOrderNo: Int64; intCreatorNo: Integer", "Int64"},
    {"ServerGetOrderNoBySourceOrderNo", "intCode: Int64; intModuleNo: Integer; intSourceOrderNo: Int64", "Int64"},
    {"ServerGetAnotherOrderOfThisYearMonth", "intCode: Int64; intModuleNo: Integer; intBusinessYear: Integer; intBusinessMonth: Integer; intOrderNo: Int64; var intAnotherOrderNo: Int64", "Int64"},
    {"InterfaceGetStatementOfFinancialPosition", "intCode: Int64; dtBeginDate: TDateTime; dtEndDate: TDateTime", "packet"},
    {"ServerIncPrintedCount", "intCode: Int64; intModuleNo: Integer; intOrderNo: Int64", ""},
    {"GetDifferenceQuantityBetweenTwoOrderDetail", "intCode: Int64; intModuleNo: Integer; intModuleNo2: Integer; intOrderNo: Int64; intOrderNo2: Int64; intOperatorTypeNo: Integer", "packet"},
    {"UpdateQuantityAbandonFinishFlag", "intCode: Int64; intModuleNo: Integer; intOrderNo: Int64; blnQuantityAbandonFinishFlag: Boolean", "Integer"},
    {"GetUnMrpGoodsManufactureOrder", "intCode: Int64", "packet"},
    {"InterfaceMrpCalculate", "intCode: Int64; strOrderNoList: string; blnCommitTrans: Boolean", "packet"},
    {"GetEmployeeSalaryAmount", "intCode: Int64; intBusinessYear: Integer; intBusinessMonth: Integer", "packet"},
    {"InterfaceGetSystemDataByIndex", "intIndex: Integer; var intEditCount: Integer", "packet"},
    {"InterfaceSupplyChain_SaveForeignOrder", "intCode: Int64; intModuleNo: Integer; intOrderNo: Int64", "Boolean"},
    {"InterfaceUserDatabaseModifyPassword", "strUserDatabaseName: string; strPassword: string; strNewPassword: string", "Boolean"},
    {"JsonTest1", "s1: string; s2: string", "string"},
    {"JsonTest2", "s1: string; s2: string", "TJSONArray"},
    {"InterfaceJson", "strFunctionName: string; strParametersList: string", "string"},
    // Ours: the server checks an employee's password and binds the session to that employee.
    // Result: "" when accepted, else the reason for the user.
    {"ServerEmployeeLogin", "intCode: Int64; intEmployeeNo: Integer; strPassword: string", "string", true},
    // Ours: a remembered-login token for the account set (intEmployeeNo = -1) or the logged-in employee;
    // ServerCheckDatabase and ServerEmployeeLogin accept it in place of the password.
    {"ServerIssueLoginToken", "intCode: Int64; intEmployeeNo: Integer", "string", true},
};

// Match is exact and case-sensitive: "integer" or "String" would throw.
WireKind kindOfType(const QString &type)
{
    // Both JSON class names map to the same Json kind.
    static const QHash<QString, WireKind> kinds = {
        {QStringLiteral("string"), WireKind::WideString},
        {QStringLiteral("Integer"), WireKind::Int32},
        {QStringLiteral("Int64"), WireKind::Int64},
        {QStringLiteral("Boolean"), WireKind::Boolean},
        {QStringLiteral("TDateTime"), WireKind::DateTime},
        {QStringLiteral("Currency"), WireKind::Currency},
        {QStringLiteral("packet"), WireKind::Packet},
        {QStringLiteral("TJSONArray"), WireKind::Json},
        {QStringLiteral("TJSONObject"), WireKind::Json},
    };
    const auto it = kinds.constFind(type);
    if (it == kinds.constEnd())
        throw std::logic_error("method catalogue names an unknown type: " + type.toStdString());
    return *it;
}

std::vector<ParamSpec> parseParams(const char *text)
{
    std::vector<ParamSpec> params;
    // SkipEmptyParts makes an empty parameter text yield no parameters and ignores a trailing ';'.
    // Example: "strPassword: string; var intUserDatabaseCode: Int64" gives two parts.
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString part : parts) {
        // Trimming removes the space left after each ';', so the "var " test below sees the
        // keyword at the start.
        part = part.trimmed();
        ParamSpec p;
        // The keyword test is case-sensitive and needs the following space.
        if (part.startsWith(QLatin1String("var "))) {
            p.isVar = true;
            part = part.mid(4);
        }
        // With no colon, indexOf gives -1, so left(-1) and mid(0) both return the whole part, and
        // kindOfType then throws for it.
        const int colon = part.indexOf(QLatin1Char(':'));
        p.name = part.left(colon).trimmed();
        // Example: "intCode: Int64" gives the name "intCode" and the kind Int64.
        p.kind = kindOfType(part.mid(colon + 1).trimmed());
        params.push_back(std::move(p));
    }
    return params;
}

std::vector<MethodSpec> buildCatalogue()
{
    std::vector<MethodSpec> methods;
    for (const Row &row : rows) {
        MethodSpec m;
        m.name = QString::fromLatin1(row.name);
        m.params = parseParams(row.params);
        // Testing the first character tells an empty result text apart, and it becomes
        // WireKind::Null.
        m.result = *row.result ? kindOfType(QString::fromLatin1(row.result)) : WireKind::Null;
        m.extension = row.extension;
        methods.push_back(std::move(m));
    }
    return methods;
}

} // namespace

QString MethodSpec::commandText() const
{
    // Example: name "GetVersionNo" gives "TServerMethodsBase.GetVersionNo".
    return QLatin1String(CommandPrefix) + name;
}

// Linear scan that compares names case-insensitively. It returns the first match as an index into
// params, in declaration order.
int MethodSpec::paramIndex(QStringView paramName) const
{
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name.compare(paramName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// True as soon as any parameter is var; false for a method without parameters.
bool MethodSpec::hasVarParams() const
{
    for (const ParamSpec &p : params)
        if (p.isVar)
            return true;
    return false;
}

const std::vector<MethodSpec> &methodCatalogue()
{
    // C++ runs this static initialisation once, even with concurrent first callers.
    static const std::vector<MethodSpec> catalogue = buildCatalogue();
    return catalogue;
}

const MethodSpec *findMethod(QStringView name)
{
    // Built once from the catalogue. QHash::insert overwrites, so if two rows shared a name, the
    // later one would win.
    static const QHash<QString, const MethodSpec *> byName = [] {
        QHash<QString, const MethodSpec *> h;
        for (const MethodSpec &m : methodCatalogue())
            h.insert(m.name, &m);
        return h;
    }();
    // Unlike paramIndex, the lookup is case-sensitive. It copies the view into a QString for each
    // call.
    return byName.value(name.toString(), nullptr);
}

QString methodNameOfCommand(QStringView commandText)
{
    const QLatin1String prefix(CommandPrefix);
    // The prefix test is case-sensitive. A text equal to the prefix alone yields "", as does one
    // without it.
    if (!commandText.startsWith(prefix))
        return {};
    return commandText.mid(prefix.size()).toString();
}

} // namespace rpc
