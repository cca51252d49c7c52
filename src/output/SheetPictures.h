#pragma once
// Pictures laid over cell areas of a worksheet (barcodes of a filled template), added to the sheet's drawing.
#include "output/SheetEditor.h"
#include "output/ZipArchive.h"

#include <QByteArray>
#include <QMap>

namespace output::Internal {

struct PicturePlacement {
    MergedArea area;   // the picture is stretched over these cells
    QByteArray png;
};

// Adds the pictures to the drawing of the sheet at sheetPart (a new drawing when it has none); the changed and new
// parts are put into `parts`. Returns an error text.
QString AddPictures(const ZipReader &zip, const QString &sheetPart, SheetEditor &sheet,
                    const QList<PicturePlacement> &pictures, QMap<QString, QByteArray> &parts);

} // namespace output::Internal
