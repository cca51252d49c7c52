// yanchuan-tool packet decode|encode: data packets and cache files as JSON and back.
#include "Command.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "core/PacketJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// Fills bytes only on success; on failure the error text is returned and bytes is left as it was.
// The size is checked before reading, so an oversized file is never read into memory.
QString readFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
    if (file.size() > qint64(core::MaxUnwrappedPacketBytes))
        return QStringLiteral("\"%1\" is larger than %2 bytes").arg(path).arg(core::MaxUnwrappedPacketBytes);
    bytes = file.readAll();
    return QString();
}

// One compact JSON line with no spaces or newlines.
QByteArray compact(const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

// One line for the fields and one per row, so that large tables stay readable and diffable.
QString formatJson(const QJsonObject &json)
{
    // Keys come out in a fixed order: fields, then delta, states and originals when present, then
    // rows. Only bool or array values of the optional keys are written; other types are left out.
    QString text = QStringLiteral("{\"fields\":") + QString::fromUtf8(compact(json.value(QLatin1String("fields")).toArray()));
    for (const char *key : {"delta", "states", "originals"}) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (v.isBool())
            text += QStringLiteral(",\n\"%1\":%2").arg(QLatin1String(key), v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (v.isArray())
            text += QStringLiteral(",\n\"%1\":").arg(QLatin1String(key)) + QString::fromUtf8(compact(v.toArray()));
    }
    text += QStringLiteral(",\n\"rows\":[");
    const QJsonArray rows = json.value(QLatin1String("rows")).toArray();
    for (qsizetype i = 0; i < rows.size(); ++i)
        text += (i ? QStringLiteral(",\n") : QStringLiteral("\n")) + QString::fromUtf8(compact(rows[i].toArray()));
    text += QStringLiteral("\n]}\n");
    return text;
}

int decode(const QStringList &args)
{
    if (args.size() != 1)
        return cli::fail(QStringLiteral("usage: packet decode FILE"));
    QByteArray bytes;
    if (const QString error = readFile(args[0], bytes); !error.isEmpty())
        return cli::fail(error);
    // A wrapped file is unwrapped first. An unwrapped packet is loaded as it is.
    if (core::looksWrapped(bytes)) {
        QString error;
        bytes = core::unwrapPacket(bytes, &error);
        if (!error.isEmpty())
            return cli::fail(QStringLiteral("\"%1\": %2").arg(args[0], error));
    }
    core::DataSet dataSet;
    // An empty packet leaves the data set empty, and it is still printed as JSON.
    if (!bytes.isEmpty()) {
        if (const QString error = dataSet.loadPacket(bytes); !error.isEmpty())
            return cli::fail(QStringLiteral("\"%1\": %2").arg(args[0], error));
    }
    cli::out() << formatJson(core::dataSetToJson(dataSet));
    return 0;
}

int encode(const QStringList &args)
{
    QStringList positional = args;
    // --wrap may appear anywhere and more than once; every copy is removed before the two file
    // names are counted.
    const bool wrap = positional.removeAll(QStringLiteral("--wrap")) > 0;
    if (positional.size() != 2)
        return cli::fail(QStringLiteral("usage: packet encode JSONFILE OUTFILE [--wrap]"));
    QByteArray bytes;
    if (const QString error = readFile(positional[0], bytes); !error.isEmpty())
        return cli::fail(error);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return cli::fail(QStringLiteral("\"%1\": %2 at offset %3").arg(positional[0], parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject())
        return cli::fail(QStringLiteral("\"%1\": the JSON must be an object with \"fields\" and \"rows\"").arg(positional[0]));
    core::DataSet dataSet;
    if (const QString error = core::dataSetFromJson(doc.object(), dataSet); !error.isEmpty())
        return cli::fail(QStringLiteral("\"%1\": %2").arg(positional[0], error));
    // The JSON becomes a data set first, so the packet is built from checked fields and rows; with
    // --wrap it is wrapped afterwards.
    QByteArray packet = dataSet.toPacket();
    if (wrap)
        packet = core::wrapPacket(packet);
    // QSaveFile writes to a temporary file and replaces OUTFILE only on commit, so a failed write
    // leaves an existing OUTFILE as it was.
    QSaveFile out(positional[1]);
    if (!out.open(QIODevice::WriteOnly) || out.write(packet) != packet.size() || !out.commit())
        return cli::fail(QStringLiteral("cannot write \"%1\": %2").arg(positional[1], out.errorString()));
    return 0;
}

int run(const QStringList &args)
{
    // A missing or unknown subcommand prints the usage and fails.
    const QString sub = args.value(0);
    if (sub == QLatin1String("decode"))
        return decode(args.mid(1));
    if (sub == QLatin1String("encode"))
        return encode(args.mid(1));
    return cli::fail(QStringLiteral("usage: packet decode FILE | packet encode JSONFILE OUTFILE [--wrap]"));
}

const cli::CommandRegistration registration({
    "packet",
    "  packet decode FILE                         print a data packet or cache file (wrapped or not) as JSON\n"
    "  packet encode JSONFILE OUTFILE [--wrap]    build a data packet from JSON; --wrap compresses it for the wire",
    &run,
});

} // namespace
