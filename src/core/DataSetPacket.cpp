// The binary packet form of a DataSet (docs/packet-format.md) and the files that hold it.
#include "DataSetImpl.h"
#include "Packet.h"
#include "PacketWriter.h"

#include <QFile>
#include <QSet>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace core {

using Internal::CellStore;
using Internal::Row;

namespace {

// The four bytes every packet starts with; decode refuses anything else before reading further.
constexpr char Magic[4] = {'Y', 'C', 'D', 'P'};
// decode accepts only this exact version byte, not a range of versions.
constexpr quint8 FormatVersion = 1;
// Bit of the packet flags byte for a delta packet, whose rows each carry a state byte and, when
// modified, a second record of original values; decode refuses any other set bit.
constexpr quint8 DeltaFlag = 0x01;
// Per-field flag bits, which may combine: 0x03 is a required read-only field.
constexpr quint8 RequiredFlag = 0x01;
constexpr quint8 ReadOnlyFlag = 0x02;
// Times are milliseconds since midnight, so a valid one is below this; 86399999 is the last
// millisecond of a day.
constexpr quint32 MillisecondsPerDay = 86400000;
// Fixed at compile time: on a little-endian host UTF-16 text is copied as raw bytes, elsewhere
// unit by unit.
constexpr bool LittleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

// ---- writing

class Writer {
public:
    // Appends little-endian data to a buffer sized ahead from an estimate, at least 64 bytes;
    // m_used, not the buffer size, is the output length until take() truncates to it.
    explicit Writer(qsizetype expected) { m_buf.resize(std::max<qsizetype>(expected, 64)); }

    void bytes(const void *data, qsizetype n)
    {
        char *p = grow(n);
        // The copy is skipped for zero bytes, so an empty source pointer never reaches memcpy.
        if (n > 0)
            std::memcpy(p, data, size_t(n));
    }
    template<typename T> void number(T v)
    {
        // qToLittleEndian orders the bytes little-endian whatever the host, so a packet reads the
        // same on any machine.
        const T le = qToLittleEndian(v);
        bytes(&le, sizeof le);
    }
    void u8(quint8 v) { *grow(1) = char(v); }
    // The double's bit pattern goes out as a 64-bit little-endian integer; memcpy copies the bits
    // without a pointer cast.
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        number(bits);
    }
    // A text is a 32-bit count of UTF-16 units and then two bytes per unit: "ab" takes 4 + 4 = 8
    // bytes.
    void text(QStringView s)
    {
        number(quint32(s.size()));
        if constexpr (LittleEndianHost) {
            bytes(s.constData(), s.size() * 2);
        } else {
            for (QChar c : s)
                number(quint16(c.unicode()));
        }
    }
    void blob(QByteArrayView b)
    {
        number(quint32(b.size()));
        bytes(b.data(), b.size());
    }
    // UTF-8 decoded as QString::fromUtf8 does (a leading BOM dropped, a bad byte one replacement character),
    // through the scratch buffer instead of a string of its own.
    void utf8Text(QByteArrayView utf8, std::vector<char16_t> &scratch)
    {
        if constexpr (!LittleEndianHost) {
            text(QString::fromUtf8(utf8));
            return;
        }
        scratch.resize(size_t(utf8.size()));   // UTF-16 never takes more units than UTF-8 bytes
        // Stateless, so each text is decoded on its own with nothing carried over from the
        // previous cell.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QChar *end = decoder.appendToBuffer(reinterpret_cast<QChar *>(scratch.data()), utf8);
        const qsizetype units = end - reinterpret_cast<const QChar *>(scratch.data());
        // The unit count is known only after decoding, so it is written now, ahead of the units
        // copied from scratch.
        number(quint32(units));
        bytes(scratch.data(), units * 2);
    }
    // Overwrites eight bytes written earlier at offset with a double's bits; nothing grows, so
    // offset must lie within the output already written.
    void rewriteF64(qsizetype offset, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian(bits, at(offset));
    }
    qsizetype used() const { return m_used; }
    // Reserves n bytes to fill later (the null bitmap of a row).
    qsizetype reserve(qsizetype n)
    {
        const qsizetype at = m_used;
        // Zeroed so every cell starts as present; null bits are OR-ed in afterwards.
        std::memset(grow(n), 0, size_t(n));
        return at;
    }
    // The pointer is good only until the next grow, which may reallocate, so callers use it at
    // once.
    char *at(qsizetype offset) { return m_buf.data() + offset; }

