/*
 * Validates, reads and writes the picture of a goods-and-colour row. A candidate picture must pass
 * the size limit and decode as an image, whether it comes from a file or from the caller. Reading
 * and writing both fetch the one row by GoodsNo and ColorNo, with only the key, picture and
 * EditDate fields. Writing builds a one-row change set from that row and sends it with
 * ApplyUpdatesAndBackupDeleted, turning a nonzero hint into its text.
 */
#include "masterdata/GoodsPictures.h"

#include "core/DataSet.h"
#include "forms/Translate.h"
#include "metadata/uModuleClass.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "sql/ModuleQuery.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

namespace masterdata {

namespace Internal {

const QString PictureColumn = QStringLiteral("Picture");
const QString EditDateColumn = QStringLiteral("EditDate");

QString KiB(qint64 bytes)
{
    // Rounds up to whole kilobytes: 1025 bytes gives "2 KB", and the limit gives "2048 KB".
    return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

QString TooBigText(qint64 bytes)
{
    return forms::Translate(QStringLiteral("图片太大。")) + QStringLiteral(" (") + KiB(bytes) + QStringLiteral(" > ") +
           KiB(MaxPictureBytes) + QStringLiteral(")");
}

// The row's keys, its picture and its edit time; false when the server could not be asked.
bool ReadPictureRow(const metadata::TModuleClass &module, qint64 goodsNo, qint64 colorNo, core::DataSet &row)
{
    // Reads table 1 of the module, filtered on both keys; the picture column is fetched only here.
    return server::GetModuleData(row, {.kind = sql::ModuleRequestKind::SqlFieldData,
                                       .moduleNo = module.ModuleNo,
                                       .tableNo = 1,
                                       .condition = QStringLiteral(" and a.GoodsNo=%1 and a.ColorNo=%2").arg(goodsNo).arg(colorNo),
                                       .fieldList = QStringLiteral("GoodsNo,ColorNo,Picture,EditDate")});
}

} // namespace Internal

QString CheckPictureBytes(const QByteArray &bytes)
{
    // Size is tested first, so an oversized non-image reports its size. Empty bytes count as not a
    // picture.
    if (bytes.size() > MaxPictureBytes)
        return Internal::TooBigText(bytes.size());
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull())
        return forms::Translate(QStringLiteral("该文件不是图片。"));
    return {};
}

QByteArray ReadPictureFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.exists()) {
        error = forms::Translate(QStringLiteral("该文件不存在！")) + QStringLiteral("\n") + path;
        return {};
    }
    // A file far too big is refused before it is read.
    if (file.size() > MaxPictureBytes) {
        error = Internal::TooBigText(file.size());
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // An open that fails after the file was found is reported as the file probably being in
        // use.
        error = forms::Translate(QStringLiteral("可能该文件正在使用中。")) + QStringLiteral("\n") + path;
        return {};
    }
    QByteArray bytes = file.readAll();
    // The bytes read still go through the full check, which also tests that they decode as an
    // image.
    error = CheckPictureBytes(bytes);
    return error.isEmpty() ? bytes : QByteArray();
}

QByteArray ReadPicture(const metadata::TModuleClass &module, qint64 goodsNo, qint64 colorNo)
{
    core::DataSet row;
    // No server answer, no row, no picture column and a null picture all give empty bytes.
    if (!Internal::ReadPictureRow(module, goodsNo, colorNo, row) || row.isEmpty())
        return {};
    const core::Field *picture = row.findField(Internal::PictureColumn);
    return picture && !picture->isNull() ? picture->value().toBytes() : QByteArray();
}

QString WritePicture(const metadata::TModuleClass &module, qint64 goodsNo, qint64 colorNo, const QByteArray &bytes,
                     const QDateTime &now)
{
    // Empty bytes mean removal and skip the image check.
    if (!bytes.isEmpty())
        if (QString error = CheckPictureBytes(bytes); !error.isEmpty())
            return error;
    core::DataSet row;
    // Errors come in this order: no answer from the server, row gone, picture column missing.
    if (!Internal::ReadPictureRow(module, goodsNo, colorNo, row))
        return forms::Translate(QStringLiteral("没有数据。"));
    if (row.isEmpty())
        return forms::Translate(QStringLiteral("该记录已经不存在了。"));
    const core::Field *stored = row.findField(Internal::PictureColumn);
    if (!stored)
        return QStringLiteral("【") + Internal::PictureColumn + QStringLiteral("】: ") + forms::Translate(QStringLiteral("找不到该字段。"));
    // The change goes in columns of their own kinds: a column the server found only nulls in comes as text.
    core::DataSet change;
    for (const QString &key : {QStringLiteral("GoodsNo"), QStringLiteral("ColorNo")})
        change.addField(key, core::FieldKind::LargeInt);
    core::Field &picture = change.addField(Internal::PictureColumn, core::FieldKind::Blob);
    core::Field &editDate = change.addField(Internal::EditDateColumn, core::FieldKind::DateTime);
    change.createDataSet();
    const core::Field *storedDate = row.findField(Internal::EditDateColumn);
    // The stored values are read from the first row as the change's starting values.
    row.first();
    // Appended unlogged, these become the row's old values. The edit below then records only the
    // new picture and time as the change.
    change.appendRowUnlogged({core::Value(goodsNo), core::Value(colorNo),
                              stored->isNull() ? core::Value() : core::Value(stored->value().toBytes()),
                              !storedDate || storedDate->isNull() ? core::Value() : core::Value(storedDate->value().toDateTime())});
    change.first();
    change.edit();
    if (bytes.isEmpty())
        picture.clear();
    else
        picture.setValue(core::Value(bytes));
    editDate.setValue(core::Value(now));
    change.post();
    const int hint = server::ApplyUpdatesAndBackupDeleted(change, module.ModuleNo, false);
    // A hint of 0 means the change was applied; any other hint is turned into its message.
    return hint == 0 ? QString() : server::HintText(hint);
}

} // namespace masterdata
