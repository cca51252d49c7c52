// The binary packet form of a DataSet (docs/packet-format.md) and the files that hold it.
#include "DataSetImpl.h"
#include "Packet.h"
#include "PacketWriter.h"

#include <QFile>
#include <QSet>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace core {

using Internal::Row;

namespace {

constexpr char Magic[4] = {'Y', 'C', 'D', 'P'};
constexpr quint8 FormatVersion = 1;
constexpr quint8 DeltaFlag = 0x01;
constexpr quint8 RequiredFlag = 0x01;
constexpr quint8 ReadOnlyFlag = 0x02;
constexpr quint32 MillisecondsPerDay = 86400000;
constexpr bool LittleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

// ---- writing

class Writer {
public:
    explicit Writer(qsizetype expected) { m_buf.resize(std::max<qsizetype>(expected, 64)); }

    void bytes(const void *data, qsizetype n)
    {
        char *p = grow(n);
        if (n > 0)
            std::memcpy(p, data, size_t(n));
    }
    template<typename T> void number(T v)
    {
        const T le = qToLittleEndian(v);
        bytes(&le, sizeof le);
    }
    void u8(quint8 v) { *grow(1) = char(v); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        number(bits);
    }
    void text(const QString &s)
    {
        number(quint32(s.size()));
        if constexpr (LittleEndianHost) {
            bytes(s.constData(), s.size() * 2);
        } else {
            for (QChar c : s)
                number(quint16(c.unicode()));
        }
    }
    void blob(const QByteArray &b)
    {
        number(quint32(b.size()));
        bytes(b.constData(), b.size());
    }
    // Reserves n bytes to fill later (the null bitmap of a row).
    qsizetype reserve(qsizetype n)
    {
        const qsizetype at = m_used;
        std::memset(grow(n), 0, size_t(n));
        return at;
    }
    char *at(qsizetype offset) { return m_buf.data() + offset; }

    QByteArray take()
    {
        m_buf.truncate(m_used);
        return std::move(m_buf);
    }

private:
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
    const auto &s = v.storage();
    switch (kind) {
    case FieldKind::ShortInt: w.number(qint8(std::get<qint64>(s))); break;
    case FieldKind::SmallInt: w.number(qint16(std::get<qint64>(s))); break;
    case FieldKind::Integer: w.number(qint32(std::get<qint64>(s))); break;
    case FieldKind::LargeInt: w.number(std::get<qint64>(s)); break;
    case FieldKind::Boolean: w.u8(std::get<bool>(s) ? 1 : 0); break;
    case FieldKind::Float: case FieldKind::Single: w.f64(std::get<double>(s)); break;
    case FieldKind::Currency: w.number(std::get<Currency>(s).scaled()); break;
    case FieldKind::Date: w.number(qint32(std::get<QDate>(s).toJulianDay())); break;
    case FieldKind::Time: w.number(quint32(std::get<QTime>(s).msecsSinceStartOfDay())); break;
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
    case FieldKind::Date: return std::holds_alternative<QDate>(s) && std::get<QDate>(s).isValid();
    case FieldKind::Time: return std::holds_alternative<QTime>(s) && std::get<QTime>(s).isValid();
    case FieldKind::DateTime: return std::holds_alternative<QDateTime>(s) && std::get<QDateTime>(s).isValid();
    case FieldKind::Blob: return std::holds_alternative<QByteArray>(s);
    default: return std::holds_alternative<QString>(s);
    }
}

void writeRecord(Writer &w, const std::vector<FieldKind> &kinds, const std::vector<Value> &values)
{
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

// The texts of a packet are copied into a few shared blocks instead of one allocation each. Every QString
// holds a reference on its block, so a text taken out of the data set stays valid after it; the block goes
// with its last text. Each text is followed by a 0 in its block, as QString::utf16() promises.
class TextBlocks {
public:
    QString make(QStringView units)
    {
        const qsizetype needed = units.size() + 1;
        if (units.isEmpty())
            return QString(0, Qt::Uninitialized);   // shared by every empty text, and not null
        if (needed > BlockUnits / 8) {
            QString own(units.size(), Qt::Uninitialized);   // a long text keeps an allocation of its own
            std::memcpy(own.data(), units.data(), size_t(units.size()) * sizeof(char16_t));
            return own;
        }
        if (!m_block.d || m_used + needed > BlockUnits) {
            m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(BlockUnits));
            Q_CHECK_PTR(m_block.ptr);
            m_used = 0;
        }
        char16_t *at = m_block.ptr + m_used;
        std::memcpy(at, units.data(), size_t(units.size()) * sizeof(char16_t));
        at[units.size()] = u'\0';
        m_used += needed;
        QString::DataPointer text(m_block);   // one more reference on the block
        text.ptr = at;
        text.size = units.size();
        return QString(std::move(text));
    }

private:
    static constexpr qsizetype BlockUnits = 16 * 1024;
    QString::DataPointer m_block;
    qsizetype m_used = 0;
};

struct PacketError {
    QString message;
};

class Reader {
public:
    Reader(const QByteArray &data) : m_p(reinterpret_cast<const uchar *>(data.constData())), m_begin(m_p), m_end(m_p + data.size()) {}

