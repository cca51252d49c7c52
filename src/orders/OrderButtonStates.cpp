/*
 * Works out every control's enabled flag from one table: browsing or editing, whether an order is
 * shown and audited, and the matching right. Copy keeps its default of true.
 */
#include "orders/OrderButtonStates.h"

namespace orders {

OrderButtonStates ButtonStatesFor(OrderEditState state, const OrderRights &rights, bool loaded, bool audited)
{
    OrderButtonStates s;
    const bool editing = state != OrderEditState::Browse;
    // Edit, remove and audit need a shown, unaudited order while browsing. The subOrder flag
    // follows only the audit flag, whatever the state or the rights.
    const bool openAndUnaudited = !editing && loaded && !audited;
    s.add = !editing && rights.add;
    s.edit = openAndUnaudited && rights.edit;
    s.remove = openAndUnaudited && rights.remove;
    s.cancel = s.save = editing;
    s.import = editing && rights.import;
    s.audit = openAndUnaudited && rights.audit;
    s.unaudit = !editing && loaded && audited && rights.unaudit;
    s.navigate = !editing;
    s.lineEditing = editing;
    s.exportData = !editing && rights.exportData;
    s.print = !editing && rights.print;
    s.headEditable = editing;
    s.subOrder = audited;
    return s;
}

} // namespace orders
