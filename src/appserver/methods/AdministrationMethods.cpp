// The administration methods of the catalogue that take raw SQL, a table name with a delta, or a function
// name to run: the server does not serve them (the client never calls them), and says so plainly instead of
// "not implemented". Module data goes through the module methods, writes through ServerApplyUpdates.
#include "MethodRegistry.h"

namespace appserver {

namespace {

const char *const RefusedMethods[] = {"AccessQuerySql", "ServerAccessApplyUpdate", "InterfaceJson", "DSServerModuleCreate"};

} // namespace

void registerAdministrationMethods(MethodRegistry &registry)
{
    for (const char *name : RefusedMethods) {
        const QString method = QString::fromLatin1(name);
        registry.add(method, [method](CallContext &) {
            throw CallError(rpc::errorclass::AccessDenied,
                            QStringLiteral("%1 is refused: this server runs no SQL, table writes or functions named by a client").arg(method));
        });
    }
}

} // namespace appserver
