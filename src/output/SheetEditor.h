#pragma once
// Editing one worksheet's XML in place: cell texts and numbers, moving and copying rows with their merged
// areas and formulas. Styles, row heights and everything else the sheet holds stay as they are.
#include <QList>
#include <QSet>
#include <QStringList>
#include <pugixml.hpp>

namespace output::Internal {

struct MergedArea {
    int firstRow, firstColumn, lastRow, lastColumn;
};

class SheetEditor final {
public:
    // Parses the sheet; false when it is damaged.
    bool load(const QByteArray &xml, const QStringList &sharedStrings, const QSet<int> &textStyles);
    QByteArray save() const;

    int lastRow() const;
    pugi::xml_node row(int number) const;              // empty node when the row is not in the sheet
    QList<pugi::xml_node> cells(pugi::xml_node row) const;
    static int cellColumn(pugi::xml_node cell);

    QString cellText(pugi::xml_node cell) const;       // texts only; numbers and formulas give ""
    void setCellText(pugi::xml_node cell, const QString &text) const;
    bool isTextFormatted(pugi::xml_node cell) const;
    void setCellNumber(pugi::xml_node cell, double value) const;

    // Rows below `after` move down by `by`; a range ending at `after` grows to cover the moved-in rows.
    void insertRowsBelow(int after, int by);
    // Copies rows first..last (cells, heights, merged areas within them) `offset` rows down, where no rows exist
    // yet; relative references in their formulas move with them.
    void copyRows(int first, int last, int offset);
    // Adds a manual page break below the row.
    void addRowBreak(int row);

    MergedArea mergedAreaAt(int row, int column) const;
    pugi::xml_node worksheet() const { return m_doc.child("worksheet"); }
    // Inserts a child of the worksheet at its place in the schema's order.
    pugi::xml_node worksheetChild(const char *name);

private:
    void copyRow(int source, int target);
    void setRowNumber(pugi::xml_node row, int number) const;
    void mapFormulas(pugi::xml_node row, int shift, int insertedAfter, int insertedCount) const;

    pugi::xml_document m_doc;
    pugi::xml_node m_sheetData;
    QStringList m_shared;
    QSet<int> m_textStyles;
    QList<MergedArea> m_merged;
    QList<int> m_rowBreaks;
};

} // namespace output::Internal
