#pragma once
// Copying a whole document and pasting its goods lines into another: the head and the lines are kept in
// the data set's file format as "dtsMain.tmp" and "dtsDetail.tmp" in the program's data folder, so that a
// document copied in one window (or one module) can be pasted in another.
#include <QString>
#include <functional>

namespace core {
class DataSet;
}
namespace metadata {
struct TModuleClass;
}

namespace orders {

inline constexpr char CopiedHeadFile[] = "dtsMain.tmp";
inline constexpr char CopiedLinesFile[] = "dtsDetail.tmp";

// An error text, "" when both files were written.
QString CopyOrder(const QString &dataFolder, const core::DataSet &head, const core::DataSet &lines);

struct PasteTarget {
    const metadata::TModuleClass *module = nullptr;
    core::DataSet *head = nullptr;
    core::DataSet *lines = nullptr;
    // Appends a line the way the window does (serial number and defaults); the lines' current record is it.
    std::function<void()> appendLine;
    // Fills the current line's columns looked up through its keys (names, SKU, codes).
    std::function<void()> refillLineReferences;
};

// Pastes the copied document: the partner and warehouse of its head, then every goods line with a SKU,
// overwriting from the current line on and appending past the last. An error text, "" when pasted; on an
// error nothing was changed.
QString PasteOrder(const QString &dataFolder, const PasteTarget &target);

} // namespace orders
