/*
 * Checks the binary data packet of a DataSet and its compressed wrapping, a 4-byte little-endian
 * length prefix before a compressed stream. everyKind builds one column per field kind with
 * typical, extreme and null rows. The tests send it through toPacket and loadPacket, wrapPacket
 * and unwrapPacket, each available codec and cache files. They feed corrupted or forged bytes to
 * check that each is refused with a message and leaves the target as it was. Loaded rows and texts
 * must also behave like appended ones after edits and after their data set is gone.
 */
#include "core/DataSet.h"
#include "core/Packet.h"
#include "core/PacketCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace core;

namespace {

// One column of every kind, a row of typical values, a row of extremes and a row of nulls.
std::unique_ptr<DataSet> everyKind()
{
    auto ds = std::make_unique<DataSet>();
    // Column k has kind k, so int(FieldKind::X) later serves as the column index of kind X; only
    // the String column gets a size, 30.
    for (int k = 0; k < FieldKindCount; ++k)
        ds->addField(QStringLiteral("F_") + fieldKindName(FieldKind(k)), FieldKind(k), k == int(FieldKind::String) ? 30 : 0);
    // Required and read-only flags are set on two fields so the round trip can be seen to keep
    // them.
    ds->field(0).setRequired(true);
    ds->field(1).setReadOnly(true);
    ds->createDataSet();
    const QByteArray blob("\x00\x01\xff binary", 10);
    // The first row holds typical values plus a 70000-character text, longer than a 16-bit length
    // can express.
    ds->appendRowUnlogged({Value(-32768), Value(-128), Value(2147483647), Value(std::numeric_limits<qint64>::min()), Value(true),
                           Value(0.1), Value(-1.5e-30), Value(Currency::fromScaled(-1)), Value("-12345678901234567890.000001"),
                           Value(QDate(1, 1, 1)), Value(QTime(23, 59, 59, 999)), Value(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))),
                           Value(blob), Value("fixed"), Value("砚川工商业管理系统"), Value("宽"), Value("wide 'quoted'"),
                           Value("line1\nline2"), Value(QString(70000, QChar(0x4e2d)))});
    // The second row holds the opposite extremes and empty values, which must stay distinct from
    // null.
    ds->appendRowUnlogged({Value(32767), Value(127), Value(-2147483647 - 1), Value(std::numeric_limits<qint64>::max()), Value(false),
                           Value(-0.0), Value(3.4e38), Value(Currency::fromScaled(std::numeric_limits<qint64>::max())), Value("0"),
                           Value(QDate(9999, 12, 31)), Value(QTime(0, 0)), Value(QDateTime(QDate(1900, 1, 1), QTime(0, 0))),
                           Value(QByteArray()), Value(""), Value(""), Value(""), Value(""), Value(""), Value("")});
    // An empty list gives the row of nulls.
    ds->appendRowUnlogged({});
    return ds;
}

// Compares field definitions first, then every value, naming the row and field of any difference.
void expectSameData(const DataSet &a, const DataSet &b)
{
    ASSERT_EQ(a.fieldCount(), b.fieldCount());
    for (int c = 0; c < a.fieldCount(); ++c) {
        EXPECT_EQ(a.field(c).name(), b.field(c).name());
        EXPECT_EQ(a.field(c).kind(), b.field(c).kind());
        EXPECT_EQ(a.field(c).size(), b.field(c).size());
        EXPECT_EQ(a.field(c).isRequired(), b.field(c).isRequired());
        EXPECT_EQ(a.field(c).isReadOnly(), b.field(c).isReadOnly());
    }
    ASSERT_EQ(a.recordCount(), b.recordCount());
    for (int r = 0; r < a.recordCount(); ++r) {
        for (int c = 0; c < a.fieldCount(); ++c)
            EXPECT_EQ(a.valueAt(r, c), b.valueAt(r, c)) << "row " << r << " field " << a.field(c).name().toStdString();
    }
}

