#pragma once
// The receiving side of the exchange between account sets: a document that came from a partner keeps the
// partner's item codes, colour names and size names on its lines until they are mapped to our own goods,
// colours and sizes. The mapping tables (one per item kind and partner side) remember every choice, so the
// next document from that partner maps by itself.
#include "orders/OrderLineContext.h"

#include <QString>
#include <functional>
#include <vector>

namespace forms {
struct FormEnvironment;
}
namespace metadata {
struct TModuleClass;
}

namespace orders {

// One mapping table as the lines of a foreign document use it.
struct TSupplyChainMappingClass {
    const metadata::TModuleClass *ModuleProperty = nullptr;   // the mapping module
    const metadata::TModuleClass *itemModule = nullptr;       // goods, material, colour or size
    QString KeyField;           // the line column with the own key ("GoodsNo")
    QString UniqueField;        // the line column that identifies the item ("GoodsCode", "ColorName")
    QString ForeignKeyField;    // "Foreign" + UniqueField: the partner's value
    QString ForeignNameField;   // "Foreign" + the item's name column for code mappings, else ""

    bool byCode() const { return !ForeignNameField.isEmpty(); }
    // The mapping record's column that holds the partner's value (its code or name column).
    QString partnerValueColumn() const;
};

// The mappings of the document's lines (customer side, supplier goods or supplier material); empty when the
// module is not a foreign one, names no partner, or its lines lack a mapped column.
std::vector<TSupplyChainMappingClass> SupplyChainMappingsOf(const OrderLineContext &context);

// How an own item is shown: its code and name ("" for no item).
QString ItemText(const forms::FormEnvironment &env, const metadata::TModuleClass &item, qint64 key);

// One partner value of a line and the own item it stands for.
struct ForeignValueMapping {
    const TSupplyChainMappingClass *mapping = nullptr;
    QString partnerValue;
    QString partnerName;
    qint64 ownKey = 0;     // 0: not known yet
    bool known = false;    // found in the line or the mapping table: not to be chosen or stored again
    bool none = false;     // an empty partner colour or size: the goods' own "none" (see OwnKeyOf)
};

// The values of one line that the user maps, with those already known.
struct ForeignLineMappingRequest {
    const OrderLineContext *context = nullptr;
    QString partnerKey;
    QString partnerName;
    int lineNo = 0;
    std::vector<ForeignValueMapping> values;
};

// Asks the user for the own items of a request's unknown values and stores them (StoreLineMapping); true
// when every value has its own item.
using AskForeignLineMapping = std::function<bool(ForeignLineMappingRequest &request)>;

// Checks the chosen items (all chosen, a goods with a SKU of the chosen colour and size, no own item already
// mapped from another partner value) and stores the new mapping records, all or none. "" when stored.
QString StoreLineMapping(const ForeignLineMappingRequest &request);

struct ForeignMappingResult {
    QString error;          // the unmapped lines, counted; "" when every line is mapped
    bool changed = false;   // some line took its own items
};

// Maps every line: keys already set stay, a partner value seen on an earlier line maps the same, else the
// mapping table answers; what it does not know is asked through `ask` (none: the line stays foreign). A
// mapped line takes its own keys, the columns shown through them and its SKU; its figures stay.
ForeignMappingResult MapForeignLines(const OrderLineContext &context, const AskForeignLineMapping &ask);

// After a foreign document is saved: the partner record takes the account set the document came from when it
// names another one (or none). "" on success or when there is nothing to remember.
QString RememberPartnerAccountSet(const OrderLineContext &context);

} // namespace orders
