#pragma once
// Turning the ticked rows of a stock suggestion into documents: one document per group value (a supplier,
// a receiving warehouse), each line the row's SKU with its suggested quantity, saved through the document
// window's own buttons so that every check of a hand-made document runs.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace core {
class DataSet;
}
namespace orders {
class TfrmBaseOrder;
}

namespace reports {

// Where the generated documents go and what their heads take.
struct SuggestionTarget {
    QString resultModuleCode;   // the document module
    QString groupField;         // the rows' column that splits them into documents
    QString remarkTitle;        // named in each document's remark
    QString fixedValue;         // a head value every document takes ...
    QString fixedField;         // ... in this head column
    QString targetGroupField;   // the head column that takes the group value
};

// Opens (and shows) the document window of a module; nullptr when it cannot.
using DocumentWindowOpener = std::function<orders::TfrmBaseOrder *(const QString &moduleCode)>;

// One ticked row as the generation needs it.
struct SuggestedLine {
    QString group;
    QString sku;
    double quantity = 0;
};
// The ticked rows (CheckedFlag true), sorted by group value (stable), rows without a group left out.
std::vector<SuggestedLine> TickedSuggestions(const core::DataSet &rows, const QString &groupField);

// Asks, opens the document window and builds and saves the documents. A save the window refuses stops the
// generation there: that document stays open for the user to put right. The numbers of the saved documents.
QStringList GenerateOrdersFromSuggestion(const core::DataSet &rows, const SuggestionTarget &target, const DocumentWindowOpener &open);

} // namespace reports
