/*
 * Checks client-written conditions and column lists against a module statement and merges them
 * into that statement's tree. statementColumns first works out what the statement exposes: its
 * result columns, and a ColumnScope of aliases and columns for the select that holds the "%s"
 * placeholder. composeModuleQuery then checks the client texts with checkClientCondition and
 * checkClientColumnList, clones the statement, and puts the condition into the placeholder or the
 * where clause. When grouping or a field list is asked for, it wraps the result in an outer select
 * before writeQuery turns the tree into text.
 */
#include "appserver/tsql/Guard.h"

#include "appserver/tsql/Lexer.h"

namespace tsql {

namespace {

// Visits only expression children: arguments, case operand, when/then pairs and else. A node's
// sub-query is not visited, so callers must deal with queries themselves.
template <typename F>
void forEachChild(Expr &e, F f)
{
    for (ExprPtr &a : e.args)
        f(a);
    if (e.caseOperand)
        f(e.caseOperand);
    for (WhenClause &w : e.whens) {
        f(w.when);
        f(w.then);
    }
    if (e.caseElse)
        f(e.caseElse);
}

// Checks every column of a client tree against the scope and spells it as the statement does.
bool checkColumns(Expr &e, const ColumnScope &scope, const QString &text, QString &error)
{
    if (e.kind == ExprKind::Column) {
        QString qualifier;
        QString name;
        if (!scope.resolve(e.qualifier, e.text, qualifier, name, error)) {
            error += QStringLiteral(" (at %1)").arg(describePosition(text, e.position));
            return false;
        }
        // The column is rewritten in place, so the written text uses the statement's spelling, and
        // an unqualified name gains the qualifier of the source that has it.
        e.qualifier = qualifier;
        e.text = name;
        return true;
    }
    // Refuses stars, a second placeholder and any node carrying a sub-select (in a query, exists,
    // a scalar sub-select), so a client condition can read only the columns in the scope.
    if (e.kind == ExprKind::Star || e.kind == ExprKind::Slot || e.query) {
        error = QStringLiteral("only a plain expression is allowed (at %1)").arg(describePosition(text, e.position));
        return false;
    }
    bool ok = true;
    // Because of the short-circuiting ok &&, the remaining children are skipped after the first
    // failure, and error keeps the first message.
    forEachChild(e, [&](ExprPtr &child) { ok = ok && checkColumns(*child, scope, text, error); });
    return ok;
}

// What one Replace may make of a text: its replacement is a literal of at most this many characters, and
// no Replace works on the result of another, so a condition cannot grow a text geometrically.
constexpr int kMaxReplacementLength = 64;

bool isReplace(const Expr &e)
{
    return e.kind == ExprKind::Function && e.text.compare(QLatin1String("replace"), Qt::CaseInsensitive) == 0;
}

// Bounds the cost of a client expression's results (the time of the whole statement is the store's limit).
bool checkCost(Expr &e, bool insideReplace, const QString &text, QString &error)
{
    if (isReplace(e)) {
        // A Replace without exactly three arguments counts as having no literal replacement and is
        // refused below.
        const Expr *replacement = e.args.size() == 3 ? e.args[2].get() : nullptr;
        if (insideReplace) {
            error =
                QStringLiteral("Replace inside Replace is not allowed (at %1)").arg(describePosition(text, e.position));
            return false;
        }
        if (!replacement || replacement->kind != ExprKind::String || replacement->text.size() > kMaxReplacementLength) {
            error = QStringLiteral("Replace takes a literal replacement of at most %1 characters (at %2)")
                        .arg(kMaxReplacementLength)
                        .arg(describePosition(text, e.position));
            return false;
        }
        // Every descendant now counts as inside a Replace, including the text argument. So
        // replace(replace(Name,'a','bb'),'b','cc') is refused at the inner Replace.
        insideReplace = true;
    }
    bool ok = true;
    forEachChild(e, [&](ExprPtr &child) { ok = ok && checkCost(*child, insideReplace, text, error); });
    return ok;
}

// Depth-first search that stops at the first Slot. It stores the address of the owning pointer, so
// fillSlot can swap the node in place.
bool findSlot(ExprPtr &e, ExprPtr *&found)
{
    if (e->kind == ExprKind::Slot) {
        found = &e;
        return true;
    }
    bool hit = false;
    forEachChild(*e, [&](ExprPtr &child) { hit = hit || findSlot(child, found); });
    return hit;
}

// The select whose where clause holds the "%s" placeholder, looked for through sub-selects in from.
SelectCore *coreWithSlot(Query &q, ExprPtr **slot)
{
    // Union branches are searched in order, and a select's own where clause before the sub-selects
    // in its from clause. The first hit wins.
    for (SelectCore &core : q.selects) {
        ExprPtr *found = nullptr;
        if (core.where && findSlot(core.where, found)) {
            if (slot)
                *slot = found;
            return &core;
        }
        for (FromItem &f : core.from) {
            // The from item's main source comes first, then each join's source.
            std::vector<TableSource *> sources{&f.source};
            for (JoinClause &j : f.joins)
                sources.push_back(&j.source);
            for (TableSource *s : sources) {
                if (!s->subquery)
                    continue;
                if (SelectCore *inner = coreWithSlot(*s->subquery, slot))
                    return inner;
            }
        }
    }
    return nullptr;
}

QStringList queryOutputs(const Query &q, const TableColumnsFn &tableColumns);

QStringList sourceColumns(const TableSource &s, const TableColumnsFn &tableColumns)
{
    if (s.subquery)
        return queryOutputs(*s.subquery, tableColumns);
    // A table's columns come from the callback; with no callback a table contributes none.
    return tableColumns ? tableColumns(s.name) : QStringList();
}

template <typename F>
void forEachSource(const SelectCore &core, F f)
{
    for (const FromItem &item : core.from) {
        f(item.source);
        for (const JoinClause &j : item.joins)
            f(j.source);
    }
}

QStringList queryOutputs(const Query &q, const TableColumnsFn &tableColumns)
{
    QStringList out;
    const SelectCore &core = q.selects.front();   // a union takes its names from the first branch
    for (const SelectItem &item : core.items) {
        // An unnamed item is dropped, so there may be fewer outputs than items. A star expands to
        // the columns of its matching source, or of every source in from order when unqualified:
        // for select b.*, x from T a join U b, the outputs are U's columns then x.
        if (item.expr->kind != ExprKind::Star) {
            QString name = itemOutputName(item);
            if (!name.isEmpty())
                out << name;
            continue;
        }
        forEachSource(core, [&](const TableSource &s) {
            if (item.expr->qualifier.isEmpty() ||
                s.exposedName().compare(item.expr->qualifier, Qt::CaseInsensitive) == 0) {
                out << sourceColumns(s, tableColumns);
            }
        });
    }
    return out;
}

ColumnScope scopeOf(const SelectCore &core, const TableColumnsFn &tableColumns)
{
    ColumnScope scope;
    // One scope source per table source, under its exposed name (alias, else table name).
    forEachSource(core,
                  [&](const TableSource &s) { scope.addSource(s.exposedName(), sourceColumns(s, tableColumns)); });
    return scope;
}

// The alias of the outer select that composeModuleQuery builds for grouping and field lists.
constexpr const char *kWrapAlias = "yc_module";

ExprPtr columnExpr(const QString &name)
{
    auto e = std::make_unique<Expr>(ExprKind::Column);
    e->text = name;
    return e;
}

// select * from (statement) a — lets a condition apply to a whole union.
QueryPtr wrapAsSource(QueryPtr inner, const QString &alias)
{
    auto outer = std::make_unique<Query>();
    SelectCore core;
    core.items.push_back({std::make_unique<Expr>(ExprKind::Star), QString()});
    FromItem from;
    from.source.subquery = std::move(inner);
    from.source.alias = alias;
    core.from.push_back(std::move(from));
    outer->selects.push_back(std::move(core));
    // One level above the inner query, so the height still reflects the whole tree's depth.
    outer->height = outer->selects.front().from.front().source.subquery->height + 1;
    return outer;
}

bool containsName(const QStringList &list, const QString &name) { return list.contains(name, Qt::CaseInsensitive); }

}   // namespace

// ---- ColumnScope ----

void ColumnScope::addSource(const QString &alias, const QStringList &columns)
{
    Source s;
    s.alias = alias;
    for (const QString &c : columns) {
        // Names that differ only in case keep the first spelling: "Code" then "CODE" gives the key
        // "code" mapped to "Code".
        if (!s.columns.contains(c.toLower()))
            s.columns.insert(c.toLower(), c);
    }
    sources_.push_back(std::move(s));
}

QStringList ColumnScope::aliases() const
{
    QStringList out;
    for (const Source &s : sources_)
        out << s.alias;
    return out;
}

QStringList ColumnScope::columnsOf(const QString &alias) const
{
    const Source *s = find(alias);
    // The names come in QHash iteration order, not the order they were added; an unknown alias
    // gives an empty list.
    return s ? s->columns.values() : QStringList();
}

const ColumnScope::Source *ColumnScope::find(const QString &alias) const
{
    for (const Source &s : sources_) {
        if (s.alias.compare(alias, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

bool ColumnScope::resolve(const QString &qualifier, const QString &name, QString &canonicalQualifier,
                          QString &canonicalName, QString &error) const
{
    // The key is lower-cased to match the keys addSource stores.
    QString key = name.toLower();
    if (!qualifier.isEmpty()) {
        const Source *s = find(qualifier);
        if (!s) {
            // At most 40 characters of the client's name go into the message.
            error = QStringLiteral("unknown table alias '%1'").arg(qualifier.left(40));
            return false;
        }
        auto it = s->columns.constFind(key);
        if (it == s->columns.constEnd()) {
            error = QStringLiteral("unknown column '%1.%2'").arg(qualifier.left(40), name.left(40));
            return false;
        }
        canonicalQualifier = s->alias;
        canonicalName = *it;
        return true;
    }
    for (const Source &s : sources_) {
        auto it = s.columns.constFind(key);
        if (it == s.columns.constEnd())
            continue;
        canonicalQualifier = s.alias;
        canonicalName = *it;
        return true;
    }
    error = QStringLiteral("unknown column '%1'").arg(name.left(40));
    return false;
}

// ---- checks ----

ParsedExpr checkClientCondition(const QString &text, const ColumnScope &scope)
{
    ParsedExpr parsed = parseExpression(text, ParseMode::Client);
    if (parsed.expr) {
        QString error;
        // Column checking runs before cost checking on the same tree. On failure the expression is
        // dropped, so callers must test error, not expr.
        if (!checkColumns(*parsed.expr, scope, text, error) || !checkCost(*parsed.expr, false, text, error)) {
            parsed.expr.reset();
            parsed.error = error;
        }
    }
    if (!parsed.error.isEmpty())
        parsed.error = QStringLiteral("condition refused: ") + parsed.error;
    return parsed;
}

ParsedNames checkClientColumnList(const QString &text, const QStringList &allowed, const QString &what)
{
    ParsedNames parsed = parseNameList(text);
    for (QString &name : parsed.names) {
        int index = -1;
        for (int i = 0; i < allowed.size() && index < 0; ++i) {
            if (allowed[i].compare(name, Qt::CaseInsensitive) == 0)
                index = i;
        }
        if (index < 0) {
            parsed.error = QStringLiteral("unknown column '%1'").arg(name.left(40));
            break;
        }
        // Each name is rewritten to the allowed spelling. The first unknown name stops the loop,
        // and the whole list is then cleared, so a partly checked list is never used.
        name = allowed[index];
    }
    if (!parsed.error.isEmpty()) {
        parsed.names.clear();
        parsed.error = QStringLiteral("%1 refused: %2").arg(what, parsed.error);
    }
    return parsed;
}

// ---- composition ----

StatementColumns statementColumns(const Query &statement, const TableColumnsFn &tableColumns)
{
    StatementColumns columns;
    columns.outputs = queryOutputs(statement, tableColumns);
    // coreWithSlot only searches here; it takes a mutable query because fillSlot uses it to replace the slot.
    if (const SelectCore *slotCore = coreWithSlot(const_cast<Query &>(statement), nullptr)) {
        columns.sources = scopeOf(*slotCore, tableColumns);
    } else if (statement.selects.size() > 1) {
        // A union with no placeholder is later filtered as a wrapped source, so the scope is one
        // source under the alias "a" with the union's outputs. This alias must match the one
        // composeModuleQuery gives wrapAsSource.
        columns.sources.addSource(QStringLiteral("a"), columns.outputs);
    } else {
        columns.sources = scopeOf(statement.selects.front(), tableColumns);
    }
    return columns;
}

bool fillSlot(Query &statement, ExprPtr condition)
{
    ExprPtr *slot = nullptr;
    if (!coreWithSlot(statement, &slot))
        return false;
    *slot = std::move(condition);
    return true;
}

SqlText composeModuleQuery(const Query &statement, const ModuleRequest &request, const StatementColumns &columns,
                           const WriteOptions &options)
{
    SqlText result;
    // All three client texts are checked before the statement is touched; the first error is
    // returned with empty text.
    ParsedExpr condition = checkClientCondition(request.condition, columns.sources);
    if (!condition.error.isEmpty())
        return {QString(), condition.error};
    ParsedNames groupBy = checkClientColumnList(request.groupBy, columns.outputs, QStringLiteral("group-by list"));
    if (!groupBy.error.isEmpty())
        return {QString(), groupBy.error};
    ParsedNames fields = checkClientColumnList(request.fieldList, columns.outputs, QStringLiteral("field list"));
    if (!fields.error.isEmpty())
        return {QString(), fields.error};

    // The caller's statement stays intact, placeholder included, so it can serve further requests.
    QueryPtr query = cloneQuery(statement);
    if (coreWithSlot(*query, nullptr)) {
        // A placeholder is always filled; with no client condition it becomes "1=1", so the where
        // clause stays well-formed.
        fillSlot(*query,
                 condition.expr ? std::move(condition.expr)
                                : parseExpression(QStringLiteral("1=1"), ParseMode::Statement).expr);
    } else if (condition.expr) {
        if (query->selects.size() > 1)
            query = wrapAsSource(std::move(query), QStringLiteral("a"));
        SelectCore &core = query->selects.front();
        // The condition joins any existing where clause as one operand of an And node, not as
        // spliced text.
        core.where = makeAnd(std::move(core.where), std::move(condition.expr));
    }

    if (groupBy.names.isEmpty() && fields.names.isEmpty())
        return writeQuery(*query, options);

    // Grouping and field lists select from the statement's result.
    QueryPtr outer = wrapAsSource(std::move(query), QLatin1String(kWrapAlias));
    SelectCore &core = outer->selects.front();
    core.items.clear();
    QStringList summed;
    // Sum fields are taken only if they are among the outputs, not grouped and not already listed,
    // spelled as the outputs spell them. Unknown names are skipped without an error.
    for (const QString &s : request.sumFields) {
        int i = -1;
        for (int k = 0; k < columns.outputs.size() && i < 0; ++k) {
            if (columns.outputs[k].compare(s, Qt::CaseInsensitive) == 0)
                i = k;
        }
        if (i >= 0 && !containsName(groupBy.names, s) && !containsName(summed, s))
            summed << columns.outputs[i];
    }
    auto summedItem = [](const QString &name) {
        auto sum = std::make_unique<Expr>(ExprKind::Function);
        sum->text = QStringLiteral("sum");
        sum->args.push_back(columnExpr(name));
        // A function over a single column leaf has height 2.
        sum->height = 2;
        return SelectItem{std::move(sum), name};
    };
    if (!groupBy.names.isEmpty()) {
        for (const QString &g : groupBy.names)
            core.groupBy.push_back(columnExpr(g));
        // Without a field list, the grouped columns come first, then the sums. Example: group by
        // Region with sum field Amount gives select Region, sum(Amount) as Amount from (...)
        // yc_module group by Region.
        QStringList wanted = fields.names.isEmpty() ? groupBy.names + summed : fields.names;
        for (const QString &name : wanted) {
            if (containsName(groupBy.names, name)) {
                core.items.push_back({columnExpr(name), QString()});
            } else if (containsName(summed, name)) {
                core.items.push_back(summedItem(name));
            } else {
                return {QString(), QStringLiteral("field list refused: '%1' is neither grouped nor summed").arg(name)};
            }
        }
    } else {
        // With no grouping, the field list simply picks columns of the wrapped result.
        for (const QString &name : fields.names)
            core.items.push_back({columnExpr(name), QString()});
    }
    return writeQuery(*outer, options);
}

}   // namespace tsql
