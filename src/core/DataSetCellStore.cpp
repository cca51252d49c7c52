/*
 * Keeps packet rows compact and turns single cells into Values on demand. appendRow records where
 * a row's words begin, copies its null bitmap and makes room for its non-null cells, which the
 * decoder then fills in column order; newText and blobWord supply the words for text and blob
 * cells. Reading finds a cell's word by subtracting the nulls before its column from the column
 * index. cellOfWord then rebuilds the Value according to the column's kind.
 */
#include "DataSetCellStore.h"

#include <QtEndian>
#include <bit>
#include <cstring>

namespace core::Internal {

// The null bitmap has one bit per column, rounded up to whole bytes: 10 columns take 2 bytes.
CellStore::CellStore(std::vector<FieldKind> kinds) : m_kinds(std::move(kinds)), m_bitmapBytes(qsizetype((m_kinds.size() + 7) / 8)) {}

void CellStore::reserveRows(qsizetype rows)
{
    m_rowStarts.reserve(size_t(rows));
    m_nulls.reserve(size_t(rows * m_bitmapBytes));
}

quint64 *CellStore::appendRow(const uchar *nullBitmap)
{
    const qsizetype start = qsizetype(m_words.size());
    m_rowStarts.push_back(start);
    m_nulls.insert(m_nulls.end(), nullBitmap, nullBitmap + m_bitmapBytes);
    const int row = rowCount() - 1;
    // Only non-null cells get a word: 5 columns with 2 nulls add 3 words. The resize may
    // reallocate, which is why the returned pointer lasts only until the next append.
    m_words.resize(size_t(start + columnCount() - nullsBefore(row, columnCount())));
    return m_words.data() + start;
}

// How many of the row's cells before `column` are null (the bits past the last column do not count).
qsizetype CellStore::nullsBefore(int row, int column) const
{
    const uchar *bits = nullBitmapOf(row);
    qsizetype nulls = 0;
    int done = 0;
    // Whole 64-bit chunks are counted first; the remainder below is masked so bits at and past
    // `column` are ignored.
    for (; column - done >= 64; done += 64)
        nulls += std::popcount(qFromLittleEndian<quint64>(bits + done / 8));
    if (column > done) {
        quint64 rest = 0;
        // Only the bytes that hold the remaining bits are copied, so the read never runs past the
        // row's bitmap. For column 10: done stays 0, 2 bytes are copied and the mask is 0x3FF.
        std::memcpy(&rest, bits + done / 8, size_t((column - done + 7) / 8));
        rest = qFromLittleEndian(rest) & ((quint64(1) << (column - done)) - 1);
        nulls += std::popcount(rest);
    }
    return nulls;
}

quint64 CellStore::newText(qsizetype units, char16_t *&to)
{
    if (units == 0) {
        static char16_t nothing = u'\0';   // an empty text takes no room; it is read as the shared empty text
        to = &nothing;
        return 0;
    }
    // One extra unit for the terminating 0 that each block text keeps.
    const qsizetype needed = units + 1;
    // Texts needing more than BlockUnits/8 (2048) units get their own QString; the word is
    // OwnTextFlag plus the index into m_ownTexts.
    if (needed > BlockUnits / 8) {
        m_ownTexts.emplace_back(units, Qt::Uninitialized);
        to = reinterpret_cast<char16_t *>(m_ownTexts.back().data());
        return OwnTextFlag | quint64(m_ownTexts.size() - 1);
    }
    // m_blockUsed starts at BlockUnits, so the first short text always allocates the first block.
    if (m_blockUsed + needed > BlockUnits) {
        m_blocks.emplace_back(QTypedArrayData<char16_t>::allocate(BlockUnits));
        Q_CHECK_PTR(m_blocks.back().ptr);
        m_blockUsed = 0;
    }
    // The position counts across all blocks and is packed in the high 32 bits, with the length in
    // the low 32. In block 1 with 100 units used, the position is 16484; reading divides it back
    // into block 1 and offset 100.
    const qsizetype position = qsizetype(m_blocks.size() - 1) * BlockUnits + m_blockUsed;
    to = m_blocks.back().ptr + m_blockUsed;
    to[units] = u'\0';
    m_blockUsed += needed;
    return (quint64(position) << 32) | quint64(units);
}

QStringView CellStore::textView(quint64 word) const
{
    if (word & OwnTextFlag)
        return m_ownTexts[size_t(word & ~OwnTextFlag)];
    const qsizetype position = qsizetype(word >> 32);
    const qsizetype units = qsizetype(word & 0xFFFFFFFFu);
    if (units == 0)
        return QStringView(u"", 0);
    return QStringView(m_blocks[size_t(position / BlockUnits)].ptr + position % BlockUnits, units);
}

QString CellStore::text(quint64 word) const
{
    if (word & OwnTextFlag)
        return m_ownTexts[size_t(word & ~OwnTextFlag)];
    const qsizetype position = qsizetype(word >> 32);
    const qsizetype units = qsizetype(word & 0xFFFFFFFFu);
    if (units == 0)
        return QString(0, Qt::Uninitialized);   // shared by every empty text, and not null
    // Copying the DataPointer takes a reference on the block, then narrows it to this text's
    // slice. The trailing 0 written by newText lets the result behave as a complete QString.
    QString::DataPointer shared(m_blocks[size_t(position / BlockUnits)]);   // one more reference on the block
    shared.ptr += position % BlockUnits;
    shared.size = units;
    return QString(std::move(shared));
}

quint64 CellStore::blobWord(QByteArray bytes)
{
    m_blobs.push_back(std::move(bytes));
    return quint64(m_blobs.size() - 1);
}

Value CellStore::cell(int row, int column) const
{
    if (isNull(row, column))
        return Value();
    // Example: a row starting at word 12, column 3 and one null before it gives word 14.
    const qsizetype at = qsizetype(m_rowStarts[size_t(row)]) + column - nullsBefore(row, column);
    return cellOfWord(m_kinds[size_t(column)], m_words[size_t(at)]);
}

void CellStore::readRow(int row, std::vector<Value> &out) const
{
    out.resize(m_kinds.size());
    // The word pointer advances only past non-null cells, matching the order appendRow laid them
    // out in.
    const quint64 *word = m_words.data() + m_rowStarts[size_t(row)];
    for (int c = 0; c < columnCount(); ++c)
        out[size_t(c)] = isNull(row, c) ? Value() : cellOfWord(m_kinds[size_t(c)], *word++);
}

Value CellStore::cellOfWord(FieldKind kind, quint64 word) const
{
    switch (kind) {
    case FieldKind::ShortInt: case FieldKind::SmallInt: case FieldKind::Integer: case FieldKind::LargeInt:
        return Value(qint64(word));
    case FieldKind::Boolean: return Value(word != 0);
    case FieldKind::Float: case FieldKind::Single: return Value(std::bit_cast<double>(word));
    case FieldKind::Currency: return Value(Currency::fromScaled(qint64(word)));
    case FieldKind::Date: return Value(QDate::fromJulianDay(qint64(word)));
    case FieldKind::Time: return Value(QTime::fromMSecsSinceStartOfDay(int(word)));
    case FieldKind::DateTime:
        // The high bits hold the Julian day and the low MsecsBits bits the milliseconds, as
        // dateTimeWord packs them.
        return Value(wallClockDateTime(QDate::fromJulianDay(qint64(word >> MsecsBits)),
                                       QTime::fromMSecsSinceStartOfDay(int(word & ((quint64(1) << MsecsBits) - 1)))));
    case FieldKind::Blob: return Value(m_blobs[size_t(word)]);
    default: return Value(text(word));   // bcd and the text kinds
    }
}

} // namespace core::Internal
