#pragma once
// Name-addressable members of the plain metadata records: one table per record type drives reading the
// system data columns, copying properties and dumping a record, so adding a field touches one place.
#include <QString>
#include <variant>
#include <vector>

namespace metadata {

template <class Record>
struct RecordMember {
    const char *name;     // the member's own name, as the dump shows it
    const char *column;   // column of the system data set that fills it; nullptr when derived or not filled
    std::variant<int Record::*, bool Record::*, QString Record::*> member;
};

} // namespace metadata