// Builds a wrapped stream whose length prefix can disagree with the data, so the reader's size
// checks can be reached.
QByteArray zlibWithPrefix(const QByteArray &data, quint32 announced)
{
    // compress2 shrinks bound to the bytes it actually wrote, and the truncate then keeps just
    // those.
    uLongf bound = compressBound(uLong(data.size()));
    QByteArray out(4 + qsizetype(bound), '\0');
    qToLittleEndian(announced, out.data());
    compress2(reinterpret_cast<Bytef *>(out.data() + 4), &bound, reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9);
    out.truncate(4 + qsizetype(bound));
    return out;
}

// Only codecs built into this program are tested, so the tests still run with either one absent.
std::vector<Internal::PacketCodec> availableCodecs()
{
    std::vector<Internal::PacketCodec> codecs;
    for (const auto codec : {Internal::PacketCodec::Zlib, Internal::PacketCodec::Libdeflate})
        if (Internal::hasCodec(codec))
            codecs.push_back(codec);
    return codecs;
}

// The packet as a zlib stream with a 512-byte window, behind its length prefix.
QByteArray smallWindowStream(const QByteArray &data)
{
    z_stream zs{};
    // deflateInit2 takes level, method, window bits and memory level in that order, so 9 here is
    // both the level and the window bits.
    deflateInit2(&zs, 9, Z_DEFLATED, 9, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives enough room for a single Z_FINISH call to complete the stream.
    QByteArray out(4 + qsizetype(deflateBound(&zs, uLong(data.size()))), '\0');
    // The prefix holds the uncompressed size, as in the streams wrapPacket writes.
    qToLittleEndian(quint32(data.size()), out.data());
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data() + 4);
    zs.avail_out = uInt(out.size() - 4);
    deflate(&zs, Z_FINISH);
    // total_out is the compressed size, so the buffer keeps only the written stream.
    out.truncate(4 + qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

TEST(Packets, EveryKindRoundTripsExactlyWrappedAndUnwrapped)
{
    const auto original = everyKind();
    const QByteArray packet = original->toPacket();
    // A raw packet must not be mistaken for a wrapped one.
    EXPECT_FALSE(looksWrapped(packet));
    DataSet plain;
    ASSERT_EQ(plain.loadPacket(packet), QString());
    expectSameData(*original, plain);
    // fromScaled(-1) is the smallest negative step, shown as -0.0001 with four decimals.
    EXPECT_EQ(plain.valueAt(0, int(FieldKind::Currency)).toCurrency().toString(), QStringLiteral("-0.0001"));
    EXPECT_TRUE(plain.valueAt(2, int(FieldKind::WideString)).isNull());
    EXPECT_FALSE(plain.valueAt(1, int(FieldKind::WideString)).isNull());   // empty text is not null

    const QByteArray wrapped = wrapPacket(packet);
    EXPECT_TRUE(looksWrapped(wrapped));
    // The prefix is the size of the unwrapped packet.
    EXPECT_EQ(qFromLittleEndian<quint32>(wrapped.constData()), quint32(packet.size()));
    QString error;
    EXPECT_EQ(unwrapPacket(wrapped, &error), packet);
    EXPECT_EQ(error, QString());
}

// Loaded texts share their storage blocks: each must outlive the data set, end in a 0 and change alone.
TEST(Packets, LoadedTextsLiveOnAndChangeAlone)
{
    DataSet source;
    source.addField(QStringLiteral("Code"), FieldKind::WideString);
    source.createDataSet();
    const int rows = 5000;   // more than one block of texts
    for (int r = 0; r < rows; ++r)
        source.appendRowUnlogged({Value(QStringLiteral("文本 %1").arg(r))});
    std::vector<QString> texts;
    {
        // The inner scope destroys the loaded data set before the texts are changed.
        DataSet loaded;
        ASSERT_EQ(loaded.loadPacket(source.toPacket()), QString());
        for (int r = 0; r < rows; ++r)
            texts.push_back(loaded.valueAt(r, 0).toString());
    }
    // Even rows are changed and odd ones kept, so a change leaking into a neighbour sharing the
    // block would show.
    for (int r = 0; r < rows; r += 2)
        texts[size_t(r)] += QStringLiteral("-changed");   // may write into its block when it holds the last reference
    for (int r = 0; r < rows; ++r) {
        const QString expected = QStringLiteral("文本 %1").arg(r) + (r % 2 == 0 ? QStringLiteral("-changed") : QString());
        ASSERT_EQ(texts[size_t(r)], expected);
        // Each text must still end in a 0, read one past its last character.
        ASSERT_EQ(texts[size_t(r)].utf16()[texts[size_t(r)].size()], u'\0');
    }
    texts.resize(2);   // the second text now holds the last reference on its block
    texts[1] += QStringLiteral("-last");
    EXPECT_EQ(texts[1], QStringLiteral("文本 1-last"));
    EXPECT_EQ(texts[0], QStringLiteral("文本 0-changed"));
}

// Loaded rows live in the data set's compact store until they change: edits, deletes, reverts and copies must treat
// them as they treat rows appended one by one.
TEST(Packets, LoadedRowsChangeLikeAppendedOnes)
{
    const auto original = everyKind();
    const QByteArray packet = original->toPacket();
    DataSet loaded;
    ASSERT_EQ(loaded.loadPacket(packet), QString());
    // The clone is taken before any change, so its packet must stay equal to the loaded one.
    const auto copy = loaded.clone();
    const int text = int(FieldKind::WideString);

    // Edits the first row's text and then deletes the second row, two changes in all.
    loaded.first();
    loaded.edit();
    loaded.field(text).setValue(Value("改过"));
    loaded.post();
    loaded.next();
    loaded.remove();
    ASSERT_EQ(loaded.changeCount(), 2);
    EXPECT_EQ(loaded.valueAt(0, text), Value("改过"));
    // oldValueAt gives the value as loaded, from before the edit.
    EXPECT_EQ(loaded.oldValueAt(0, text), original->valueAt(0, text));

    const auto delta = loaded.delta();
    ASSERT_EQ(delta->recordCount(), 2);
    EXPECT_EQ(delta->statusAt(0), UpdateStatus::Modified);
    EXPECT_EQ(delta->oldValueAt(0, text), original->valueAt(0, text));
    EXPECT_EQ(delta->statusAt(1), UpdateStatus::Deleted);
    // The deleted row carries every original value, checked column by column.
    for (int c = 0; c < original->fieldCount(); ++c)
        EXPECT_EQ(delta->oldValueAt(1, c), original->valueAt(1, c)) << c;

    EXPECT_EQ(copy->toPacket(), packet);   // the copy shares the loaded rows, not the changes
    loaded.setIndexFieldNames(QStringLiteral("F_integer"));
    // The index and the locate must both find rows held in the loaded store.
    EXPECT_TRUE(loaded.locate(QStringLiteral("F_integer"), {original->valueAt(0, int(FieldKind::Integer))}));
    EXPECT_EQ(loaded.setFilterText(QStringLiteral("F_boolean = false")), QString());
    loaded.setFiltered(true);
    // Row 0 is true, row 2 is null, and row 1, the only false one, is deleted.
    EXPECT_EQ(loaded.recordCount(), 0);   // the row holding false was deleted
    loaded.setFiltered(false);
    loaded.setIndexFieldNames(QString());
    // cancelUpdates undoes both changes, so the packet matches the loaded one byte for byte.
    loaded.cancelUpdates();
    EXPECT_EQ(loaded.toPacket(), packet);
}

TEST(Packets, EmptyPacketTravelsAsEmptyBytes)
{
    // An empty packet is not compressed, and unwrapping empty bytes clears an earlier error.
    EXPECT_TRUE(wrapPacket(QByteArray()).isEmpty());
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(unwrapPacket(QByteArray(), &error).isEmpty());
    EXPECT_EQ(error, QString());
    auto ds = everyKind();
    // Loading empty bytes succeeds and closes a data set that held rows.
    EXPECT_EQ(ds->loadPacket(QByteArray()), QString());
    EXPECT_FALSE(ds->isActive());
    EXPECT_EQ(ds->recordCount(), 0);
    EXPECT_TRUE(ds->toPacket().isEmpty());
    EXPECT_TRUE(ds->deltaPacket().isEmpty());
    EXPECT_FALSE(ds->hasChanges());
}

TEST(Packets, ToPacketSkipsDeletedRowsAndIgnoresFilterAndIndex)
{
    auto ds = everyKind();
    ds->setIndexFieldNames(QStringLiteral("F_integer"));
    // Only row 0 holds true, so the filtered count is 1.
    ds->setFilterText(QStringLiteral("F_boolean = true"));
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 1);
    ds->setFiltered(false);
    // Deletes the last row in F_integer order once the filter is off.
    ds->last();
    ds->remove();
    DataSet copy;
    ASSERT_EQ(copy.loadPacket(ds->toPacket()), QString());
    // The deleted row is left out, and the copy is a plain data set with no pending changes.
    EXPECT_EQ(copy.recordCount(), 2);
    EXPECT_FALSE(copy.isDelta());
    EXPECT_FALSE(copy.hasChanges());
}

TEST(Packets, HostileWrappedInputGivesErrors)
{
    const QByteArray packet = everyKind()->toPacket();
    const QByteArray wrapped = wrapPacket(packet);
    struct Case { const char *name; QByteArray bytes; const char *mentions; };
    QByteArray flipped = wrapped;
    // XOR with 0x55 changes one byte in the middle of the compressed data.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    const Case cases[] = {
        {"short prefix", QByteArray("\x05\x00", 2), "shorter than its length prefix"},
        {"truncated stream", wrapped.left(wrapped.size() - 10), "truncated"},
        {"claims 4 GiB", zlibWithPrefix("abc", 0xffffffffu), "limit"},
        {"claims more than the stream can hold", zlibWithPrefix("abc", 500000), "cannot inflate"},
        {"announces less", zlibWithPrefix(QByteArray(1000, 'x'), 999), "more than the announced"},
        {"announces more", zlibWithPrefix(QByteArray(1000, 'x'), 1001), "inflates to 1000 bytes"},
        {"trailing garbage", wrapped + QByteArray("junk"), "after the end"},
        {"garbage", QByteArray("\x10\x00\x00\x00garbage garbage", 19), "corrupted"},
        {"flipped byte", flipped, "Invalid compressed packet"},
    };
    for (const Internal::PacketCodec codec : availableCodecs()) {
        for (const Case &c : cases) {
            QString error;
            // Each case runs against each codec with the same size limit, and every codec must
            // refuse it with a matching message.
            const QByteArray out = Internal::unwrapPacketWith(codec, c.bytes, &error, MaxUnwrappedPacketBytes);
            EXPECT_TRUE(out.isEmpty()) << c.name;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << c.name << ": " << error.toStdString();
        }
    }
}

