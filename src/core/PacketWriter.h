#pragma once
// Writes a data packet (docs/packet-format.md) row by row, without a data set in between: the server streams
// query rows through it, and DataSet::toPacket writes its own rows with it.
#include "DataSet.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace core {

class PacketWriter final {
public:
    // delta: every row carries its state, a modified row its original values too.
    explicit PacketWriter(const std::vector<FieldDef> &fields, bool delta = false, qsizetype expectedRows = 0);
    ~PacketWriter();
    PacketWriter(const PacketWriter &) = delete;
    PacketWriter &operator=(const PacketWriter &) = delete;

    // Values in field order, each in the storage of its field's kind; a value of any other storage is
    // written as null (coerceValue brings one into shape).
    void addRow(const std::vector<Value> &values, UpdateStatus status = UpdateStatus::Unmodified,
                const std::vector<Value> *original = nullptr);
    // Cell by cell, for rows whose kinds are settled only after the last row (the server's query rows): a row
    // of a plain packet is beginRow, then one add call per field in field order. setKind fixes a field's kind
    // before finish; an integer cell written before its field turned float is rewritten with integerAsFloat.
    void beginRow();
    void addNull();
    qsizetype addInteger(qint64 value);   // eight bytes, as a large integer; returns where the cell is
    void addFloat(double value);
    void addUtf8Text(QByteArrayView utf8);   // as QString::fromUtf8 would read it
    void addBlob(QByteArrayView bytes);
    void integerAsFloat(qsizetype cell);
    void setKind(int field, FieldKind kind);

    // The packet; the writer is spent.
    QByteArray finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core
