// yanchuan-tool call: calls any server method and prints {"result":...,"var":{...}} as JSON.
#include "Command.h"
#include "SystemDataFetch.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "core/PacketJson.h"
#include "metadata/LoadModuleData.h"
#include "rpc/Client.h"
#include "rpc/MethodCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

// Filled by parseOptions and read by run; the defaults apply when --host or --port is absent. The
// optional fields tell "not given" apart from an empty value, and the checks after the option loop
// rely on that.
struct CallOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 605;
    QString account;
    std::optional<QString> password;
    // An explicit --code takes precedence: run only fills the account set code from the account
    // check when this is empty.
    std::optional<qint64> code;
    QString employee;                    // code of the employee to log in as after the account set
    std::optional<QString> employeePassword;
    bool tls = false;                    // TLS, verifying the server against tlsCa (empty: the system's CAs)
    QString tlsCa;
    QString method;
    QStringList args;
};

// Thrown for bad command lines and unreadable inputs; run catches it and reports the message
// through cli::fail, so the exit code is 1.
class UsageError final : public std::runtime_error {
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Takes the leading "--" options from its own copy of args and stops at the first word without
// "--", or just after a bare "--". The next word is the method name, and all words after it are
// the method's arguments in order. A method argument that begins with "--" must therefore come
// after "--".
CallOptions parseOptions(QStringList args)
{
    CallOptions o;
    // Throws when an option that needs a value is the last word, rather than reading past the end.
    auto takeValue = [&](const QString &option) {
        if (args.isEmpty())
            throw UsageError(option + QLatin1String(" needs a value"));
        return args.takeFirst();
    };
    while (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--host")) {
            o.host = takeValue(option);
        } else if (option == QLatin1String("--port")) {
            bool ok = false;
            const uint port = takeValue(option).toUInt(&ok);
            // Ports 0 and above 65535 are rejected so that the quint16 cast cannot wrap; 70000
            // would otherwise become 4464.
            if (!ok || port == 0 || port > 65535)
                throw UsageError(QStringLiteral("--port must be a number from 1 to 65535"));
            o.port = quint16(port);
        } else if (option == QLatin1String("--account")) {
            o.account = takeValue(option);
        } else if (option == QLatin1String("--password")) {
            o.password = takeValue(option);
        } else if (option == QLatin1String("--code")) {
            bool ok = false;
            o.code = takeValue(option).toLongLong(&ok);
            if (!ok)
                throw UsageError(QStringLiteral("--code must be a number"));
        } else if (option == QLatin1String("--employee")) {
            o.employee = takeValue(option);
        } else if (option == QLatin1String("--employee-password")) {
            o.employeePassword = takeValue(option);
        } else if (option == QLatin1String("--tls")) {
            o.tls = true;
        } else if (option == QLatin1String("--tls-ca")) {
            // --tls-ca also turns on TLS, so --tls need not be given with it.
            o.tls = true;
            o.tlsCa = takeValue(option);
        } else if (option == QLatin1String("--")) {
            break;
        } else {
            throw UsageError(QStringLiteral("unknown option %1").arg(option));
        }
    }
    // The account and the password must both be present or both be absent. For "--account A"
    // alone, isEmpty() is false and !has_value() is true, so they differ and this throws. An
    // explicit empty password still counts as given.
    if (o.account.isEmpty() != !o.password.has_value())
        throw UsageError(QStringLiteral("--account and --password go together"));
    if (!o.employee.isEmpty() && o.account.isEmpty())
        throw UsageError(QStringLiteral("--employee needs --account (the employee logs in after the account set)"));
    if (o.employeePassword && o.employee.isEmpty())
        throw UsageError(QStringLiteral("--employee-password needs --employee"));
    if (args.isEmpty())
        throw UsageError(QStringLiteral("name the method to call"));
    o.method = args.takeFirst();
    o.args = args;
    return o;
}