    QByteArray take()
    {
        m_buf.truncate(m_used);
        return std::move(m_buf);
    }

private:
    // Doubles the buffer, or grows to exactly the needed size when doubling is not enough: 64
    // bytes used of 64 plus a 10-byte write grows to 128.
    char *grow(qsizetype n)
    {
        if (m_used + n > m_buf.size())
            m_buf.resize(std::max(m_buf.size() * 2, m_used + n));
        char *p = m_buf.data() + m_used;
        m_used += n;
        return p;
    }
    QByteArray m_buf;
    qsizetype m_used = 0;
};

void writeValue(Writer &w, FieldKind kind, const Value &v)
{
    // std::get assumes the storage alternative matches the kind; writeRecord calls this only after
    // storageFits confirmed it.
    const auto &s = v.storage();
    switch (kind) {
    case FieldKind::ShortInt: w.number(qint8(std::get<qint64>(s))); break;
    case FieldKind::SmallInt: w.number(qint16(std::get<qint64>(s))); break;
    case FieldKind::Integer: w.number(qint32(std::get<qint64>(s))); break;
    case FieldKind::LargeInt: w.number(std::get<qint64>(s)); break;
    case FieldKind::Boolean: w.u8(std::get<bool>(s) ? 1 : 0); break;
    case FieldKind::Float: case FieldKind::Single: w.f64(std::get<double>(s)); break;
    // Currency goes out as its scaled 64-bit integer, not as a double.
    case FieldKind::Currency: w.number(std::get<Currency>(s).scaled()); break;
    case FieldKind::Date: w.number(qint32(std::get<QDate>(s).toJulianDay())); break;
    case FieldKind::Time: w.number(quint32(std::get<QTime>(s).msecsSinceStartOfDay())); break;
    // A date-time is the Julian day followed by the milliseconds since midnight, eight bytes in
    // all.
    case FieldKind::DateTime: {
        const QDateTime &dt = std::get<QDateTime>(s);
        w.number(qint32(dt.date().toJulianDay()));
        w.number(quint32(dt.time().msecsSinceStartOfDay()));
        break;
    }
    case FieldKind::Blob: w.blob(std::get<QByteArray>(s)); break;
    default: w.text(std::get<QString>(s)); break;   // bcd and the text kinds
    }
}

// Storage that matches the kind exactly; anything else is written as null (rows are coerced when set).
bool storageFits(FieldKind kind, const Value &v)
{
    const auto &s = v.storage();
    switch (kind) {
    case FieldKind::ShortInt: case FieldKind::SmallInt: case FieldKind::Integer: case FieldKind::LargeInt:
        return std::holds_alternative<qint64>(s);
    case FieldKind::Boolean: return std::holds_alternative<bool>(s);
    case FieldKind::Float: case FieldKind::Single: return std::holds_alternative<double>(s);
    case FieldKind::Currency: return std::holds_alternative<Currency>(s);
    // An invalid date, time or date-time does not fit and is written as null.
    case FieldKind::Date: return std::holds_alternative<QDate>(s) && std::get<QDate>(s).isValid();
    case FieldKind::Time: return std::holds_alternative<QTime>(s) && std::get<QTime>(s).isValid();
    case FieldKind::DateTime: return std::holds_alternative<QDateTime>(s) && std::get<QDateTime>(s).isValid();
    case FieldKind::Blob: return std::holds_alternative<QByteArray>(s);
    default: return std::holds_alternative<QString>(s);
    }
}

// A record is a null bitmap, one bit per field with field 0 in the lowest bit, then only the
// non-null cells: 10 fields take 2 bitmap bytes, and a null field 9 sets bit 1 of the second byte.
void writeRecord(Writer &w, const std::vector<FieldKind> &kinds, const std::vector<Value> &values)
{
    // The bitmap is reserved before the cells so its offset stays fixed; each bit is set through
    // at(), taken afresh because writing cells may move the buffer.
    const qsizetype bitmap = w.reserve(qsizetype((kinds.size() + 7) / 8));
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!storageFits(kinds[i], values[i])) {
            *w.at(bitmap + qsizetype(i / 8)) |= char(1u << (i % 8));
            continue;
        }
        writeValue(w, kinds[i], values[i]);
    }
}

