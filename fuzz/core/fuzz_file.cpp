// Cache files as yanchuan-tool reads them: a wrapped packet is detected and unwrapped, then the file form is loaded.
#include "core/DataSet.h"
#include "core/Packet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/yc_fuzz_core_file_%1.CacheData").arg(QCoreApplication::applicationPid());
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (core::looksWrapped(bytes)) {
        QString error;
        bytes = core::unwrapPacket(bytes, &error);
        if (!error.isEmpty())
            return 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(bytes);
    file.close();
    core::DataSet ds;
    if (ds.loadFromFile(path).isEmpty())
        ds.saveToFile(path);
    return 0;
}
