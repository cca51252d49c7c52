#pragma once

// Small tables and the statement and condition shapes that module statements and clients use.

#include "appserver/tsql/Ast.h"
#include "appserver/tsql/Writer.h"

#include <QStringList>

#include <vector>

namespace tsqltest {

struct Column {
    QString name;
    tsql::SqlType type;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<QStringList> rows;   // SQL literals
};

const std::vector<Table> &fixtureTables();

// CREATE TABLE and INSERT statements of the fixture for a dialect.
QStringList fixtureSql(tsql::Dialect dialect);

tsql::SqlType fixtureColumnType(const QString &table, const QString &column);
QStringList fixtureTableColumns(const QString &table);
tsql::WriteOptions fixtureOptions(tsql::Dialect dialect);

struct Shape {
    const char *name;
    QString text;
};

// Whole statements in the forms the report compositions produce.
const std::vector<Shape> &statementShapes();
// Conditions in the forms the windows send.
const std::vector<Shape> &conditionShapes();

// Movements of the goods modules (the inner union of the inventory statements).
QString movementUnion(int direction);

// A result table, each value as text: NULL, whole numbers without decimals, other numbers with up to 6.
using Rows = std::vector<QStringList>;
QString normalizeNumber(const QString &text);

}   // namespace tsqltest

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
