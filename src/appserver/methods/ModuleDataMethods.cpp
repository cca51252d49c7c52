// Module data: the three query methods and the two synchronisation methods.
#include "MethodRegistry.h"

#include "accounts/AccountSets.h"
#include "data/ModuleDataStore.h"
#include "data/ModuleQueries.h"
#include "data/ModuleRights.h"

#include "core/Packet.h"

#include <stdexcept>

namespace appserver {

namespace {

// Matched case-insensitively against a table's columns.
const QString EditDateColumn = QStringLiteral("EditDate");

// Runs a module data request on the store that holds the module's table; refusals of the request become
// errors for the client.
template <typename Fn>
void answerPacket(CallContext &call, int moduleNo, Fn &&fetch)
{
    // The unique_ptr keeps the module's store open through the fetch and closes it when this
    // returns.
    std::unique_ptr<store::AccountSetStore> store = moduleDataStore(call, moduleNo);
    ModuleQueries queries(*call.services.modules, *store);
    // Only the fetch is wrapped: a plain runtime_error from the query, such as syncPacket's bad
    // edit time, reaches the client as BadRequest.
    const QByteArray packet = refusalsAsBadRequest([&] { return fetch(queries); });
    call.setResult(rpc::WireValue::packet(core::wrapPacket(packet)));
}

QByteArray syncPacket(CallContext &call, ModuleQueries &queries, int moduleNo, const QString &timeText, int part)
{
    // nullopt for a text that does not parse; the refusal quotes at most 40 characters of it.
    const std::optional<QDateTime> since = ModuleQueries::syncTime(timeText);
    if (!since)
        throw std::runtime_error(QStringLiteral("\"%1\" is not an edit time (YYYYMMDD HH:NN:SS)").arg(timeText.left(40)).toStdString());
    // Part 0 asks for the rows deleted since the time; any other part asks for the rows changed
    // since then, limited to the fields the caller may read.
    return part == 0 ? queries.deletedSince(moduleNo, *since) : queries.changedSince(moduleNo, *since, readableFieldList(call, moduleNo));
}

// The referenced modules the client keeps synchronised: those whose table has an EditDate.
QList<int> syncedReferencedModules(CallContext &call, int moduleNo, int tableNo)
{
    QList<int> modules;
    const metadata::ModuleStores &stores = call.services.modules->stores();
    // The list is comma-separated module numbers; empty pieces are skipped.
    for (const QString &no : stores.GetReferencedModuleList(moduleNo, tableNo).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const metadata::TModuleClass *module = stores.GetModuleProperty(no.toInt());
        // A module counts only when it has a table name and that table has an EditDate column;
        // each candidate opens its own store to read the columns.
        if (module && !module->TableName.isEmpty()
            && moduleDataStore(call, module->ModuleNo)->tableColumns(module->TableName).contains(EditDateColumn, Qt::CaseInsensitive))
            modules << module->ModuleNo;
    }
    return modules;
}

} // namespace

void registerModuleDataMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("InterfaceGetModuleTableData"), [](CallContext &call) {
        // The read right is checked before any store is opened.
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        answerPacket(call, moduleNo, [&](ModuleQueries &q) {
            return q.fetch({.kind = sql::ModuleRequestKind::TableData, .moduleNo = moduleNo, .condition = call.string(2),
                            .fieldList = readableFieldList(call, moduleNo)});
        });
    });
    registry.add(QStringLiteral("InterfaceGetModuleSqlData"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        answerPacket(call, moduleNo, [&](ModuleQueries &q) {
            // No kind is given, so the request's default kind applies, and there is no field list,
            // unlike the table-data method.
            return q.fetch({.moduleNo = moduleNo, .tableNo = call.int32(2), .condition = call.string(3), .groupBy = call.string(4)});
        });
    });
    registry.add(QStringLiteral("InterfaceGetModuleSqlFieldData"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        answerPacket(call, moduleNo, [&](ModuleQueries &q) {
            return q.fetch({.kind = sql::ModuleRequestKind::SqlFieldData, .moduleNo = moduleNo, .tableNo = call.int32(2),
                            .condition = call.string(3), .groupBy = call.string(4), .fieldList = call.string(5)});
        });
    });
    registry.add(QStringLiteral("InterfaceSyncModuleTable"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        // Var parameter 3 selects the part, 0 for deletions and 1 for changes; any other value
        // gets the part count 2 back with an empty packet.
        const int index = call.int32(3);
        if (index < 0 || index > 1) {
            call.setVar(3, rpc::WireValue::int32(2));
            call.setResult(rpc::WireValue::packet({}));
            return;
        }
        answerPacket(call, moduleNo, [&](ModuleQueries &q) { return syncPacket(call, q, moduleNo, call.string(2), index); });
    });
    registry.add(QStringLiteral("InterfaceSyncModuleRefTableList"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        const int index = call.int32(4);
        // The times pair with the synced modules by position.
        const QStringList times = call.string(3).split(QLatin1Char(','));
        const QList<int> modules = syncedReferencedModules(call, moduleNo, call.int32(2));
        // Only as many modules as there are times take part: with 3 synced modules and 2 times,
        // count is 2 and parts 0 to 3 are valid.
        const int count = int(std::min<qsizetype>(modules.size(), times.size()));
        // An index outside 0 to 2*count-1 gets back the part count and an empty packet.
        if (index < 0 || index >= 2 * count) {
            call.setVar(4, rpc::WireValue::int32(2 * count));
            call.setResult(rpc::WireValue::packet({}));
            return;
        }
        // Each module has two parts: index 5 is module 5/2 = 2, part 5%2 = 1, the changed rows.
        // The referenced module needs its own read right.
        requireModuleRead(call, modules[index / 2]);
        const int refModuleNo = modules[index / 2];
        // The rows are the referenced module's, so the finance figures withheld after the handler
        // follow that module's fields.
        call.setAnswerModule(refModuleNo);
        answerPacket(call, refModuleNo, [&](ModuleQueries &q) { return syncPacket(call, q, refModuleNo, times[index / 2], index % 2); });
    });
}

} // namespace appserver