// Turns an argument into packet bytes. Empty text becomes an empty packet. "@path" reads a JSON
// object from that file, builds a DataSet from it and returns the wrapped packet of that DataSet.
QByteArray packetArgument(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (!text.startsWith(QLatin1Char('@')))
        throw UsageError(QStringLiteral("a packet argument is @FILE.json or empty"));
    QFile file(text.mid(1));
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject())
        throw UsageError(QStringLiteral("%1 is not packet JSON: %2").arg(file.fileName(), parseError.errorString()));
    core::DataSet dataSet;
    if (const QString error = core::dataSetFromJson(doc.object(), dataSet); !error.isEmpty())
        throw UsageError(QStringLiteral("%1: %2").arg(file.fileName(), error));
    return core::wrapPacket(dataSet.toPacket());
}

// One command-line argument in the parameter's wire kind.
rpc::WireValue convertArgument(const rpc::ParamSpec &param, const QString &text)
{
    // Returns the exception rather than throwing it, so each failing case below writes "throw
    // bad(...)".
    auto bad = [&](const char *expected) {
        return UsageError(QStringLiteral("%1 must be %2, not \"%3\"").arg(param.name, QLatin1String(expected), text));
    };
    bool ok = false;
    switch (param.kind) {
    case rpc::WireKind::WideString: return rpc::WireValue::string(text);
    case rpc::WireKind::Int32: {
        const int v = text.toInt(&ok);
        if (!ok)
            throw bad("a 32-bit integer");
        return rpc::WireValue::int32(v);
    }
    case rpc::WireKind::Int64: {
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            throw bad("a 64-bit integer");
        return rpc::WireValue::int64(v);
    }
    case rpc::WireKind::Boolean: {
        const QString t = text.toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            return rpc::WireValue::boolean(true);
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return rpc::WireValue::boolean(false);
        throw bad("true or false");
    }
    case rpc::WireKind::DateTime: {
        // The formats are tried in this order and the first valid parse wins, so a bare date is
        // accepted as well.
        for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
            if (dt.isValid())
                return rpc::WireValue::dateTime(dt);
        }
        throw bad("a date-time \"YYYY-MM-DD HH:NN:SS\"");
    }
    case rpc::WireKind::Currency: {
        const auto v = core::Currency::parse(text);
        if (!v)
            throw bad("an amount with up to four decimals");
        return rpc::WireValue::currency(*v);
    }
    case rpc::WireKind::Packet: return rpc::WireValue::packet(packetArgument(text));
    // Any JSON text that QJsonDocument parses is accepted and sent re-serialised in compact form.
    case rpc::WireKind::Json: {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isNull())
            throw bad("a JSON array or object");
        return rpc::WireValue::jsonText(doc.toJson(QJsonDocument::Compact));
    }
    // A Null parameter, and any kind not listed here, falls through to the error below.
    case rpc::WireKind::Null: break;
    }
    throw bad("a value of a known kind");
}

// The reverse of convertArgument, used for the result and the var parameters. Both integer kinds
// widen to a 64-bit JSON number, and an empty packet prints as null. A packet that cannot be read
// prints as {"error":...}, so the rest of the output is still written.
QJsonValue toJson(const rpc::WireValue &value)
{
    switch (value.kind()) {
    case rpc::WireKind::Null: return QJsonValue::Null;
    case rpc::WireKind::WideString: return value.toString();
    case rpc::WireKind::Int32:
    case rpc::WireKind::Int64: return QJsonValue(value.toInt64());
    case rpc::WireKind::Boolean: return value.toBool();
    case rpc::WireKind::DateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case rpc::WireKind::Currency: return value.toCurrency().toString();
    case rpc::WireKind::Json: return value.toJson();
    case rpc::WireKind::Packet: {
        if (value.toPacket().isEmpty())
            return QJsonValue::Null;
        QString error;
        const QByteArray raw = core::unwrapPacket(value.toPacket(), &error);
        core::DataSet dataSet;
        // The packet is loaded only when unwrapping succeeded, so error holds the first failure.
        if (error.isEmpty())
            error = dataSet.loadPacket(raw);
        if (!error.isEmpty())
            return QJsonObject{{QStringLiteral("error"), QStringLiteral("packet cannot be read: ") + error}};
        return core::dataSetToJson(dataSet);
    }
    }
    return QJsonValue::Null;
}

