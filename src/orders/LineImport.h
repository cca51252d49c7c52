#pragma once
// Lines from a spreadsheet: sheet columns are matched to line fields by their translated captions; by SKU
// when the lines have one (each SKU fills its goods, colour and size), else by invoice code. Every row is
// checked before any line changes, so a sheet with an unknown SKU or name changes nothing.
#include "orders/OrderLineContext.h"

#include <QString>

namespace orders {

class OrderLines;

// Writes the sheet's rows (a data set of text columns named by the sheet's headers) into the lines, from the
// current line on, appending past the last. "" on success, else the refusal for the user.
QString ImportLines(OrderLines &lines, const core::DataSet &sheet);

} // namespace orders
