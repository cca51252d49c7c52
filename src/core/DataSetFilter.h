#pragma once
// Filter texts of a DataSet, parsed once into a tree and evaluated per row (internal to core).
#include "FieldText.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core::Internal {

struct FilterColumn {
    int index;
    FieldKind kind;
};

class FilterNode;

class FilterExpression final {
public:
    using ColumnResolver = std::function<std::optional<FilterColumn>(const QString &name)>;

    // nullptr and an error text naming the position when the text does not parse.
    static std::unique_ptr<FilterExpression> parse(const QString &text, const ColumnResolver &resolve, QString *error);
    ~FilterExpression();

    bool matches(const std::vector<Value> &row) const;

private:
    explicit FilterExpression(std::unique_ptr<FilterNode> root);
    std::unique_ptr<FilterNode> m_root;
};

// "%" any run, "_" one character; case-insensitive.
bool likeMatches(const QString &text, const QString &pattern);

} // namespace core::Internal