// ---- reading

struct PacketError {
    QString message;
};

// Walks the packet with a cursor; every read goes through take, which throws PacketError instead
// of reading past the end, so callers need no bounds checks.
class Reader {
public:
    // Keeps raw pointers into data, so the byte array must outlive the reader unchanged.
    Reader(const QByteArray &data) : m_p(reinterpret_cast<const uchar *>(data.constData())), m_begin(m_p), m_end(m_p + data.size()) {}

    qsizetype remaining() const { return m_end - m_p; }
    qsizetype offset() const { return m_p - m_begin; }
    // The offset is taken after the bad value was read, so it points just past it.
    [[noreturn]] void fail(const QString &what) const { throw PacketError{QStringLiteral("%1 at byte %2").arg(what).arg(offset())}; }

    const uchar *take(qsizetype n, const char *what)
    {
        // A negative count is refused as well as one larger than the bytes left.
        if (n < 0 || n > remaining())
            fail(QStringLiteral("truncated packet: %1 needs %2 bytes, %3 left").arg(QLatin1String(what)).arg(n).arg(remaining()));
        const uchar *p = m_p;
        m_p += n;
        return p;
    }
    template<typename T> T number(const char *what) { return qFromLittleEndian<T>(take(sizeof(T), what)); }
    quint8 u8(const char *what) { return *take(1, what); }
    // The little-endian units of a text, checked to lie within the packet.
    struct Units {
        const uchar *bytes;
        qsizetype count;
    };
    Units textUnits()
    {
        const quint32 units = number<quint32>("a text length");
        // The count is compared with half the bytes left, so its doubled size is computed only
        // once the count is known to fit.
        if (qsizetype(units) > remaining() / 2)
            fail(QStringLiteral("truncated packet: a text of %1 characters does not fit in %2 bytes").arg(units).arg(remaining()));
        return {take(qsizetype(units) * 2, "a text"), qsizetype(units)};
    }
    QByteArray blob()
    {
        const quint32 n = number<quint32>("a blob length");
        const uchar *p = take(qsizetype(n), "a blob");
        // The bytes are copied into a new array, so the blob does not depend on the packet buffer.
        return QByteArray(reinterpret_cast<const char *>(p), qsizetype(n));
    }

private:
    const uchar *m_p;
    const uchar *m_begin;
    const uchar *m_end;
};

qint64 readDay(Reader &r)
{
    const qint32 day = r.number<qint32>("a date");
    // The Julian day is checked with isSupportedDate before it reaches the store.
    if (!isSupportedDate(QDate::fromJulianDay(day)))
        r.fail(QStringLiteral("invalid date %1").arg(day));
    return day;
}

quint32 readMsecs(Reader &r)
{
    const quint32 ms = r.number<quint32>("a time");
    if (ms >= MillisecondsPerDay)
        r.fail(QStringLiteral("invalid time %1").arg(ms));
    return ms;
}

// The form the encoder writes: "-"? digits without leading zeros, then "." and digits not ending in "0".
bool isCanonicalDecimal(QStringView text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype wholeStart = i;
    while (i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9')
        ++i;
    const qsizetype wholeDigits = i - wholeStart;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[wholeStart] == u'0'))
        return false;
    if (i == text.size())
        return !(wholeStart == 1 && text == u"-0");
    // The fraction is the end of the text, so checking the whole text's last character refuses
    // "1.50".
    if (text[i] != u'.' || i + 1 == text.size() || text.endsWith(u'0'))
        return false;
    for (++i; i < text.size(); ++i) {
        if (text[i].unicode() < '0' || text[i].unicode() > '9')
            return false;
    }
    return true;
}