// When the method has a code parameter and a code is known, that slot is filled from the code and
// the user gives one argument fewer. For example, with params (intCode, name), --code 7 and one
// argument "x", expected is [name] and the result is [int64(7), string("x")]. Without a code,
// intCode must be given as an ordinary argument.
std::vector<rpc::WireValue> buildParams(const rpc::MethodSpec &method, const CallOptions &o, std::optional<qint64> code)
{
    const int codeIndex = method.codeIndex();
    const bool codeFilled = codeIndex >= 0 && code.has_value();
    QStringList expected;
    for (int i = 0; i < int(method.params.size()); ++i)
        if (!(codeFilled && i == codeIndex))
            expected << method.params[size_t(i)].name;
    // The error message lists the names of the parameters the user must supply, in order.
    if (expected.size() != o.args.size())
        throw UsageError(QStringLiteral("%1 takes %2 argument(s)%3, %4 given")
                             .arg(method.name).arg(expected.size())
                             .arg(expected.isEmpty() ? QString() : QLatin1String(": ") + expected.join(QLatin1Char(' ')))
                             .arg(o.args.size()));
    std::vector<rpc::WireValue> params;
    // next indexes o.args separately from i because the code slot consumes no argument.
    int next = 0;
    for (int i = 0; i < int(method.params.size()); ++i) {
        if (codeFilled && i == codeIndex)
            params.push_back(rpc::WireValue::int64(*code));
        else
            params.push_back(convertArgument(method.params[size_t(i)], o.args[next++]));
    }
    return params;
}

// The employee's password: the option, else YC_EMPLOYEE_PASSWORD, else empty.
QString employeePassword(const CallOptions &o)
{
    // An explicit --employee-password "" is used as given, and only an absent option falls back to
    // the environment.
    if (o.employeePassword)
        return *o.employeePassword;
    return qEnvironmentVariable("YC_EMPLOYEE_PASSWORD");
}

// The number of the employee with that code, looked up in the employee list the account set shows
// before the login. Throws UsageError when there is none.
qint32 employeeNumber(rpc::Client &client, const CallOptions &o, qint64 code)
{
    // The module metadata is fetched and turned into module stores to learn the employee module's
    // number and the names of its code and key columns.
    metadata::SystemDataSets systemData;
    if (const QString error = cli::fetchSystemData(o.host, o.port, systemData, true); !error.isEmpty())
        throw UsageError(QStringLiteral("the module metadata cannot be read: %1").arg(error));
    metadata::ModuleStores stores;
    metadata::BuildModuleStores(stores, systemData);
    const metadata::TModuleClass *module = stores.GetModulePropertyByCode(QStringLiteral("frmEmployee"));
    // Only FirstPrimaryKeyField is read below, so a module with a multi-field key is refused.
    if (!module || module->PrimaryCodeField.isEmpty() || module->PrimaryKeyFieldIsMulti)
        throw UsageError(QStringLiteral("the server's metadata has no employee module with a code"));
    // This runs on the connection after the account check but before the employee login. It asks
    // for the module's table data with the account set code and the module number.
    const rpc::CallResult list = client.call(QStringLiteral("InterfaceGetModuleTableData"),
                                             {rpc::WireValue::int64(code), rpc::WireValue::int32(module->ModuleNo), rpc::WireValue::string({})});
    QString error;
    const QByteArray packet = core::unwrapPacket(list.result.toPacket(), &error);
    core::DataSet employees;
    if (error.isEmpty())
        error = employees.loadPacket(packet);
    if (error.isEmpty() && (!employees.findField(module->PrimaryCodeField) || !employees.findField(module->FirstPrimaryKeyField)))
        error = QStringLiteral("the list lacks the code or the key column");
    if (!error.isEmpty())
        throw UsageError(QStringLiteral("the employee list cannot be read: %1").arg(error));
    // A linear scan in which the first row whose code text equals --employee wins. The key is
    // narrowed to qint32 for the login call.
    for (employees.first(); !employees.eof(); employees.next())
        if (employees.fieldByName(module->PrimaryCodeField).value().toString() == o.employee)
            return qint32(employees.fieldByName(module->FirstPrimaryKeyField).value().toInt64());
    // Reached when no row matches, including when the list is empty.
    throw UsageError(QStringLiteral("account set %1 has no employee with the code %2").arg(o.account, o.employee));
}

