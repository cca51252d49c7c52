/*
 * Adds PNG pictures to a worksheet by editing the package parts that link a sheet to its images:
 * the sheet's relationships, its drawing part, the drawing's relationships and the content types.
 * AddPictures finds the drawing through the sheet's drawing element, or creates one and links it
 * from the sheet. Each picture then gets a new media part, an image relationship and a two-cell
 * anchor in the drawing. Nothing is written to the zip; every new or changed part goes into the
 * parts map as bytes. The map is also checked when choosing part names, so names added earlier in
 * the same run are not reused.
 */
#include "output/SheetPictures.h"

#include <QFileInfo>
#include <sstream>

namespace output::Internal {
namespace {

// Office Open XML namespace, relationship-type and content-type URIs, written verbatim into the
// parts.
constexpr const char *RelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char *OfficeRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char *DrawingRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
constexpr const char *ImageRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char *SpreadsheetDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr const char *DrawingMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char *DrawingContentType = "application/vnd.openxmlformats-officedocument.drawing+xml";

QByteArray toBytes(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

// Gives the relationships part that belongs to a part: "xl/worksheets/sheet1.xml" gives
// "xl/worksheets/_rels/sheet1.xml.rels".
QString relsPathOf(const QString &part)
{
    const QFileInfo info(part);
    return info.path() + QStringLiteral("/_rels/") + info.fileName() + QStringLiteral(".rels");
}

// Loads a part that may be missing (then `fallback` is parsed); false when it is present but damaged.
bool loadPart(const ZipReader &zip, const QString &part, pugi::xml_document &doc, const char *fallback)
{
    QByteArray bytes;
    QString error;
    // A part missing from the zip is not an error. A read or parse failure of a present part is.
    if (zip.contains(part)) {
        if (!zip.read(part, bytes, error))
            return false;
        return bool(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
    }
    return bool(doc.load_string(fallback));
}

// Tries stem1, stem2 and so on, and returns the first id no Relationship uses; for example,
// rIdBarcode3 when rIdBarcode1 and rIdBarcode2 are taken.
QString uniqueId(const pugi::xml_node &relationships, const QString &stem)
{
    for (int n = 1;; ++n) {
        const QString id = stem + QString::number(n);
        if (!relationships.find_child_by_attribute("Relationship", "Id", id.toLatin1().constData()))
            return id;
    }
}

// Appends a Relationship with a fresh id and returns that id, so the caller can point an r:id or
// r:embed at it.
QString addRelationship(pugi::xml_node relationships, const char *type, const QString &target, const QString &stem)
{
    const QString id = uniqueId(relationships, stem);
    pugi::xml_node rel = relationships.append_child("Relationship");
    rel.append_attribute("Id").set_value(id.toLatin1().constData());
    rel.append_attribute("Type").set_value(type);
    rel.append_attribute("Target").set_value(target.toUtf8().constData());
    return id;
}

// Fills %1 with 1, 2 and so on until the name is neither in the template zip nor already in parts.
// Successive pictures therefore get distinct names, such as barcode1.png and then barcode2.png, as
// long as each is put into parts before the next call.
QString freePartName(const ZipReader &zip, const QMap<QString, QByteArray> &parts, const QString &pattern)
{
    for (int n = 1;; ++n) {
        const QString name = pattern.arg(n);
        if (!zip.contains(name) && !parts.contains(name))
            return name;
    }
}

// Writes a from or to marker with zero offsets, so the picture edge lies exactly on a cell corner.
// Column and row are zero-based here.
void appendMarker(pugi::xml_node anchor, const QString &prefix, const char *name, int column, int row)
{
    pugi::xml_node marker = anchor.append_child((prefix + QLatin1String(name)).toLatin1().constData());
    marker.append_child((prefix + QLatin1String("col")).toLatin1().constData()).text().set(column);
    marker.append_child((prefix + QLatin1String("colOff")).toLatin1().constData()).text().set(0);
    marker.append_child((prefix + QLatin1String("row")).toLatin1().constData()).text().set(row);
    marker.append_child((prefix + QLatin1String("rowOff")).toLatin1().constData()).text().set(0);
}

// Stretches the picture from the top-left corner of the area's first cell to the bottom-right
// corner of its last. An area over rows 2..3 and columns 2..4 becomes from col 1 row 1 to col 4
// row 3. Element names carry the drawing root's prefix, while the a: and r: prefixes are declared
// on the pic element itself.
void appendPictureAnchor(pugi::xml_node root, const QString &prefix, const MergedArea &area, const QString &relId, int id)
{
    auto tag = [&](const char *name) { return (prefix + QLatin1String(name)).toLatin1(); };
    pugi::xml_node anchor = root.append_child(tag("twoCellAnchor").constData());
    anchor.append_attribute("editAs").set_value("twoCell");
    appendMarker(anchor, prefix, "from", area.firstColumn - 1, area.firstRow - 1);
    appendMarker(anchor, prefix, "to", area.lastColumn, area.lastRow);   // the corner after the last cell
    pugi::xml_node pic = anchor.append_child(tag("pic").constData());
    pic.append_attribute("xmlns:a").set_value(DrawingMainNs);
    pic.append_attribute("xmlns:r").set_value(OfficeRelNs);
    pugi::xml_node nv = pic.append_child(tag("nvPicPr").constData());
    pugi::xml_node cNvPr = nv.append_child(tag("cNvPr").constData());
    cNvPr.append_attribute("id").set_value(id);
    cNvPr.append_attribute("name").set_value(QStringLiteral("Barcode %1").arg(id).toLatin1().constData());
    // noChangeAspect is 0, so the picture's aspect ratio is not locked and it can follow the cell
    // area's shape.
    nv.append_child(tag("cNvPicPr").constData()).append_child("a:picLocks").append_attribute("noChangeAspect").set_value(0);
    pugi::xml_node fill = pic.append_child(tag("blipFill").constData());
    fill.append_child("a:blip").append_attribute("r:embed").set_value(relId.toLatin1().constData());
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node sp = pic.append_child(tag("spPr").constData());
    pugi::xml_node xfrm = sp.append_child("a:xfrm");
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x").set_value(0);
    off.append_attribute("y").set_value(0);
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx").set_value(0);
    ext.append_attribute("cy").set_value(0);
    sp.append_child("a:prstGeom").append_attribute("prst").set_value("rect");
    anchor.append_child(tag("clientData").constData());
}

} // namespace

// Returns an empty text on success, and also when there are no pictures. On a damaged part it
// returns an error text; any parts already put into `parts` before the failure stay there.
QString AddPictures(const ZipReader &zip, const QString &sheetPart, SheetEditor &sheet,
                    const QList<PicturePlacement> &pictures, QMap<QString, QByteArray> &parts)
{
    if (pictures.isEmpty())
        return {};
    const QString damaged = QStringLiteral("the template's drawing parts are damaged");
    const QString sheetRelsPath = relsPathOf(sheetPart);
    pugi::xml_document sheetRels;
    // Stands in for a relationships part that the sheet or drawing does not have yet.
    const QByteArray emptyRels = QByteArray("<Relationships xmlns=\"") + RelationshipsNs + "\"/>";
    if (!loadPart(zip, sheetRelsPath, sheetRels, emptyRels.constData()))
        return damaged;
    pugi::xml_node sheetRelRoot = sheetRels.child("Relationships");

    // The sheet's drawing, or a new one.
    QString drawingPath;
    // An existing drawing is found through the r:id of the sheet's drawing element and the
    // matching relationship's Target, resolved against the sheet's path.
    pugi::xml_node drawingRef = sheet.worksheet().child("drawing");
    if (drawingRef) {
        const char *id = drawingRef.attribute("r:id").value();
        const pugi::xml_node rel = sheetRelRoot.find_child_by_attribute("Relationship", "Id", id);
        drawingPath = ResolvePartPath(sheetPart, QString::fromUtf8(rel.attribute("Target").value()));
    }
    pugi::xml_document drawing;
    const QByteArray emptyDrawing = QByteArray("<xdr:wsDr xmlns:xdr=\"") + SpreadsheetDrawingNs + "\" xmlns:a=\"" +
                                    DrawingMainNs + "\" xmlns:r=\"" + OfficeRelNs + "\"/>";
    // An empty path means a new drawing. Its name is chosen, it is linked from the sheet's
    // relationships and drawing element, and the content types gain an Override for it, plus a png
    // Default when none exists.
    if (drawingPath.isEmpty()) {
        drawingPath = freePartName(zip, parts, QStringLiteral("xl/drawings/drawing%1.xml"));
        drawing.load_string(emptyDrawing.constData());
        const QString target = QStringLiteral("../drawings/") + QFileInfo(drawingPath).fileName();
        const QString relId = addRelationship(sheetRelRoot, DrawingRelType, target, QStringLiteral("rIdDrawing"));
        // The sheet's new r:id attribute needs the relationships prefix declared on the worksheet.
        if (!sheet.worksheet().attribute("xmlns:r"))
            sheet.worksheet().append_attribute("xmlns:r").set_value(OfficeRelNs);
        sheet.worksheetChild("drawing").append_attribute("r:id").set_value(relId.toLatin1().constData());
        parts.insert(sheetRelsPath, toBytes(sheetRels));

        pugi::xml_document types;
        if (!loadPart(zip, QStringLiteral("[Content_Types].xml"), types, "<Types/>"))
            return damaged;
        pugi::xml_node override = types.child("Types").append_child("Override");
        override.append_attribute("PartName").set_value(("/" + drawingPath).toUtf8().constData());
        override.append_attribute("ContentType").set_value(DrawingContentType);
        if (!types.child("Types").find_child_by_attribute("Default", "Extension", "png")) {
            pugi::xml_node png = types.child("Types").prepend_child("Default");
            png.append_attribute("Extension").set_value("png");
            png.append_attribute("ContentType").set_value("image/png");
        }
        parts.insert(QStringLiteral("[Content_Types].xml"), toBytes(types));
    } else if (!loadPart(zip, drawingPath, drawing, emptyDrawing.constData())) {
        return damaged;
    }
    // The root's prefix, for example "xdr:" in "xdr:wsDr" (empty for an unprefixed root), is
    // reused for the new anchor elements so they sit in the same namespace as the root.
    pugi::xml_node root = drawing.first_child();
    const QString rootName = QString::fromUtf8(root.name());
    const QString prefix = rootName.contains(QLatin1Char(':')) ? rootName.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')
                                                               : QString();
    const QString drawingRelsPath = relsPathOf(drawingPath);
    pugi::xml_document drawingRels;
    if (!loadPart(zip, drawingRelsPath, drawingRels, emptyRels.constData()))
        return damaged;
    pugi::xml_node drawingRelRoot = drawingRels.child("Relationships");
    if (drawingRef) {   // an existing drawing: make sure the package knows png pictures
        pugi::xml_document types;
        if (!loadPart(zip, QStringLiteral("[Content_Types].xml"), types, "<Types/>"))
            return damaged;
        if (!types.child("Types").find_child_by_attribute("Default", "Extension", "png")) {
            pugi::xml_node png = types.child("Types").prepend_child("Default");
            png.append_attribute("Extension").set_value("png");
            png.append_attribute("ContentType").set_value("image/png");
            // The content types part is replaced only when the png Default was missing.
            parts.insert(QStringLiteral("[Content_Types].xml"), toBytes(types));
        }
    }
    // Picture ids start at 1001 because the call pre-increments them, and they count up per
    // picture; names read "Barcode 1001", "Barcode 1002" and so on.
    int pictureId = 1000;
    for (const PicturePlacement &picture : pictures) {
        const QString mediaPath = freePartName(zip, parts, QStringLiteral("xl/media/barcode%1.png"));
        // The media part is put into parts before the next freePartName call, which is what keeps
        // the next picture from taking the same name.
        parts.insert(mediaPath, picture.png);
        const QString relId = addRelationship(drawingRelRoot, ImageRelType,
                                              QStringLiteral("../media/") + QFileInfo(mediaPath).fileName(),
                                              QStringLiteral("rIdBarcode"));
        appendPictureAnchor(root, prefix, picture.area, relId, ++pictureId);
    }
    // The drawing and its relationships are always written, even for an existing drawing, since
    // both have gained entries.
    parts.insert(drawingPath, toBytes(drawing));
    parts.insert(drawingRelsPath, toBytes(drawingRels));
    return {};
}

} // namespace output::Internal