quint64 storeText(CellStore &store, QStringView text)
{
    char16_t *to = nullptr;
    // newText hands back room for exactly text.size() units, which is then filled with the copy.
    const quint64 word = store.newText(text.size(), to);
    std::memcpy(to, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return word;
}

quint64 readText(Reader &r, CellStore &store)
{
    const Reader::Units units = r.textUnits();
    char16_t *to = nullptr;
    const quint64 word = store.newText(units.count, to);
    if constexpr (LittleEndianHost) {
        std::memcpy(to, units.bytes, size_t(units.count) * sizeof(char16_t));
    } else {
        for (qsizetype i = 0; i < units.count; ++i)
            to[i] = qFromLittleEndian<quint16>(units.bytes + 2 * i);
    }
    return word;
}

// A canonical decimal is kept as read; any other is normalised by canonicalDecimalText and stored
// as a new text, and one that cannot be normalised fails with at most 40 of its characters in the
// message.
quint64 readDecimal(Reader &r, CellStore &store)
{
    const quint64 word = readText(r, store);
    const QStringView text = store.textView(word);
    if (isCanonicalDecimal(text))
        return word;
    const auto canonical = canonicalDecimalText(text.toString());
    if (!canonical)
        r.fail(QStringLiteral("invalid decimal \"%1\"").arg(text.left(40)));
    return storeText(store, *canonical);
}

// One cell in the store's form, checked as its kind demands.
quint64 readCell(Reader &r, FieldKind kind, CellStore &store)
{
    switch (kind) {
    case FieldKind::ShortInt: return quint64(qint64(r.number<qint8>("a shortint")));
    case FieldKind::SmallInt: return quint64(qint64(r.number<qint16>("a smallint")));
    case FieldKind::Integer: return quint64(qint64(r.number<qint32>("an integer")));
    case FieldKind::LargeInt: return r.number<quint64>("a largeint");
    case FieldKind::Boolean: {
        const quint8 b = r.u8("a boolean");
        // Only 0 and 1 are accepted; any other byte fails the packet.
        if (b > 1)
            r.fail(QStringLiteral("invalid boolean %1").arg(b));
        return b;
    }
    case FieldKind::Float: case FieldKind::Single: return r.number<quint64>("a float");   // the bits of a double
    case FieldKind::Currency: return r.number<quint64>("a currency");
    case FieldKind::Date: return quint64(readDay(r));
    case FieldKind::Time: return readMsecs(r);
    case FieldKind::DateTime: {
        // The day is read into a local first because the order in which function arguments are
        // evaluated is unspecified, and the day's bytes come before the milliseconds.
        const qint64 day = readDay(r);
        return CellStore::dateTimeWord(day, readMsecs(r));
    }
    case FieldKind::Blob: return store.blobWord(r.blob());
    case FieldKind::Bcd: return readDecimal(r, store);
    default: return readText(r, store);
    }
}

// Reads one record into a new row of the store; returns the row.
int readRecord(Reader &r, const std::vector<FieldKind> &kinds, CellStore &store)
{
    const uchar *bitmap = r.take(qsizetype((kinds.size() + 7) / 8), "a null bitmap");
    quint64 *cell = store.appendRow(bitmap);   // stays put: only appending a row moves the cells
    // A set bit means null and takes no packet bytes; the cell cursor advances only for present
    // fields, in field order, as writeRecord wrote them.
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!(bitmap[i / 8] & (1u << (i % 8))))
            *cell++ = readCell(r, kinds[i], store);
    }
    // Index of the row just appended.
    return store.rowCount() - 1;
}

// A row of a delta packet: its state and its records in the store (original -1 when it has none of its own).
struct DeltaRow {
    UpdateStatus status;
    // Store row of the current values.
    int values;
    int original;
};

struct DecodedPacket {
    std::vector<FieldDef> fields;
    bool delta = false;
    std::shared_ptr<CellStore> store;   // a plain packet's rows are the store's rows in order
    std::vector<DeltaRow> deltaRows;
};