// Whichever codec wrote a stream, either one reads it back to the same bytes; a stream that declares a small
// window (another zlib writer's choice) is read too.
TEST(Packets, CodecsReadEachOthersStreams)
{
    const QByteArray packet = everyKind()->toPacket();
    std::vector<QByteArray> streams;
    for (const Internal::PacketCodec writer : availableCodecs())
        streams.push_back(Internal::wrapPacketWith(writer, packet));
    streams.push_back(smallWindowStream(packet));
    for (const QByteArray &wrapped : streams) {
        EXPECT_TRUE(looksWrapped(wrapped));
        // Whatever the writer, the prefix is the packet size.
        EXPECT_EQ(qFromLittleEndian<quint32>(wrapped.constData()), quint32(packet.size()));
        for (const Internal::PacketCodec reader : availableCodecs()) {
            QString error;
            EXPECT_EQ(Internal::unwrapPacketWith(reader, wrapped, &error, MaxUnwrappedPacketBytes), packet);
            EXPECT_EQ(error, QString());
        }
    }
}

TEST(Packets, HostileRawPacketsGiveErrorsAndLeaveTheDataSetAlone)
{
    const QByteArray packet = everyKind()->toPacket();
    DataSet target;
    target.addField(QStringLiteral("Keep"), FieldKind::Integer);
    target.createDataSet();
    // A target with one field and one row shows whether a failed load changed anything.
    target.appendRowUnlogged({Value(1)});

    QByteArray badKind = packet;
    // The offset follows the packet layout named in the comment, and 200 must be reported as an
    // unknown kind.
    badKind[6 + 2 + 2 + 10] = char(200);   // kind byte of the first field "F_smallint"
    QByteArray hugeRows = packet;
    const QByteArray nameOfLast = (QStringLiteral("F_") + fieldKindName(FieldKind::WideMemo)).toUtf8();
    // The row count is located by searching for the last field's name and stepping past the bytes
    // that follow it, so the offset does not depend on the lengths of earlier names.
    const qsizetype rowCountAt = packet.indexOf(nameOfLast) + nameOfLast.size() + 1 + 4 + 1;
    // A count of 0xffffffff rows must be reported with that number in the message.
    qToLittleEndian(quint32(0xffffffffu), hugeRows.data() + rowCountAt);
    QByteArray hugeText = packet;
    // The first text of row 1 is the bcd column; its length sits after the fixed-width values of that row.
    const qsizetype bcdLengthAt = rowCountAt + 4 + 3 + 2 + 1 + 4 + 8 + 1 + 8 + 8 + 8;
    // A text length of 0x7fffffff must be refused rather than read.
    qToLittleEndian(quint32(0x7fffffffu), hugeText.data() + bcdLengthAt);
    QByteArray badDate = packet;
    // Writes -2000000000 into a date of row 1 further past the bcd length, which must be refused
    // as an invalid date.
    qToLittleEndian(qint32(-2000000000), badDate.data() + bcdLengthAt + 4 + 2 * 28);

    struct Case { const char *name; QByteArray bytes; const char *mentions; };
    const Case cases[] = {
        {"not a packet", QByteArray("hello world"), "not a data packet"},
        {"newer version", QByteArray("YCDP\x09\x00", 6), "unsupported packet version 9"},
        {"truncated header", packet.left(7), "truncated"},
        {"truncated rows", packet.left(packet.size() - 7), "truncated"},
        {"trailing bytes", packet + QByteArray(3, '\0'), "unexpected bytes"},
        {"unknown kind", badKind, "unknown kind 200"},
        {"4 billion rows", hugeRows, "4294967295 rows announced"},
        {"2 GiB text", hugeText, "does not fit"},
        {"bad date", badDate, "invalid date"},
        {"no fields", QByteArray("YCDP\x01\x00\x00\x00\x05\x00\x00\x00", 12), "without fields"},
    };
    for (const Case &c : cases) {
        const QString error = target.loadPacket(c.bytes);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << c.name << ": " << error.toStdString();
        // After every failure the target still has its one field and one row.
        EXPECT_EQ(target.fieldCount(), 1) << c.name;
        EXPECT_EQ(target.recordCount(), 1) << c.name;
    }
    // Every prefix of a valid packet is refused cleanly.
    for (qsizetype n = 1; n < packet.size(); n += 97)
        EXPECT_FALSE(target.loadPacket(packet.left(n)).isEmpty()) << n;
}

TEST(Packets, CacheFilesSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Module.CacheData"));
    const auto original = everyKind();
    // saveToFile and loadFromFile return an empty string on success.
    ASSERT_EQ(original->saveToFile(path), QString());
    DataSet loaded;
    ASSERT_EQ(loaded.loadFromFile(path), QString());
    expectSameData(*original, loaded);

    EXPECT_TRUE(loaded.loadFromFile(dir.filePath(QStringLiteral("missing.CacheData"))).contains(QStringLiteral("Cannot read")));
    QFile cut(path);
    // Cut to 100 bytes, the file holds only part of a packet.
    ASSERT_TRUE(cut.resize(100));
    EXPECT_TRUE(loaded.loadFromFile(path).contains(QStringLiteral("truncated")));
    // A failed load leaves the three rows read earlier in place.
    EXPECT_EQ(loaded.recordCount(), 3);   // the earlier data stays
    // A path inside a directory that does not exist must give an error.
    EXPECT_FALSE(original->saveToFile(dir.filePath(QStringLiteral("no/such/dir/x.CacheData"))).isEmpty());
}