    qsizetype remaining() const { return m_end - m_p; }
    qsizetype offset() const { return m_p - m_begin; }
    [[noreturn]] void fail(const QString &what) const { throw PacketError{QStringLiteral("%1 at byte %2").arg(what).arg(offset())}; }

    const uchar *take(qsizetype n, const char *what)
    {
        if (n < 0 || n > remaining())
            fail(QStringLiteral("truncated packet: %1 needs %2 bytes, %3 left").arg(QLatin1String(what)).arg(n).arg(remaining()));
        const uchar *p = m_p;
        m_p += n;
        return p;
    }
    template<typename T> T number(const char *what) { return qFromLittleEndian<T>(take(sizeof(T), what)); }
    quint8 u8(const char *what) { return *take(1, what); }
    double f64()
    {
        const quint64 bits = number<quint64>("a float");
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // The units of a text, checked to lie within the packet.
    QStringView textUnits()
    {
        const quint32 units = number<quint32>("a text length");
        if (qsizetype(units) > remaining() / 2)
            fail(QStringLiteral("truncated packet: a text of %1 characters does not fit in %2 bytes").arg(units).arg(remaining()));
        const uchar *p = take(qsizetype(units) * 2, "a text");
        return QStringView(reinterpret_cast<const char16_t *>(p), qsizetype(units));
    }
    QString text()
    {
        const QStringView units = textUnits();
        if constexpr (LittleEndianHost) {
            return m_texts.make(units);
        } else {
            QString s(units.size(), Qt::Uninitialized);
            const auto *p = reinterpret_cast<const uchar *>(units.data());
            for (qsizetype i = 0; i < units.size(); ++i)
                s[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
            return s;
        }
    }
    QByteArray blob()
    {
        const quint32 n = number<quint32>("a blob length");
        const uchar *p = take(qsizetype(n), "a blob");
        return QByteArray(reinterpret_cast<const char *>(p), qsizetype(n));
    }

private:
    const uchar *m_p;
    const uchar *m_begin;
    const uchar *m_end;
    TextBlocks m_texts;
};

QDate readDate(Reader &r)
{
    const qint32 day = r.number<qint32>("a date");
    const QDate d = QDate::fromJulianDay(day);
    if (!isSupportedDate(d))
        r.fail(QStringLiteral("invalid date %1").arg(day));
    return d;
}

QTime readTime(Reader &r)
{
    const quint32 ms = r.number<quint32>("a time");
    if (ms >= MillisecondsPerDay)
        r.fail(QStringLiteral("invalid time %1").arg(ms));
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

// The form the encoder writes: "-"? digits without leading zeros, then "." and digits not ending in "0".
bool isCanonicalDecimal(const QString &text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype wholeStart = i;
    while (i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9')
        ++i;
    const qsizetype wholeDigits = i - wholeStart;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[wholeStart] == QLatin1Char('0')))
        return false;
    if (i == text.size())
        return !(wholeStart == 1 && text == QLatin1String("-0"));
    if (text[i] != QLatin1Char('.') || i + 1 == text.size() || text.endsWith(QLatin1Char('0')))
        return false;
    for (++i; i < text.size(); ++i) {
        if (text[i].unicode() < '0' || text[i].unicode() > '9')
            return false;
    }
    return true;
}

// Appends the cell in place: no temporary Value to move and destroy per cell.
void appendValue(Reader &r, FieldKind kind, std::vector<Value> &out)
{
    switch (kind) {
    case FieldKind::ShortInt: out.emplace_back(qint64(r.number<qint8>("a shortint"))); return;
    case FieldKind::SmallInt: out.emplace_back(qint64(r.number<qint16>("a smallint"))); return;
    case FieldKind::Integer: out.emplace_back(qint64(r.number<qint32>("an integer"))); return;
    case FieldKind::LargeInt: out.emplace_back(r.number<qint64>("a largeint")); return;
    case FieldKind::Boolean: {
        const quint8 b = r.u8("a boolean");
        if (b > 1)
            r.fail(QStringLiteral("invalid boolean %1").arg(b));
        out.emplace_back(b == 1);
        return;
    }
    case FieldKind::Float: case FieldKind::Single: out.emplace_back(r.f64()); return;
    case FieldKind::Currency: out.emplace_back(Currency::fromScaled(r.number<qint64>("a currency"))); return;
    case FieldKind::Bcd: {
        QString text = r.text();
        if (isCanonicalDecimal(text)) {
            out.emplace_back(std::move(text));
            return;
        }
        auto canonical = canonicalDecimalText(text);
        if (!canonical)
            r.fail(QStringLiteral("invalid decimal \"%1\"").arg(text.left(40)));
        out.emplace_back(std::move(*canonical));
        return;
    }
    case FieldKind::Date: out.emplace_back(readDate(r)); return;
    case FieldKind::Time: out.emplace_back(readTime(r)); return;
    case FieldKind::DateTime: {
        const QDate d = readDate(r);
        const QTime t = readTime(r);
        out.emplace_back(wallClockDateTime(d, t));
        return;
    }
    case FieldKind::Blob: out.emplace_back(r.blob()); return;
    default: out.emplace_back(r.text()); return;
    }
}

std::vector<Value> readRecord(Reader &r, const std::vector<FieldKind> &kinds)
{
    const qsizetype bitmapBytes = qsizetype((kinds.size() + 7) / 8);
    const uchar *bitmap = r.take(bitmapBytes, "a null bitmap");
    std::vector<Value> values;
    values.reserve(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (bitmap[i / 8] & (1u << (i % 8)))
            values.emplace_back();
        else
            appendValue(r, kinds[i], values);
    }
    return values;
}

struct DecodedPacket {
    std::vector<FieldDef> fields;
    bool delta = false;
    std::vector<Row> rows;
};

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
    if (qsizetype(rowCount) > r.remaining() / minRowBytes)
        r.fail(QStringLiteral("truncated packet: %1 rows announced, room for at most %2").arg(rowCount).arg(r.remaining() / minRowBytes));
    out.rows.reserve(rowCount);
    for (quint32 i = 0; i < rowCount; ++i) {
        Row row;
        if (out.delta) {
            const quint8 status = r.u8("a row state");
            if (status > quint8(UpdateStatus::Deleted))
                r.fail(QStringLiteral("row %1 has unknown state %2").arg(i + 1).arg(status));
            row.status = UpdateStatus(status);
        }
        row.values = readRecord(r, kinds);
        if (row.status == UpdateStatus::Modified)
            row.original = std::make_unique<std::vector<Value>>(readRecord(r, kinds));
        else if (row.status == UpdateStatus::Deleted)
            row.original = std::make_unique<std::vector<Value>>(row.values);
        out.rows.push_back(std::move(row));
    }
    if (r.remaining() != 0)
        r.fail(QStringLiteral("%1 unexpected bytes after the last row").arg(r.remaining()));
    return out;
}

} // namespace

struct PacketWriter::Impl {
    explicit Impl(qsizetype expectedBytes) : w(expectedBytes) {}
    Writer w;
    std::vector<FieldKind> kinds;
    bool delta = false;
    qsizetype countAt = 0;
    quint32 count = 0;
};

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
        w.u8(quint8(f.kind));
        w.number(qint32(std::max(f.size, 0)));
        w.u8((f.required ? RequiredFlag : 0) | (f.readOnly ? ReadOnlyFlag : 0));
        d->kinds.push_back(f.kind);
    }
    d->countAt = w.reserve(4);
}