// Reads the header, the field definitions, the row count and the rows, and then demands that no
// bytes are left; any problem throws PacketError.
DecodedPacket decode(const QByteArray &packet)
{
    Reader r(packet);
    const uchar *magic = r.take(4, "the packet mark");
    if (std::memcmp(magic, Magic, 4) != 0)
        throw PacketError{QStringLiteral("not a data packet (unknown mark)")};
    const quint8 version = r.u8("the format version");
    if (version != FormatVersion)
        throw PacketError{QStringLiteral("unsupported packet version %1").arg(version)};
    const quint8 flags = r.u8("the packet flags");
    if (flags & ~DeltaFlag)
        r.fail(QStringLiteral("unknown packet flags %1").arg(flags));
    DecodedPacket out;
    out.delta = flags & DeltaFlag;

    const quint16 fieldCount = r.number<quint16>("the field count");
    if (fieldCount == 0)
        r.fail(QStringLiteral("a packet without fields"));
    QSet<QString> seen;
    std::vector<FieldKind> kinds;
    for (quint16 i = 0; i < fieldCount; ++i) {
        const quint16 nameBytes = r.number<quint16>("a field name length");
        const uchar *name = r.take(nameBytes, "a field name");
        FieldDef def;
        // Names are trimmed and then compared case-folded, so "Name" and " name " are duplicates.
        def.name = QString::fromUtf8(reinterpret_cast<const char *>(name), nameBytes).trimmed();
        if (def.name.isEmpty())
            r.fail(QStringLiteral("field %1 has no name").arg(i + 1));
        if (seen.contains(def.name.toCaseFolded()))
            r.fail(QStringLiteral("duplicate field name \"%1\"").arg(def.name));
        seen.insert(def.name.toCaseFolded());
        const quint8 kind = r.u8("a field kind");
        if (kind >= FieldKindCount)
            r.fail(QStringLiteral("field \"%1\" has unknown kind %2").arg(def.name).arg(kind));
        def.kind = FieldKind(kind);
        def.size = r.number<qint32>("a field size");
        // Sizes are signed in the packet, so a negative one is refused here.
        if (def.size < 0)
            r.fail(QStringLiteral("field \"%1\" has a negative size").arg(def.name));
        const quint8 fieldFlags = r.u8("field flags");
        if (fieldFlags & ~(RequiredFlag | ReadOnlyFlag))
            r.fail(QStringLiteral("field \"%1\" has unknown flags %2").arg(def.name).arg(fieldFlags));
        def.required = fieldFlags & RequiredFlag;
        def.readOnly = fieldFlags & ReadOnlyFlag;
        kinds.push_back(def.kind);
        out.fields.push_back(std::move(def));
    }

    const quint32 rowCount = r.number<quint32>("the row count");
    // Every row takes at least its null bitmap, so a count beyond the bytes left is a lie.
    const qsizetype minRowBytes = qsizetype((kinds.size() + 7) / 8) + (out.delta ? 1 : 0);
    // Division avoids overflow, and minRowBytes is at least 1 since fieldCount is not zero: 20
    // fields in a delta take at least 3 + 1 = 4 bytes a row, so 100 bytes left allow at most 25
    // rows.
    if (qsizetype(rowCount) > r.remaining() / minRowBytes)
        r.fail(QStringLiteral("truncated packet: %1 rows announced, room for at most %2").arg(rowCount).arg(r.remaining() / minRowBytes));
    out.store = std::make_shared<CellStore>(kinds);
    CellStore &store = *out.store;
    // Rows are reserved only after the count passed that check, so a false count cannot force a
    // huge reservation.
    store.reserveRows(rowCount);
    if (out.delta)
        out.deltaRows.reserve(rowCount);
    for (quint32 i = 0; i < rowCount; ++i) {
        if (!out.delta) {
            readRecord(r, kinds, store);
            continue;
        }
        const quint8 status = r.u8("a row state");
        // States are accepted up to Deleted by their numeric values.
        if (status > quint8(UpdateStatus::Deleted))
            r.fail(QStringLiteral("row %1 has unknown state %2").arg(i + 1).arg(status));
        // The current record comes first; a modified row is followed by its original record.
        DeltaRow row{UpdateStatus(status), readRecord(r, kinds, store), -1};
        if (row.status == UpdateStatus::Modified)
            row.original = readRecord(r, kinds, store);
        out.deltaRows.push_back(row);
    }
    if (r.remaining() != 0)
        r.fail(QStringLiteral("%1 unexpected bytes after the last row").arg(r.remaining()));
    return out;
}

