/*
 * Keeps one data set per system data name in a fixed slot and fills those slots from files.
 * loadDirectory walks the names in list order, picks one file per name and passes it to loadFile.
 * loadFile sends .CacheData files to the data set's own file reader and every other file through
 * LoadDataSetFromBytes. LoadDataSetFromBytes decodes JSON when the file suffix says so, and
 * otherwise unwraps a wrapped packet before loading it. Every error comes back as text prefixed
 * with the file or path, and an empty string means success.
 */
#include "metadata/SystemDataSets.h"

#include "core/Packet.h"
#include "core/PacketJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace metadata {

const QStringList &SystemDataNames()
{
    // A name's position in this list is its slot index in m_sets, so reordering the names changes
    // which set get and at return; the list holds the thirteen names that SystemDataSetCount
    // counts.
    static const QStringList names = {
        QStringLiteral("Module"), QStringLiteral("ModuleSQL"), QStringLiteral("ModuleField"),
        QStringLiteral("OrderModuleFieldTemplate"), QStringLiteral("ReportModuleFieldTemplate"),
        QStringLiteral("SystemLanguage"), QStringLiteral("FieldDataType"), QStringLiteral("FieldUseType"),
        QStringLiteral("ControlType"), QStringLiteral("OperatorType"), QStringLiteral("ProductType"),
        QStringLiteral("MaterialSourceType"), QStringLiteral("InterfaceHint"),
    };
    return names;
}

SystemDataSets::SystemDataSets()
{
    // Every slot gets an empty data set up front, so get on a listed name returns a set even
    // before anything is loaded.
    for (auto &set : m_sets)
        set = std::make_unique<core::DataSet>();
}

SystemDataSets::~SystemDataSets() = default;
SystemDataSets::SystemDataSets(SystemDataSets &&) noexcept = default;
SystemDataSets &SystemDataSets::operator=(SystemDataSets &&) noexcept = default;

const core::DataSet *SystemDataSets::get(const QString &name) const
{
    // indexOf finds the slot, so "ModuleField" gives 2, while an unlisted name gives -1 and
    // therefore nullptr.
    const int index = SystemDataNames().indexOf(name);
    return index < 0 ? nullptr : m_sets[size_t(index)].get();
}

core::DataSet *SystemDataSets::get(const QString &name)
{
    const int index = SystemDataNames().indexOf(name);
    return index < 0 ? nullptr : m_sets[size_t(index)].get();
}

QString LoadDataSetFromBytes(const QByteArray &bytes, const QString &fileName, core::DataSet &dataSet)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The suffix is lowercased first, so "Module.JSON" also takes the JSON path; any other suffix
    // is treated as packet bytes.
    if (suffix == QLatin1String("json")) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        if (!document.isObject())
            return QStringLiteral("%1: not a packet JSON object (%2)").arg(fileName, parseError.errorString());
        const QString error = core::dataSetFromJson(document.object(), dataSet);
        return error.isEmpty() ? QString() : fileName + QStringLiteral(": ") + error;
    }
    QByteArray packet = bytes;
    // Only bytes that looksWrapped accepts are unwrapped; raw packets go straight to loadPacket.
    if (core::looksWrapped(bytes)) {
        QString error;
        packet = core::unwrapPacket(bytes, &error);
        if (!error.isEmpty())
            return fileName + QStringLiteral(": ") + error;
    }
    const QString error = dataSet.loadPacket(packet);
    return error.isEmpty() ? QString() : fileName + QStringLiteral(": ") + error;
}

QString SystemDataSets::loadFile(const QString &name, const QString &path)
{
    core::DataSet *target = get(name);
    if (!target)
        return QStringLiteral("\"%1\" is not a system data set").arg(name);
    // A .CacheData file is read by the data set itself from its path instead of through
    // LoadDataSetFromBytes.
    if (path.endsWith(QLatin1String(".CacheData"), Qt::CaseInsensitive)) {
        const QString error = target->loadFromFile(path);
        return error.isEmpty() ? QString() : path + QStringLiteral(": ") + error;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return LoadDataSetFromBytes(file.readAll(), path, *target);
}

QStringList SystemDataSets::loadDirectory(const QString &directory)
{
    QStringList errors;
    const QDir dir(directory);
    if (!dir.exists())
        return {QStringLiteral("%1: no such folder").arg(directory)};
    // The suffix order sets precedence, so when both Module.json and Module.packet exist the JSON
    // file is loaded and the packet is ignored.
    static const QStringList suffixes = {QStringLiteral(".json"), QStringLiteral(".CacheData"), QStringLiteral(".packet")};
    for (const QString &name : SystemDataNames()) {
        QString found;
        for (const QString &suffix : suffixes) {
            if (QFileInfo::exists(dir.filePath(name + suffix))) {
                found = dir.filePath(name + suffix);
                break;
            }
        }
        // A name without a file is reported and skipped, leaving its slot unchanged, while the
        // remaining names still load.
        if (found.isEmpty()) {
            errors.append(QStringLiteral("%1: no %2.json, %2.CacheData or %2.packet").arg(directory, name));
            continue;
        }
        const QString error = loadFile(name, found);
        if (!error.isEmpty())
            errors.append(error);
    }
    return errors;
}

} // namespace metadata
