// yanchuan-tool metadata dump: builds the module stores from the thirteen system data sets (files of a
// folder, or fetched from a server) and prints every module with its fields and SQL records as JSON.
#include "Command.h"
#include "SystemDataFetch.h"

#include "core/Packet.h"
#include "metadata/LoadModuleData.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#ifdef YC_WITH_SQL
#include "sql/ReportQuery.h"
#endif
#ifdef YC_WITH_RPC
#include "rpc/Client.h"
#include "rpc/Errors.h"
#endif

namespace cli {
namespace {

using namespace metadata;

// Encodes text as a JSON string literal, quotes included. QJsonDocument escapes it inside a
// one-element array, and the brackets are then cut off: a"b becomes ["a\"b"] and then "a\"b".
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// One record as a JSON object with its members in declaration order.
template <class Record>
QString recordJson(const Record &record, const std::vector<RecordMember<Record>> &members, const QString &extra = {})
{
    QStringList parts;
    // Members are written in the order of the member list. Each member pointer in the variant is
    // read from the record and formatted by its type: QString through jsonString, bool as true or
    // false, and anything else through QString::number.
    for (const RecordMember<Record> &m : members) {
        QString value;
        std::visit(
            [&](auto member) {
                const auto &v = record.*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>)
                    value = jsonString(v);
                else if constexpr (std::is_same_v<T, bool>)
                    value = v ? QStringLiteral("true") : QStringLiteral("false");
                else
                    value = QString::number(v);
            },
            m.member);
        parts.append(jsonString(QString::fromLatin1(m.name)) + QLatin1Char(':') + value);
    }
    // extra is appended as raw text, so it must already be valid JSON members, such as the
    // "fields" and "sql" arrays; an empty extra adds nothing.
    if (!extra.isEmpty())
        parts.append(extra);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString storesJson(const ModuleStores &stores)
{
    // Fields and SQL records are grouped by their ModuleNo first, so each module's lists come from
    // one hash lookup instead of a scan per module.
    QHash<int, QStringList> fieldsOf;
    for (int i = 0; i < stores.FieldCount(); ++i)
        fieldsOf[stores.FieldAt(i)->ModuleNo].append(recordJson(*stores.FieldAt(i), ModuleFieldClassMembers()));
    QHash<int, QStringList> sqlOf;
    for (int i = 0; i < stores.SQLCount(); ++i)
        sqlOf[stores.SQLAt(i)->ModuleNo].append(recordJson(*stores.SQLAt(i), ModuleSQLClassMembers()));

    QStringList modules;
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const TModuleClass &module = *stores.ModuleAt(i);
        // value() gives an empty list for a module with no records, so its arrays print as []. A
        // field or SQL record whose ModuleNo matches no module is grouped but never printed. With
        // two fields and no SQL the extra reads "fields":[{...},\n{...}],"sql":[].
        const QString extra = QStringLiteral("\"fields\":[") + fieldsOf.value(module.ModuleNo).join(QStringLiteral(",\n"))
                              + QStringLiteral("],\"sql\":[") + sqlOf.value(module.ModuleNo).join(QStringLiteral(",\n"))
                              + QLatin1Char(']');
        modules.append(recordJson(module, ModuleClassMembers(), extra));
    }
    // The stores' messages are escaped one by one and printed after the modules, in their stored
    // order.
    QStringList messages;
    for (const QString &message : stores.Messages)
        messages.append(jsonString(message));
    // One module or message per line inside the outer object, so large dumps stay readable and
    // diffable.
    return QStringLiteral("{\"modules\":[\n") + modules.join(QStringLiteral(",\n")) + QStringLiteral("\n],\"messages\":[\n")
           + messages.join(QStringLiteral(",\n")) + QStringLiteral("\n]}");
}

#ifdef YC_WITH_RPC
} // namespace

