/*
 * Deep copies of the syntax tree, plus two small helpers over it. cloneExpr, cloneQuery and the
 * file-local cloneCore and cloneSource call one another recursively, so a copy owns fresh nodes
 * for every argument, case branch, sub-select, from item and join. Positions and heights are
 * copied as well, so error positions and the parser's depth bound still hold for the copy. makeAnd
 * builds a flattened conjunction of two optional conditions, and itemOutputName gives a select
 * item's column name.
 */
#include "appserver/tsql/Ast.h"

#include <algorithm>

namespace tsql {

namespace {

// A null pointer stays null, so optional parts such as where, having, a join's on or a case's else
// are copied as absent.
ExprPtr cloneOptional(const ExprPtr &e) { return e ? cloneExpr(*e) : nullptr; }

TableSource cloneSource(const TableSource &s)
{
    TableSource c;
    c.schema = s.schema;
    c.name = s.name;
    c.alias = s.alias;
    c.position = s.position;
    // A table source without a sub-select keeps an empty subquery, which is how callers tell a
    // stored table from a sub-select.
    if (s.subquery)
        c.subquery = cloneQuery(*s.subquery);
    return c;
}

SelectCore cloneCore(const SelectCore &s)
{
    SelectCore c;
    c.distinct = s.distinct;
    c.top = s.top;
    for (const SelectItem &item : s.items)
        c.items.push_back({cloneExpr(*item.expr), item.alias});
    for (const FromItem &f : s.from) {
        FromItem fc;
        fc.source = cloneSource(f.source);
        for (const JoinClause &j : f.joins)
            fc.joins.push_back({j.kind, cloneSource(j.source), cloneOptional(j.on)});
        c.from.push_back(std::move(fc));
    }
    c.where = cloneOptional(s.where);
    for (const ExprPtr &g : s.groupBy)
        c.groupBy.push_back(cloneExpr(*g));
    c.having = cloneOptional(s.having);
    return c;
}

}   // namespace

ExprPtr cloneExpr(const Expr &e)
{
    // Kind and position go through the constructor; height is copied rather than recomputed
    // because the copy has exactly the same shape.
    auto c = std::make_unique<Expr>(e.kind, e.position);
    c->op = e.op;
    c->negated = e.negated;
    c->distinct = e.distinct;
    c->star = e.star;
    c->text = e.text;
    c->qualifier = e.qualifier;
    for (const ExprPtr &a : e.args)
        c->args.push_back(cloneExpr(*a));
    if (e.query)
        c->query = cloneQuery(*e.query);
    c->type = e.type;
    c->style = e.style;
    c->caseOperand = cloneOptional(e.caseOperand);
    for (const WhenClause &w : e.whens)
        c->whens.push_back({cloneExpr(*w.when), cloneExpr(*w.then)});
    c->caseElse = cloneOptional(e.caseElse);
    c->height = e.height;
    return c;
}

QueryPtr cloneQuery(const Query &q)
{
    auto c = std::make_unique<Query>();
    for (const SelectCore &s : q.selects)
        c->selects.push_back(cloneCore(s));
    c->unionAll = q.unionAll;
    for (const OrderItem &o : q.orderBy)
        c->orderBy.push_back({cloneExpr(*o.expr), o.descending});
    c->height = q.height;
    return c;
}

// Takes ownership of both sides: if one is empty the other is returned unchanged, and if both are
// empty the result is null. Example: makeAnd(a and b, c) gives one Logical And with args a, b, c
// instead of an And nested in an And.
ExprPtr makeAnd(ExprPtr left, ExprPtr right)
{
    if (!left)
        return right;
    if (!right)
        return left;
    auto result = std::make_unique<Expr>(ExprKind::Logical, left->position);
    result->op = BinaryOp::And;
    for (ExprPtr *side : {&left, &right}) {
        if ((*side)->kind == ExprKind::Logical && (*side)->op == BinaryOp::And) {
            for (ExprPtr &a : (*side)->args)
                result->args.push_back(std::move(a));
        } else {
            result->args.push_back(std::move(*side));
        }
    }
    // The height is recomputed because flattening removes a level: starting from 1, it becomes one
    // more than the tallest argument.
    for (const ExprPtr &a : result->args)
        result->height = std::max(result->height, a->height + 1);
    return result;
}

QString itemOutputName(const SelectItem &item)
{
    if (!item.alias.isEmpty())
        return item.alias;
    if (item.expr->kind == ExprKind::Column)
        return item.expr->text;
    // An expression with no alias that is not a bare column, such as sum(x), has no name;
    // queryOutputs then leaves it out of the outputs.
    return QString();
}

}   // namespace tsql
