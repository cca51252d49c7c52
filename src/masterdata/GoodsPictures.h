#pragma once
// The pictures of goods in a colour: what may be stored as one (an image that decodes, not larger than
// MaxPictureBytes) and how it is read and written. A picture is read by its row's keys when it is shown:
// module lists and caches never carry the picture column.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace metadata {
struct TModuleClass;
}

namespace masterdata {

inline constexpr qint64 MaxPictureBytes = 2 * 1024 * 1024;

// "" when the bytes are an image that may be stored; otherwise why not.
QString CheckPictureBytes(const QByteArray &bytes);
// The file's bytes when it is such an image; otherwise `error` says why not (missing, unreadable, too big,
// no image) and the result is empty.
QByteArray ReadPictureFile(const QString &path, QString &error);

// The picture of the module's row with these keys (GoodsNo, ColorNo); empty when it has none.
QByteArray ReadPicture(const metadata::TModuleClass &module, qint64 goodsNo, qint64 colorNo);
// Stores the picture (empty: removes it) on that row, stamped with `now`; an error text.
QString WritePicture(const metadata::TModuleClass &module, qint64 goodsNo, qint64 colorNo, const QByteArray &picture,
                     const QDateTime &now);

} // namespace masterdata
