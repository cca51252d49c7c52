#include "DataSetCellStore.h"

#include <bit>
#include <cstring>

namespace core::Internal {

CellStore::CellStore(std::vector<FieldKind> kinds) : m_kinds(std::move(kinds)), m_bitmapBytes(qsizetype((m_kinds.size() + 7) / 8)) {}

void CellStore::reserveRows(qsizetype rows)
{
    m_words.reserve(size_t(rows * columnCount()));
    m_nulls.reserve(size_t(rows * m_bitmapBytes));
}

int CellStore::appendRow(const uchar *nullBitmap)
{
    m_words.resize(m_words.size() + size_t(columnCount()));
    m_nulls.insert(m_nulls.end(), nullBitmap, nullBitmap + m_bitmapBytes);
    return m_rows++;
}

quint64 CellStore::newText(qsizetype units, char16_t *&to)
{
    if (units == 0) {
        static char16_t nothing = u'\0';   // an empty text takes no room; it is read as the shared empty text
        to = &nothing;
        return 0;
    }
    const qsizetype needed = units + 1;
    if (needed > BlockUnits / 8) {
        m_ownTexts.emplace_back(units, Qt::Uninitialized);
        to = reinterpret_cast<char16_t *>(m_ownTexts.back().data());
        return OwnTextFlag | quint64(m_ownTexts.size() - 1);
    }
    if (m_blockUsed + needed > BlockUnits) {
        m_blocks.emplace_back(QTypedArrayData<char16_t>::allocate(BlockUnits));
        Q_CHECK_PTR(m_blocks.back().ptr);
        m_blockUsed = 0;
    }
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
    const quint64 word = m_words[size_t(qsizetype(row) * columnCount() + column)];
    switch (m_kinds[size_t(column)]) {
    case FieldKind::ShortInt: case FieldKind::SmallInt: case FieldKind::Integer: case FieldKind::LargeInt:
        return Value(qint64(word));
    case FieldKind::Boolean: return Value(word != 0);
    case FieldKind::Float: case FieldKind::Single: return Value(std::bit_cast<double>(word));
    case FieldKind::Currency: return Value(Currency::fromScaled(qint64(word)));
    case FieldKind::Date: return Value(QDate::fromJulianDay(qint64(word)));
    case FieldKind::Time: return Value(QTime::fromMSecsSinceStartOfDay(int(word)));
    case FieldKind::DateTime:
        return Value(wallClockDateTime(QDate::fromJulianDay(qint64(word >> MsecsBits)),
                                       QTime::fromMSecsSinceStartOfDay(int(word & ((quint64(1) << MsecsBits) - 1)))));
    case FieldKind::Blob: return Value(m_blobs[size_t(word)]);
    default: return Value(text(word));   // bcd and the text kinds
    }
}

void CellStore::readRow(int row, std::vector<Value> &out) const
{
    out.resize(m_kinds.size());
    for (int c = 0; c < columnCount(); ++c)
        out[size_t(c)] = cell(row, c);
}

} // namespace core::Internal
