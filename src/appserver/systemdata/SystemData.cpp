/*
 * Loads the system data sets, in protocol order, from seed JSON files. Each file's SHA-256 is
 * compared with the stored hash, and only new or changed content is parsed into a packet and
 * stored. Then the stored record, whether just written or kept from before, is read back into
 * memory together with a compressed wire copy. at and byName index that list, and fillDataSets
 * hands each non-empty packet to the metadata set at the same position.
 */
#include "SystemData.h"

#include "security/Secrets.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "core/PacketJson.h"
#include "metadata/SystemDataSets.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace appserver {

namespace {

// Throws with the file's path when the content is not a JSON object or does not convert to a data
// set, so a bad seed file stops the load before anything of it is stored.
QByteArray packetOfSeedFile(const QString &path, const QByteArray &content)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error(QStringLiteral("seed file %1 is not a JSON object: %2").arg(path, error.errorString()).toStdString());
    core::DataSet dataSet;
    const QString problem = core::dataSetFromJson(doc.object(), dataSet);
    if (!problem.isEmpty())
        throw std::runtime_error(QStringLiteral("seed file %1: %2").arg(path, problem).toStdString());
    return dataSet.toPacket();
}

} // namespace

const QStringList &systemDataNames()
{
    return metadata::SystemDataNames();   // the client asks by position: one list for both sides
}

QStringList SystemData::load(store::SystemStore &store, const QString &seedDir)
{
    QStringList warnings;
    m_sets.clear();
    const QStringList &names = systemDataNames();
    for (int index = 0; index < names.size(); ++index) {
        const QString &name = names[index];
        const QString path = QDir(seedDir).filePath(name + QLatin1String(".json"));
        QFile file(path);
        // A missing file is only a warning; the set is still filled below from whatever the store
        // holds.
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(QStringLiteral("cannot read seed file %1: %2").arg(path, file.errorString()).toStdString());
            const QByteArray content = file.readAll();
            const QByteArray hash = security::sha256(content);
            const auto stored = store.systemData(index);
            // An unchanged file costs one hash and no parse. The store decides the new edit count,
            // which is why the record is read back below.
            if (!stored || stored->contentHash != hash)
                store.storeSystemData(index, name, packetOfSeedFile(path, content), hash);
        } else {
            warnings << QStringLiteral("seed file %1 is missing; %2 keeps its stored copy, if any").arg(path, name);
        }
        SystemDataSet set;
        set.name = name;
        // With no stored record, editCount stays 0 and packet stays empty, which marks a set the
        // server has no data for.
        if (const auto stored = store.systemData(index)) {
            set.editCount = stored->editCount;
            set.packet = stored->packet;
            set.wrapped = core::wrapPacket(stored->packet);
        }
        m_sets.push_back(std::move(set));
    }
    return warnings;
}

const SystemDataSet *SystemData::at(int index) const
{
    return index >= 0 && index < size() ? &m_sets[size_t(index)] : nullptr;
}

const SystemDataSet *SystemData::byName(const QString &name) const
{
    // An unknown name gives indexOf -1, which at turns into nullptr.
    return at(systemDataNames().indexOf(name));
}

void SystemData::fillDataSets(metadata::SystemDataSets &sets) const
{
    for (int i = 0; i < size(); ++i) {
        const SystemDataSet *set = at(i);
        // Sets without data are skipped, and their metadata sets stay empty. sets.at(i) depends on
        // the metadata list having the same order as systemDataNames, which both take from
        // SystemDataNames.
        if (set->packet.isEmpty())
            continue;
        if (const QString error = sets.at(i).loadPacket(set->packet); !error.isEmpty())
            throw std::runtime_error(QStringLiteral("system data %1 cannot be read: %2").arg(set->name, error).toStdString());
    }
}

} // namespace appserver