// The rows of a decoded packet: a plain packet's rows stay in the store; the changed rows of a delta get values of
// their own, as every changed row has.
std::vector<Row> rowsOf(const DecodedPacket &decoded)
{
    const CellStore &store = *decoded.store;
    std::vector<Row> rows(decoded.delta ? decoded.deltaRows.size() : size_t(store.rowCount()));
    if (!decoded.delta) {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].storeRow = int(i);
        return rows;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const DeltaRow &in = decoded.deltaRows[i];
        Row &row = rows[i];
        row.status = in.status;
        if (in.status == UpdateStatus::Unmodified) {
            row.storeRow = in.values;
            continue;
        }
        store.readRow(in.values, row.values);
        if (in.status == UpdateStatus::Modified) {
            row.original = std::make_unique<std::vector<Value>>();
            store.readRow(in.original, *row.original);
        } else if (in.status == UpdateStatus::Deleted) {
            row.original = std::make_unique<std::vector<Value>>(row.values);
        }
    }
    return rows;
}

} // namespace

struct PacketWriter::Impl {
    explicit Impl(qsizetype expectedBytes) : w(expectedBytes) {}
    Writer w;
    std::vector<FieldKind> kinds;
    std::vector<qsizetype> kindAt;   // where each field's kind byte is in the header
    bool delta = false;
    // Offset of the four-byte row count that finish fills in.
    qsizetype countAt = 0;
    quint32 count = 0;
    // Cell by cell: the current row's null bitmap and the field of the next cell.
    qsizetype bitmapAt = 0;
    size_t cell = 0;
    std::vector<char16_t> scratch;
};

// Estimates 8 bytes a cell plus 256 for the header (1000 rows of 5 fields: 40256 bytes), writes
// the header and reserves the row count as zeros.
PacketWriter::PacketWriter(const std::vector<FieldDef> &fields, bool delta, qsizetype expectedRows)
    : d(std::make_unique<Impl>(expectedRows * qsizetype(fields.size()) * 8 + 256))
{
    Writer &w = d->w;
    d->delta = delta;
    w.bytes(Magic, 4);
    w.u8(FormatVersion);
    w.u8(delta ? DeltaFlag : 0);
    w.number(quint16(fields.size()));
    for (const FieldDef &f : fields) {
        const QByteArray name = f.name.toUtf8();
        w.number(quint16(name.size()));
        w.bytes(name.constData(), name.size());
        d->kindAt.push_back(w.used());
        w.u8(quint8(f.kind));
        // A negative size is written as 0, which decode accepts.
        w.number(qint32(std::max(f.size, 0)));
        w.u8((f.required ? RequiredFlag : 0) | (f.readOnly ? ReadOnlyFlag : 0));
        d->kinds.push_back(f.kind);
    }
    d->countAt = w.reserve(4);
}

PacketWriter::~PacketWriter() = default;

// Writes a whole row; the state byte exists only in a delta, and a modified row with no original
// has its values written twice.
void PacketWriter::addRow(const std::vector<Value> &values, UpdateStatus status, const std::vector<Value> *original)
{
    if (d->delta)
        d->w.u8(quint8(status));
    writeRecord(d->w, d->kinds, values);
    if (d->delta && status == UpdateStatus::Modified)
        writeRecord(d->w, d->kinds, original ? *original : values);
    ++d->count;
}

// Starts a row filled cell by cell, plain packets only: each following addNull or add call fills
// the next field, from field 0 on.
void PacketWriter::beginRow()
{
    Q_ASSERT(!d->delta);
    d->bitmapAt = d->w.reserve(qsizetype((d->kinds.size() + 7) / 8));
    d->cell = 0;
    ++d->count;
}

// Sets the current field's bit in the zeroed bitmap beginRow reserved; the null writes no cell
// bytes.
void PacketWriter::addNull()
{
    *d->w.at(d->bitmapAt + qsizetype(d->cell / 8)) |= char(1u << (d->cell % 8));
    ++d->cell;
}

// Always writes eight bytes, the width a float also takes, and returns their offset so
// integerAsFloat can turn the cell into a float in place without moving later cells.
qsizetype PacketWriter::addInteger(qint64 value)
{
    const qsizetype at = d->w.used();
    d->w.number(value);
    ++d->cell;
    return at;
}

void PacketWriter::addFloat(double value)
{
    d->w.f64(value);
    ++d->cell;
}

void PacketWriter::addUtf8Text(QByteArrayView utf8)
{
    d->w.utf8Text(utf8, d->scratch);
    ++d->cell;
}

void PacketWriter::addBlob(QByteArrayView bytes)
{
    d->w.blob(bytes);
    ++d->cell;
}

