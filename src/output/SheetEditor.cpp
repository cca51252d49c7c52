/*
 * Keeps one parsed worksheet in memory and edits it in place. load parses the XML, gives every row
 * and cell an explicit reference and moves the merged areas into a list. The editing methods then
 * change cells, insert and copy rows, and keep formulas, merged areas and page breaks in step.
 * save writes the merged areas and added breaks back as worksheet children at their schema
 * positions and serialises the document. load must come first, since every other method relies on
 * m_sheetData and on the numbered rows. save must come after all edits, because merged areas and
 * breaks live in lists until then.
 */
#include "output/SheetEditor.h"

#include "output/FormulaRows.h"
#include "output/XlsxParts.h"

#include <sstream>

namespace output::Internal {
namespace {

// The order in which a worksheet's children must stand.
const char *const WorksheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup",
    "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags",
    "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems",
    "tableParts", "extLst"};

// Returns the index of name in WorksheetOrder. A name not in the list gets the number of entries,
// so an unknown child sorts after every known one: "sheetData" gives 5, and an unlisted name gives
// 39.
int orderOf(std::string_view name)
{
    int i = 0;
    for (const char *n : WorksheetOrder) {
        if (name == n)
            return i;
        ++i;
    }
    return i;
}

// Joins the references of the area's first and last cells with a colon, the form that load splits
// again.
QString areaText(const MergedArea &a)
{
    return CellReference(a.firstRow, a.firstColumn) + QLatin1Char(':') + CellReference(a.lastRow, a.lastColumn);
}

} // namespace

// Fails when the XML does not parse, has no sheetData, or has rows or cells out of order.
// parse_ws_pcdata_single keeps text that is only whitespace when it is an element's single child,
// so a text of spaces survives the round trip.
bool SheetEditor::load(const QByteArray &xml, const QStringList &sharedStrings, const QSet<int> &textStyles)
{
    if (!m_doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata_single))
        return false;
    m_sheetData = worksheet().child("sheetData");
    if (!m_sheetData)
        return false;
    m_shared = sharedStrings;
    m_textStyles = textStyles;
    // Rows and cells get explicit numbers so that later moves can rely on them.
    int nextRow = 1;
    for (pugi::xml_node r : m_sheetData.children("row")) {
        // A row without r takes the number after the previous row. A number that does not grow, or
        // that exceeds MaxSheetRows, rejects the sheet. For example, rows r=3, (none), r=4 become
        // 3 and 4, and then the last row fails because 4 < 5.
        const int number = r.attribute("r").as_int(nextRow);
        if (number < nextRow || number > MaxSheetRows)
            return false;
        setRowNumber(r, number);
        nextRow = number + 1;
        int nextColumn = 1;
        for (pugi::xml_node c : r.children("c")) {
            // A cell whose reference does not parse (p.row is 0) takes the column after the
            // previous cell. A parsed reference keeps only its column, because the row number
            // always comes from the row element.
            const CellPosition p = ParseCellReference(QString::fromLatin1(c.attribute("r").value()));
            const int column = p.row ? p.column : nextColumn;
            if (column < nextColumn)
                return false;
            nextColumn = column + 1;
            // The attribute is created when missing and then rewritten, so every cell ends up with
            // a reference built from its row number and column.
            if (!c.attribute("r"))
                c.append_attribute("r");
            c.attribute("r").set_value(CellReference(number, column).toLatin1().constData());
        }
    }
    // Merged areas are held in m_merged from here on, and save rebuilds mergeCells from that list.
    // A ref without a colon is read as a one-cell area, and a ref whose ends do not parse is
    // dropped.
    for (pugi::xml_node m : worksheet().child("mergeCells").children("mergeCell")) {
        const QStringList ends = QString::fromLatin1(m.attribute("ref").value()).split(QLatin1Char(':'));
        const CellPosition a = ParseCellReference(ends.value(0));
        const CellPosition b = ParseCellReference(ends.value(1, ends.value(0)));
        if (a.row && b.row)
            m_merged.append({a.row, a.column, b.row, b.column});
    }
    worksheet().remove_child("dimension");   // recomputed by the reader
    return true;
}

