#pragma once
// Which controls of the order window are enabled, from the window's state, the employee's operation rights
// and the order shown. One table, so that every control follows the same rule.

namespace orders {

enum class OrderEditState { Browse, Insert, Edit };

struct OrderRights {
    bool add = false;
    bool edit = false;
    bool remove = false;
    bool audit = false;
    bool unaudit = false;
    bool print = false;
    bool exportData = false;
    bool import = false;
};

struct OrderButtonStates {
    bool add = false;
    bool edit = false;
    bool remove = false;
    bool cancel = false;
    bool save = false;
    bool import = false;
    bool audit = false;
    bool unaudit = false;
    bool copy = true;
    bool navigate = false;     // first, previous, next, last and refresh
    bool lineEditing = false;  // add, delete, delete all rows, paste, the entry line, the invoice check
    bool exportData = false;
    bool print = false;
    bool headEditable = false; // head controls and the grid
    bool subOrder = false;
};

// loaded: an order is shown; audited: its audit flag is set.
OrderButtonStates ButtonStatesFor(OrderEditState state, const OrderRights &rights, bool loaded, bool audited);

} // namespace orders
