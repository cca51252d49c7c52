// Methods about the server itself: time, version, download link, and the echo tests.
#include "MethodRegistry.h"

#include "ServerSettings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace appserver {

void registerServiceMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("ServerGetServerDateTime"), [](CallContext &call) {
        call.setResult(rpc::WireValue::dateTime(QDateTime::currentDateTime()));
    });
    registry.add(QStringLiteral("GetVersionNo"), [](CallContext &call) {
        call.setResult(rpc::WireValue::int32(call.services.settings.versionNo));
    });
    registry.add(QStringLiteral("GetApplicationExeDownloadLink"), [](CallContext &call) {
        call.setResult(rpc::WireValue::string(call.services.settings.applicationExeDownloadLink));
    });
    // Connectivity checks for administrators: the first echoes, the second answers in upper case.
    registry.add(QStringLiteral("ServerTest1"), [](CallContext &call) {
        call.setResult(rpc::WireValue::string(call.string(0)));
    });
    registry.add(QStringLiteral("ServerTest2"), [](CallContext &call) {
        call.setResult(rpc::WireValue::string(call.string(0).toUpper()));
    });
    // The two texts back as a JSON object in a string, and as a JSON array.
    registry.add(QStringLiteral("JsonTest1"), [](CallContext &call) {
        const QJsonObject object{{QStringLiteral("s1"), call.string(0)}, {QStringLiteral("s2"), call.string(1)}};
        call.setResult(rpc::WireValue::string(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))));
    });
    registry.add(QStringLiteral("JsonTest2"), [](CallContext &call) {
        call.setResult(rpc::WireValue::json(QJsonArray{call.string(0), call.string(1)}));
    });
}

} // namespace appserver