void PacketWriter::integerAsFloat(qsizetype cell)
{
    d->w.rewriteF64(cell, double(qFromLittleEndian<qint64>(d->w.at(cell))));
}

// Patches the field's kind byte in the header already written, through the offset the constructor
// recorded.
void PacketWriter::setKind(int field, FieldKind kind)
{
    d->kinds[size_t(field)] = kind;
    *d->w.at(d->kindAt[size_t(field)]) = char(quint8(kind));
}

QByteArray PacketWriter::finish()
{
    // The real row count overwrites the zeros the constructor reserved.
    qToLittleEndian(d->count, d->w.at(d->countAt));
    return d->w.take();
}

// Rows go out in natural order; gone and pending rows are skipped, and deleted rows are kept only
// in a delta packet.
QByteArray DataSet::Impl::encodePacket() const
{
    std::vector<FieldDef> defs;
    for (const auto &f : fields)
        defs.push_back(f->def());
    PacketWriter writer(defs, delta, qsizetype(natural.size()));
    std::vector<Value> scratch;
    for (int s : natural) {
        const Row &row = rows[size_t(s)];
        if (row.gone || row.pending || (!delta && row.status == UpdateStatus::Deleted))
            continue;
        writer.addRow(valuesOf(row, scratch), row.status, row.original.get());
    }
    return writer.finish();
}

QString DataSet::Impl::decodePacket(const QByteArray &packet, DataSet &target)
{
    DecodedPacket decoded;
    try {
        // The packet is fully decoded before the target is touched, so a bad packet leaves the
        // data set as it was and only returns the message.
        decoded = decode(packet);
    } catch (const PacketError &e) {
        return QStringLiteral("Invalid data packet: %1").arg(e.message);
    }
    Impl &d = *target.d;
    d.notify(DataSetEvent::AboutToReset);
    const int disabled = d.disableCount;
    d.disableCount = disabled + 1;   // one LayoutChanged at the end, not one per step
    target.clearFields();
    for (FieldDef &def : decoded.fields)
        target.addField(def);
    target.createDataSet();
    d.delta = decoded.delta;
    d.rows = rowsOf(decoded);
    d.store = std::move(decoded.store);
    d.natural.resize(d.rows.size());
    for (size_t i = 0; i < d.rows.size(); ++i) {
        d.natural[i] = int(i);
        // Changed rows are numbered in packet order from the data set's change counter.
        if (d.rows[i].status != UpdateStatus::Unmodified)
            d.rows[i].changeSeq = ++d.changeCounter;
    }
    d.rebuildView();
    d.setCurrentPosition(0);
    d.bof = true;
    d.eof = d.view.empty();
    // The disable count is restored before notifyReset so the reset notice reaches observers.
    d.disableCount = disabled;
    d.notifyReset(true);
    d.notify(DataSetEvent::CurrentChanged, d.currentPos);
    return QString();
}

QByteArray DataSet::toPacket() const
{
    // A data set without fields gives an empty packet, which loadPacket reads back as clearing the
    // fields.
    if (d->fields.empty())
        return QByteArray();
    return d->encodePacket();
}

QByteArray DataSet::deltaPacket() const { return delta()->toPacket(); }

QString DataSet::loadPacket(const QByteArray &packet)
{
    if (packet.isEmpty()) {
        clearFields();
        return QString();
    }
    return Impl::decodePacket(packet, *this);
}

QString DataSet::saveToFile(const QString &path) const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
    const QByteArray packet = toPacket();
    if (file.write(packet) != packet.size() || !file.commit())
        return QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
    return QString();
}

QString DataSet::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
    // The size limit is checked before readAll so an oversized file is never read into memory.
    if (file.size() > qint64(MaxUnwrappedPacketBytes))
        return QStringLiteral("Cannot read \"%1\": the file is larger than %2 bytes").arg(path).arg(MaxUnwrappedPacketBytes);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
    // An empty file is refused here, unlike an empty packet passed to loadPacket, which clears the
    // fields.
    if (bytes.isEmpty())
        return QStringLiteral("\"%1\" is empty, not a data file").arg(path);
    const QString error = loadPacket(bytes);
    return error.isEmpty() ? QString() : QStringLiteral("\"%1\": %2").arg(path, error);
}

} // namespace core