// The order of steps is: parse the options, look the method up in the catalogue before connecting,
// connect, and check the account set (which can supply the code). After that come the optional
// employee login, building the parameters, the call and printing the JSON. Every caught error
// returns 1 through cli::fail.
int run(const QStringList &args)
{
    try {
        const CallOptions o = parseOptions(args);
        const rpc::MethodSpec *method = rpc::findMethod(o.method);
        if (!method)
            return cli::fail(QStringLiteral("%1 is not a server method").arg(o.method));
        rpc::ClientOptions clientOptions;
        // The TLS context must be set in the options before the Client is constructed.
        if (o.tls)
            clientOptions.tls = rpc::TlsContext::forClient(o.tlsCa);
        rpc::Client client(clientOptions);
        client.connect(o.host, o.port);
        std::optional<qint64> code = o.code;
        if (!o.account.isEmpty()) {
            // The third parameter is sent as 0 and read back from params[2] as the account set
            // code. A non-empty string result is the server's failure text.
            const rpc::CallResult checked = client.call(QString::fromUtf16(rpc::method::ServerCheckDatabase),
                                                        {rpc::WireValue::string(o.account), rpc::WireValue::string(*o.password), rpc::WireValue::int64(0)});
            if (!checked.result.toString().isEmpty())
                return cli::fail(QStringLiteral("account set %1: %2").arg(o.account, checked.result.toString()));
            // An explicit --code is kept, and the checked code is used only when --code is absent.
            if (!code)
                code = checked.params[2].toInt64();
        }
        if (!o.employee.isEmpty()) {
            // code holds a value here: parseOptions requires --account with --employee, and the
            // account branch fills code when --code was absent.
            const qint64 accountSetCode = *code;
            const rpc::CallResult login = client.call(
                QString::fromUtf16(rpc::method::EmployeeLogin),
                {rpc::WireValue::int64(accountSetCode), rpc::WireValue::int32(employeeNumber(client, o, accountSetCode)),
                 rpc::WireValue::string(employeePassword(o))});
            if (!login.result.toString().isEmpty())
                return cli::fail(QStringLiteral("employee %1: %2").arg(o.employee, login.result.toString()));
        }
        // The parameters are built after the login, so argument errors are reported only once the
        // connection and logins have succeeded.
        const std::vector<rpc::WireValue> params = buildParams(*method, o, code);
        const rpc::CallResult result = client.call(method->name, params);
        QJsonObject vars;
        // Only var parameters are printed. result.params is read at the same index as the method's
        // parameter list.
        for (size_t i = 0; i < method->params.size(); ++i)
            if (method->params[i].isVar)
                vars.insert(method->params[i].name, toJson(result.params[i]));
        const QJsonObject out{{QStringLiteral("result"), toJson(result.result)}, {QStringLiteral("var"), vars}};
        // Indented JSON goes to cli::out(), while errors go through cli::fail.
        cli::out() << QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented));
        return 0;
    } catch (const UsageError &e) {
        return cli::fail(e.message());
    } catch (const rpc::RemoteError &e) {
        // A remote error is printed with its error class in front of its message.
        return cli::fail(QStringLiteral("%1: %2").arg(e.errorClass(), e.message()));
    } catch (const rpc::Error &e) {
        return cli::fail(e.message());
    }
}

// The static object registers the command during static initialisation, before main can look it up
// by the name "call".
const cli::CommandRegistration registration({
    "call",
    "  call [--host H] [--port P] [--tls | --tls-ca FILE] [--account NAME --password PW\n"
    "       [--employee CODE [--employee-password PW]]] [--code N] METHOD [ARG...]\n"
    "       calls a server method; ARGs are its parameters in order (intCode is filled from --account\n"
    "       or --code), a packet is @FILE.json; prints {\"result\":...,\"var\":{...}}. With --employee the\n"
    "       employee with that code logs in after the account set and the call has that employee's rights;\n"
    "       without --employee-password the password comes from YC_EMPLOYEE_PASSWORD (else it is empty).\n"
    "       --tls speaks TLS and verifies the server against the system's authorities; --tls-ca FILE against\n"
    "       the authorities in FILE, or the server's own certificate (pinned)",
    run,
});

} // namespace