PacketWriter::~PacketWriter() = default;

void PacketWriter::addRow(const std::vector<Value> &values, UpdateStatus status, const std::vector<Value> *original)
{
    if (d->delta)
        d->w.u8(quint8(status));
    writeRecord(d->w, d->kinds, values);
    if (d->delta && status == UpdateStatus::Modified)
        writeRecord(d->w, d->kinds, original ? *original : values);
    ++d->count;
}

QByteArray PacketWriter::finish()
{
    qToLittleEndian(d->count, d->w.at(d->countAt));
    return d->w.take();
}

QByteArray DataSet::Impl::encodePacket() const
{
    std::vector<FieldDef> defs;
    for (const auto &f : fields)
        defs.push_back(f->def());
    PacketWriter writer(defs, delta, qsizetype(natural.size()));
    for (int s : natural) {
        const Row &row = rows[size_t(s)];
        if (row.gone || row.pending || (!delta && row.status == UpdateStatus::Deleted))
            continue;
        writer.addRow(row.values, row.status, row.original.get());
    }
    return writer.finish();
}

QString DataSet::Impl::decodePacket(const QByteArray &packet, DataSet &target)
{
    DecodedPacket decoded;
    try {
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
    d.rows = std::move(decoded.rows);
    d.natural.resize(d.rows.size());
    for (size_t i = 0; i < d.rows.size(); ++i) {
        d.natural[i] = int(i);
        if (d.rows[i].status != UpdateStatus::Unmodified)
            d.rows[i].changeSeq = ++d.changeCounter;
    }
    d.rebuildView();
    d.setCurrentPosition(0);
    d.bof = true;
    d.eof = d.view.empty();
    d.disableCount = disabled;
    d.notifyReset(true);
    d.notify(DataSetEvent::CurrentChanged, d.currentPos);
    return QString();
}

QByteArray DataSet::toPacket() const
{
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
    if (file.size() > qint64(MaxUnwrappedPacketBytes))
        return QStringLiteral("Cannot read \"%1\": the file is larger than %2 bytes").arg(path).arg(MaxUnwrappedPacketBytes);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
    if (bytes.isEmpty())
        return QStringLiteral("\"%1\" is empty, not a data file").arg(path);
    const QString error = loadPacket(bytes);
    return error.isEmpty() ? QString() : QStringLiteral("\"%1\": %2").arg(path, error);
}

} // namespace core
