#pragma once
// The rows a data set loaded from a packet, kept compact until one of them changes (internal to core).
#include "Value.h"

#include <vector>

namespace core::Internal {

// One flat array of 8-byte cell words, row after row and only for the cells that are not null, with the packet's
// null bitmaps beside it and the texts copied into a few shared blocks. A cell becomes a Value only when it is
// read; a text read is a QString that shares its block (no copy), so it stays valid after the store is gone.
// Filled once by the decoder and never changed afterwards, so copies of a data set share it.
class CellStore final {
public:
    explicit CellStore(std::vector<FieldKind> kinds);

    int columnCount() const { return int(m_kinds.size()); }
    int rowCount() const { return int(m_rowStarts.size()); }
    void reserveRows(qsizetype rows);

    // ---- filling (the decoder): a new row with the packet's null bitmap; returns where its cells that are not null
    // go, in column order (valid until the next row is appended)
    quint64 *appendRow(const uchar *nullBitmap);
    bool isNull(int row, int column) const { return nullBitmapOf(row)[column / 8] & (1u << (column % 8)); }
    // The words of the kinds that hold more than a number. A text gets room for its units, which the caller
    // writes at `to` before anything else is added.
    quint64 newText(qsizetype units, char16_t *&to);
    QStringView textView(quint64 word) const;
    quint64 blobWord(QByteArray bytes);
    static quint64 dateTimeWord(qint64 julianDay, quint32 msecs) { return (quint64(julianDay) << MsecsBits) | msecs; }

    // ---- reading
    Value cell(int row, int column) const;
    void readRow(int row, std::vector<Value> &out) const;

private:
    static constexpr int MsecsBits = 27;   // a day has fewer than 2^27 milliseconds
    static constexpr qsizetype BlockUnits = 16 * 1024;
    static constexpr quint64 OwnTextFlag = quint64(1) << 63;

    const uchar *nullBitmapOf(int row) const { return m_nulls.data() + qsizetype(row) * m_bitmapBytes; }
    qsizetype nullsBefore(int row, int column) const;
    QString text(quint64 word) const;
    Value cellOfWord(FieldKind kind, quint64 word) const;

    std::vector<FieldKind> m_kinds;
    qsizetype m_bitmapBytes;
    std::vector<quint64> m_words;
    std::vector<qsizetype> m_rowStarts;           // where each row's words begin
    std::vector<uchar> m_nulls;
    std::vector<QString::DataPointer> m_blocks;   // short texts, each followed by a 0 as QString::utf16() promises
    qsizetype m_blockUsed = BlockUnits;
    std::vector<QString> m_ownTexts;              // long texts keep an allocation of their own
    std::vector<QByteArray> m_blobs;
};

} // namespace core::Internal