// Asks for every system data set with the edit count -1, so the server sends each one whole.
QString fetchSystemData(const QString &host, quint16 port, SystemDataSets &systemData, bool allowMissing)
{
    try {
        rpc::Client client;
        client.connect(host, port);
        // Data sets are requested in index order, and the first failing one ends the fetch with
        // its error. Sets loaded before that failure stay filled in systemData.
        for (int index = 0; index < SystemDataSetCount; ++index) {
            const rpc::CallResult answer = client.call(QStringLiteral("InterfaceGetSystemDataByIndex"),
                                                       {rpc::WireValue::int32(index), rpc::WireValue::int32(-1)});
            const QString name = SystemDataNames().at(index);
            const QByteArray wrapped = answer.result.toPacket();
            // With allowMissing an empty answer leaves that set unloaded; without it, an empty
            // answer is an error naming the set.
            if (wrapped.isEmpty() && allowMissing)
                continue;
            if (wrapped.isEmpty())
                return QStringLiteral("the server sent no data for \"%1\"").arg(name);
            QString error;
            // The answer is unwrapped first, and the packet is loaded only if unwrapping
            // succeeded, so the reported error is the first one that occurred.
            const QByteArray packet = core::unwrapPacket(wrapped, &error);
            if (error.isEmpty())
                error = systemData.at(index).loadPacket(packet);
            if (!error.isEmpty())
                return QStringLiteral("system data \"%1\" from the server: %2").arg(name, error);
        }
    } catch (const rpc::Error &e) {
        // Errors raised while connecting or by any call end the fetch here, and the message is
        // returned as the error text.
        return e.message();
    }
    return {};
}

namespace {
#endif

int loadFromServer(const QStringList &args, SystemDataSets &systemData)
{
    const int hostAt = args.indexOf(QStringLiteral("--host"));
    const int portAt = args.indexOf(QStringLiteral("--port"));
    // --host must be followed by a value; without --host the server path cannot run at all.
    if (hostAt < 0 || hostAt + 1 >= args.size())
        return fail(QStringLiteral("metadata dump: --host needs a host name"));
    bool ok = false;
    // Without --port the built-in default port is used. With --port the next argument must parse
    // as a number from 1 to 65535: "--port 0", "--port 70000", "--port x" and a trailing --port
    // with no value all fail.
    const uint port = portAt >= 0 && portAt + 1 < args.size() ? args.at(portAt + 1).toUInt(&ok) : 605u;
    if ((portAt >= 0 && !ok) || port == 0 || port > 65535)
        return fail(QStringLiteral("metadata dump: --port needs a port number from 1 to 65535"));
#ifdef YC_WITH_RPC
    // The sets are loaded into systemData in place; any failure becomes this command's error and
    // exit code.
    const QString error = fetchSystemData(args.at(hostAt + 1), quint16(port), systemData);
    return error.isEmpty() ? 0 : fail(QStringLiteral("metadata dump: ") + error);
#else
    Q_UNUSED(systemData);
    return fail(QStringLiteral("metadata dump --host: not available in this build (the server client library is missing)"));
#endif
}

// The first argument must be "dump" and at least one more must follow. An argument starting with
// "--" selects the server, anything else is taken as a folder.
int runMetadata(const QStringList &args)
{
    if (args.value(0) != QLatin1String("dump") || args.size() < 2)
        return fail(QStringLiteral("usage: yanchuan-tool metadata dump DIR | metadata dump --host H [--port P]"));
    SystemDataSets systemData;
    const QStringList rest = args.mid(1);
    if (rest.first().startsWith(QLatin1String("--"))) {
        if (const int code = loadFromServer(rest, systemData))
            return code;
    } else {
        // Every file error of the folder is collected and reported in one line, separated by
        // semicolons.
        const QStringList errors = systemData.loadDirectory(rest.first());
        if (!errors.isEmpty())
            return fail(QStringLiteral("metadata dump: ") + errors.join(QStringLiteral("; ")));
    }
    ModuleStores stores;
#ifdef YC_WITH_SQL
    BuildModuleStores(stores, systemData, sql::ComposeBuiltInReports);
#else
    BuildModuleStores(stores, systemData);
    // In builds without the SQL part the stores are built without report compositions, and a
    // message saying so is added to the messages of the JSON output.
    stores.AddMessage(QStringLiteral("the report compositions are not part of this build; composed reports are missing"));
#endif
    // The whole dump goes to standard output as one JSON text followed by a newline.
    out() << storesJson(stores) << Qt::endl;
    return 0;
}

const CommandRegistration registration({"metadata",
                                        "  yanchuan-tool metadata dump DIR            module stores built from the system data files in DIR\n"
                                        "  yanchuan-tool metadata dump --host H [--port P]   ... fetched from a server",
                                        runMetadata});

} // namespace
} // namespace cli