// The const method edits the document through a cast. mergeCells is always rebuilt from the list.
// rowBreaks is replaced by the added breaks only when some were added; otherwise the sheet's own
// breaks are left untouched.
QByteArray SheetEditor::save() const
{
    auto *self = const_cast<SheetEditor *>(this);
    pugi::xml_node ws = self->worksheet();
    ws.remove_child("mergeCells");
    if (!m_merged.isEmpty()) {
        // worksheetChild places the new mergeCells at its schema position, after sheetData and
        // before rowBreaks, drawing and the rest.
        pugi::xml_node merges = self->worksheetChild("mergeCells");
        merges.append_attribute("count").set_value(int(m_merged.size()));
        for (const MergedArea &a : m_merged)
            merges.append_child("mergeCell").append_attribute("ref").set_value(areaText(a).toLatin1().constData());
    }
    if (!m_rowBreaks.isEmpty()) {
        ws.remove_child("rowBreaks");
        pugi::xml_node breaks = self->worksheetChild("rowBreaks");
        breaks.append_attribute("count").set_value(int(m_rowBreaks.size()));
        // Each break is written as manual and spanning up to MaxSheetColumns - 1, with id set to
        // the row the break follows.
        breaks.append_attribute("manualBreakCount").set_value(int(m_rowBreaks.size()));
        for (int row : m_rowBreaks) {
            pugi::xml_node brk = breaks.append_child("brk");
            brk.append_attribute("id").set_value(row);
            brk.append_attribute("max").set_value(MaxSheetColumns - 1);
            brk.append_attribute("man").set_value(1);
        }
    }
    std::ostringstream out;
    // format_raw writes the document without indentation, so no whitespace is added between
    // elements.
    m_doc.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

// Takes the number of the last row element that has any child; rows are in increasing order, so
// that is the highest filled row. The result then extends to the bottom of any merged area
// reaching further down. It is 0 when the sheet has neither.
int SheetEditor::lastRow() const
{
    int last = 0;
    for (pugi::xml_node r : m_sheetData.children("row"))
        if (r.first_child())
            last = r.attribute("r").as_int();
    for (const MergedArea &a : m_merged)
        last = qMax(last, a.lastRow);
    return last;
}

// Linear scan that stops at the first row numbered above the one sought. This relies on the
// increasing numbers that load checked and that the row edits keep.
pugi::xml_node SheetEditor::row(int number) const
{
    for (pugi::xml_node r : m_sheetData.children("row")) {
        const int n = r.attribute("r").as_int();
        if (n == number)
            return r;
        if (n > number)
            break;
    }
    return {};
}

QList<pugi::xml_node> SheetEditor::cells(pugi::xml_node row) const
{
    QList<pugi::xml_node> list;
    for (pugi::xml_node c : row.children("c"))
        list.append(c);
    return list;
}

// Reads the column back from the r attribute that load and setRowNumber keep current.
int SheetEditor::cellColumn(pugi::xml_node cell)
{
    return ParseCellReference(QString::fromLatin1(cell.attribute("r").value())).column;
}

// A cell holding a formula gives an empty text, even when it caches a string result. A
// shared-string index that is missing, not a number or out of range also gives an empty text.
QString SheetEditor::cellText(pugi::xml_node cell) const
{
    const std::string_view type = cell.attribute("t").value();
    if (cell.child("f"))
        return {};
    if (type == "inlineStr")
        return StringItemText(cell.child("is"));
    if (type == "s") {
        const int index = cell.child("v").text().as_int(-1);
        return index >= 0 && index < m_shared.size() ? m_shared.at(index) : QString();
    }
    if (type == "str")
        return QString::fromUtf8(cell.child_value("v"));
    return {};
}

// Clears the value and any formula, then writes the text inline with xml:space="preserve" so
// leading and trailing spaces are kept. An empty text leaves the cell with neither type nor
// content; its other attributes, such as the style, remain.
void SheetEditor::setCellText(pugi::xml_node cell, const QString &text) const
{
    cell.remove_children();
    if (!cell.attribute("t"))
        cell.append_attribute("t");
    if (text.isEmpty()) {
        cell.remove_attribute("t");
        return;
    }
    cell.attribute("t").set_value("inlineStr");
    pugi::xml_node t = cell.append_child("is").append_child("t");
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(text.toUtf8().constData());
}

// A cell without an s attribute is checked as style 0.
bool SheetEditor::isTextFormatted(pugi::xml_node cell) const
{
    return m_textStyles.contains(cell.attribute("s").as_int(0));
}

// Removing t leaves the cell untyped, which the reader handles as a number; the value text comes
// from NumberText.
void SheetEditor::setCellNumber(pugi::xml_node cell, double value) const
{
    cell.remove_children();
    cell.remove_attribute("t");
    cell.append_child("v").text().set(NumberText(value).toLatin1().constData());
}

// Prepending r puts it first among the row's attributes. Each cell's reference is rebuilt from the
// new row number and its own column. Cells whose column reads as 0 are left as they are.
void SheetEditor::setRowNumber(pugi::xml_node row, int number) const
{
    if (!row.attribute("r"))
        row.prepend_attribute("r");
    row.attribute("r").set_value(number);
    for (pugi::xml_node c : row.children("c")) {
        const int column = cellColumn(c);
        if (column)
            c.attribute("r").set_value(CellReference(number, column).toLatin1().constData());
    }
}

// Rewrites every formula in the row through one mapping. A referenced row after insertedAfter
// moves down by insertedCount; a reference not flagged as anchored also moves by shift. The result
// is clamped to 1..MaxSheetRows. For example, with insertedAfter 5, insertedCount 2 and shift 0,
// row 7 becomes 9 and row 5 stays. With shift 10 and no insertion, an unanchored 3 becomes 13. The
// last two arguments pass the inserted block to MapFormulaRows, and both are 0 when nothing is
// inserted.
void SheetEditor::mapFormulas(pugi::xml_node row, int shift, int insertedAfter, int insertedCount) const
{
    const RowMapping mapping = [&](int r, bool anchored) {
        int mapped = (insertedCount > 0 && r > insertedAfter) ? r + insertedCount : r;
        if (!anchored)
            mapped += shift;
        return qBound(1, mapped, MaxSheetRows);
    };
    for (pugi::xml_node c : row.children("c")) {
        pugi::xml_node f = c.child("f");
        if (!f)
            continue;
        const QString formula = QString::fromUtf8(f.text().get());
        if (!formula.isEmpty())
            f.text().set(MapFormulaRows(formula, mapping, insertedCount > 0 ? insertedAfter : 0,
                                        insertedAfter + insertedCount).toUtf8().constData());
        // The ref range on the formula element is mapped the same way, so it keeps matching the
        // moved cells.
        if (pugi::xml_attribute ref = f.attribute("ref"))
            ref.set_value(MapRangeRows(QString::fromLatin1(ref.value()), mapping).toLatin1().constData());
        c.remove_child("v");   // the cached result is stale; the workbook is recalculated on opening
    }
}

// Renumbers the rows after `after`, moves merged-area edges and page breaks lying after it, and
// maps the formulas in every row, since a formula above the insertion can refer below it. For
// example, with after=4 and by=2, row 5 becomes 7, an area over rows 3..5 becomes 3..7, and a
// break at 4 stays. No row elements are created for the gap.
void SheetEditor::insertRowsBelow(int after, int by)
{
    if (by <= 0)
        return;
    for (pugi::xml_node r : m_sheetData.children("row")) {
        const int number = r.attribute("r").as_int();
        if (number > after)
            setRowNumber(r, number + by);
        mapFormulas(r, 0, after, by);
    }
    for (MergedArea &a : m_merged) {
        if (a.firstRow > after)
            a.firstRow += by;
        if (a.lastRow > after)
            a.lastRow += by;
    }
    for (int &b : m_rowBreaks)
        if (b > after)
            b += by;
}

// Inserts a copy of the source row, or an empty row when the source is absent, before the first
// row numbered above target, so row order holds. It then renumbers the copy and shifts its
// unanchored formula rows by target - source. An existing row numbered target is not replaced,
// which is why copyRows asks for rows that do not exist yet.
void SheetEditor::copyRow(int source, int target)
{
    const pugi::xml_node from = row(source);
    pugi::xml_node before;   // the first row after the target
    for (pugi::xml_node r : m_sheetData.children("row"))
        if (r.attribute("r").as_int() > target) {
            before = r;
            break;
        }
    pugi::xml_node copy;
    if (from)
        copy = before ? m_sheetData.insert_copy_before(from, before) : m_sheetData.append_copy(from);
    else
        copy = before ? m_sheetData.insert_child_before("row", before) : m_sheetData.append_child("row");
    setRowNumber(copy, target);
    mapFormulas(copy, target - source, 0, 0);
}

// Rows are copied one at a time from first upward. Afterwards, every merged area lying wholly
// inside first..last is duplicated offset rows down; the loop walks a snapshot because it appends
// to m_merged. For example, with first 2, last 4 and offset 3, rows 2..4 land on 5..7, and an area
// over rows 3..4 gets a twin at 6..7.
void SheetEditor::copyRows(int first, int last, int offset)
{
    for (int r = first; r <= last; ++r)
        copyRow(r, r + offset);
    const QList<MergedArea> merged = m_merged;
    for (const MergedArea &a : merged)
        if (a.firstRow >= first && a.lastRow <= last)
            m_merged.append({a.firstRow + offset, a.firstColumn, a.lastRow + offset, a.lastColumn});
}

// Duplicate rows are ignored, and breaks keep the order in which they were added.
void SheetEditor::addRowBreak(int row)
{
    if (!m_rowBreaks.contains(row))
        m_rowBreaks.append(row);
}

// Matches only an area whose top-left cell is at row, column. Any other cell, including one inside
// an area, yields a one-cell area of itself.
MergedArea SheetEditor::mergedAreaAt(int row, int column) const
{
    for (const MergedArea &a : m_merged)
        if (a.firstRow == row && a.firstColumn == column)
            return a;
    return {row, column, row, column};
}

// Returns an existing child of that name, or inserts a new one before the first child that sorts
// after it in WorksheetOrder, appending when none does. For example, a new drawing (order 29) goes
// after pageSetup (21) and before tableParts (37) or extLst (38).
pugi::xml_node SheetEditor::worksheetChild(const char *name)
{
    pugi::xml_node ws = worksheet();
    if (pugi::xml_node existing = ws.child(name))
        return existing;
    const int order = orderOf(name);
    for (pugi::xml_node child : ws.children())
        if (orderOf(child.name()) > order)
            return ws.insert_child_before(name, child);
    return ws.append_child(name);
}

} // namespace output::Internal
