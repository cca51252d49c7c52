/*
 * Converts a data set to and from a JSON object holding its field definitions, its rows and, for a
 * delta, each row's state and original values. Writing runs every field and row through toJson,
 * which picks the JSON type from the field's kind. Reading parses the fields first, then every row
 * through fromJson into plain vectors. The first problem is thrown as JsonError, and each level
 * adds its own prefix to the message. Only when the whole object has parsed does dataSetFromJson
 * touch the data set, so a bad document leaves it as it was.
 */
#include "PacketJson.h"

#include "DataSetImpl.h"

#include <QJsonArray>
#include <cmath>

namespace core {

namespace {

// Every integer up to this magnitude is exact as a double; a larger integer JSON number may
// already have been rounded by the parser, so fromJson refuses it.
constexpr double MaxExactJsonInteger = 9007199254740992.0;   // 2^53

// Names of the four update states as they appear in a delta's "states" array; any other status
// value is written as "unmodified".
const char *statusName(UpdateStatus s)
{
    switch (s) {
    case UpdateStatus::Modified: return "modified";
    case UpdateStatus::Inserted: return "inserted";
    case UpdateStatus::Deleted: return "deleted";
    default: return "unmodified";
    }
}

std::optional<UpdateStatus> statusFromName(const QString &name)
{
    // Reverse lookup by trying each state's name; the match is exact and case-sensitive, so
    // "Modified" is rejected.
    for (UpdateStatus s : {UpdateStatus::Unmodified, UpdateStatus::Modified, UpdateStatus::Inserted, UpdateStatus::Deleted}) {
        if (name == QLatin1String(statusName(s)))
            return s;
    }
    return std::nullopt;
}

// Milliseconds are written only when nonzero: 12:30:05 stays "12:30:05", 12:30:05.250 becomes
// "12:30:05.250".
QString timeText(const QTime &t)
{
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// The JSON type follows the field's kind rather than the value's storage; a null cell becomes JSON
// null whatever the kind.
QJsonValue toJson(const Value &v, FieldKind kind)
{
    if (v.isNull())
        return QJsonValue::Null;
    const auto &s = v.storage();
    switch (kind) {
    // Only these three integer kinds are written as JSON numbers; large integers fall to the
    // default branch and travel as text.
    case FieldKind::SmallInt: case FieldKind::ShortInt: case FieldKind::Integer:
        return double(v.toInt64());
    case FieldKind::Boolean:
        return v.toBool();
    case FieldKind::Float: case FieldKind::Single: {
        const double d = v.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(v.toString());   // JSON has no NaN or infinity
    }
    case FieldKind::Time:
        return timeText(v.toTime());
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        // The date part is the first eleven characters of Value::toString, "YYYY-MM-DD " with its
        // space, and the time is rewritten with timeText so that milliseconds survive.
        return v.toString().left(11) + timeText(dt.time());
    }
    case FieldKind::Blob:
        return QString::fromLatin1(v.toBytes().toBase64());
    default:
        // Text storage is passed through as is; any other storage is rendered by Value::toString.
        if (auto text = std::get_if<QString>(&s))
            return *text;
        return v.toString();   // largeint, currency, bcd, date
    }
}

// original selects the row's old values, which are written for modified and deleted rows of a
// delta.
QJsonArray recordToJson(const DataSet &ds, int row, bool original)
{
    QJsonArray cells;
    for (int c = 0; c < ds.fieldCount(); ++c)
        cells.append(toJson(original ? ds.oldValueAt(row, c) : ds.valueAt(row, c), ds.field(c).kind()));
    return cells;
}

// Thrown by the parsing helpers and caught only in dataSetFromJson, which turns it into the
// returned error text.
struct JsonError {
    QString message;
};

// Converts one JSON cell into the storage of the field's kind, throwing JsonError with a short
// reason when the cell does not fit; JSON null or a missing value gives a null Value.
Value fromJson(const QJsonValue &j, const FieldDef &field)
{
    if (j.isNull() || j.isUndefined())
        return Value();
    Value out;
    const FieldKind kind = field.kind;
    if (j.isString()) {
        const QString text = j.toString();
        if (kind == FieldKind::Blob) {
            // Decoding aborts on any character outside the base64 alphabet instead of skipping it,
            // so damaged blob text is reported.
            const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || text.size() != text.toLatin1().size())
                throw JsonError{QStringLiteral("is not base64")};
            return *decoded;
        }
        if (isTextKind(kind))
            return text;
        // Empty text for a non-text kind is an error, not null: only JSON null makes a null cell.
        // The quoted text is cut to 60 characters in the message.
        if (text.isEmpty() || !valueFromText(kind, text, out))
            throw JsonError{QStringLiteral("\"%1\" is not a valid %2").arg(text.left(60), fieldKindName(kind))};
        return out;
    }
    if (j.isDouble()) {
        const double d = j.toDouble();
        if (isIntegerKind(kind)) {
            // A fractional number or one beyond 2^53 is refused, so 1.5 fails. The kind's own
            // range is checked afterwards by coerceValue, so 300 fails for a ShortInt.
            if (d != std::floor(d) || std::fabs(d) > MaxExactJsonInteger)
                throw JsonError{QStringLiteral("%1 is not an exact integer (write large integers as text)").arg(d)};
            if (!coerceValue(kind, Value(qint64(d)), out))
                throw JsonError{QStringLiteral("%1 is out of range for %2").arg(qint64(d)).arg(fieldKindName(kind))};
            return out;
        }
        if (kind == FieldKind::Currency || kind == FieldKind::Bcd) {
            // Going through the shortest round-trip text keeps the decimal the writer meant: 0.1
            // reaches the parser as "0.1", not as the binary double's longer expansion.
            const QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
            if (!valueFromText(kind, text, out))
                throw JsonError{QStringLiteral("%1 is not a valid %2").arg(text, fieldKindName(kind))};
            return out;
        }
        if (kind == FieldKind::Float || kind == FieldKind::Single || kind == FieldKind::Boolean) {
            // Numeric storage always coerces for these kinds, so the result is not checked.
            coerceValue(kind, Value(d), out);
            return out;
        }
        // A number sent for a text field is stored as its text, e.g. 2.5 as "2.5".
        if (isTextKind(kind))
            return Value(d).toString();
        throw JsonError{QStringLiteral("a number is not a valid %1").arg(fieldKindName(kind))};
    }
    if (j.isBool()) {
        if (kind == FieldKind::Boolean)
            return j.toBool();
        // A boolean for a text field becomes "True" or "False", the text Value::toString gives.
        if (isTextKind(kind))
            return Value(j.toBool()).toString();
        throw JsonError{QStringLiteral("true/false is not a valid %1").arg(fieldKindName(kind))};
    }
    throw JsonError{QStringLiteral("an array or object is not a valid cell value")};
}

// Builds one row of values in field order, with every column null unless the JSON sets it. An
// array fills columns from the first and may be shorter than the field list but not longer. An
// object names its columns by key.
std::vector<Value> recordFromJson(const QJsonValue &j, const std::vector<FieldDef> &fields, const QHash<QString, int> &columns)
{
    std::vector<Value> values(fields.size());
    auto convert = [&](size_t column, const QJsonValue &cell) {
        try {
            values[column] = fromJson(cell, fields[column]);
        } catch (const JsonError &e) {
            // Prefixes the field's name, so the final message reads like Row 3: field "price":
            // followed by the reason.
            throw JsonError{QStringLiteral("field \"%1\": %2").arg(fields[column].name, e.message)};
        }
    };
    if (j.isArray()) {
        const QJsonArray cells = j.toArray();
        if (size_t(cells.size()) > fields.size())
            throw JsonError{QStringLiteral("%1 values for %2 fields").arg(cells.size()).arg(fields.size())};
        for (qsizetype c = 0; c < cells.size(); ++c)
            convert(size_t(c), cells[c]);
    } else if (j.isObject()) {
        const QJsonObject cells = j.toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // Keys are case-folded to match the map built in dataSetFromJson, so "Price" and
            // "PRICE" both find the same column; if an object holds both, the one processed later
            // wins.
            const auto column = columns.constFind(it.key().toCaseFolded());
            if (column == columns.constEnd())
                throw JsonError{QStringLiteral("unknown field \"%1\"").arg(it.key())};
            convert(size_t(column.value()), it.value());
        }
    } else {
        throw JsonError{QStringLiteral("a row must be an array or an object")};
    }
    return values;
}

// A non-object entry reads as an empty object and so fails for its missing name.
std::vector<FieldDef> fieldsFromJson(const QJsonValue &j)
{
    if (!j.isArray() || j.toArray().isEmpty())
        throw JsonError{QStringLiteral("\"fields\" must be a non-empty array")};
    std::vector<FieldDef> fields;
    QSet<QString> seen;
    int number = 0;
    for (const QJsonValue &f : j.toArray()) {
        ++number;
        const QJsonObject o = f.toObject();
        FieldDef def;
        def.name = o.value(QLatin1String("name")).toString().trimmed();
        if (def.name.isEmpty())
            throw JsonError{QStringLiteral("field %1 has no \"name\"").arg(number)};
        // Names must be unique ignoring case, which the case-folded column map and object rows
        // rely on.
        if (seen.contains(def.name.toCaseFolded()))
            throw JsonError{QStringLiteral("duplicate field \"%1\"").arg(def.name)};
        seen.insert(def.name.toCaseFolded());
        const auto kind = fieldKindFromName(o.value(QLatin1String("kind")).toString());
        if (!kind)
            throw JsonError{QStringLiteral("field \"%1\" has unknown kind \"%2\"").arg(def.name, o.value(QLatin1String("kind")).toString())};
        def.kind = *kind;
        const QJsonValue size = o.value(QLatin1String("size"));
        if (!size.isUndefined() && !size.isNull()) {
            // The size may be absent or null; otherwise it must be a JSON number that is a whole
            // number from 0 to 1e9, so "10" as text or 2.5 is refused.
            const double s = size.toDouble(-1);
            if (!size.isDouble() || s < 0 || s > 1e9 || s != std::floor(s))
                throw JsonError{QStringLiteral("field \"%1\" has an invalid size").arg(def.name)};
            def.size = int(s);
        }
        // Both flags default to false when absent or not booleans.
        def.required = o.value(QLatin1String("required")).toBool(false);
        def.readOnly = o.value(QLatin1String("readOnly")).toBool(false);
        fields.push_back(std::move(def));
    }
    return fields;
}

} // namespace

QJsonObject dataSetToJson(const DataSet &dataSet)
{
    QJsonArray fields;
    for (int c = 0; c < dataSet.fieldCount(); ++c) {
        const Field &f = dataSet.field(c);
        // "size" is written for every field, but "required" and "readOnly" only when true, which
        // the reader's false defaults restore.
        QJsonObject o{{QStringLiteral("name"), f.name()}, {QStringLiteral("kind"), fieldKindName(f.kind())}, {QStringLiteral("size"), f.size()}};
        if (f.isRequired())
            o.insert(QStringLiteral("required"), true);
        if (f.isReadOnly())
            o.insert(QStringLiteral("readOnly"), true);
        fields.append(o);
    }
    QJsonArray rows, states, originals;
    const bool delta = dataSet.isDelta();
    for (int r = 0; r < dataSet.recordCount(); ++r) {
        rows.append(recordToJson(dataSet, r, false));
        if (delta) {
            const UpdateStatus s = dataSet.statusAt(r);
            states.append(QString::fromLatin1(statusName(s)));
            // A delta carries one state per row and a parallel "originals" array: the old values
            // for modified and deleted rows, null for the others.
            originals.append(s == UpdateStatus::Modified || s == UpdateStatus::Deleted ? QJsonValue(recordToJson(dataSet, r, true))
                                                                                        : QJsonValue(QJsonValue::Null));
        }
    }
    QJsonObject json{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}};
    if (delta) {
        json.insert(QStringLiteral("delta"), true);
        json.insert(QStringLiteral("states"), states);
        json.insert(QStringLiteral("originals"), originals);
    }
    return json;
}

QString dataSetFromJson(const QJsonObject &json, DataSet &dataSet)
{
    // Each parsed row owns its values and, for modified and deleted rows only, a separate original
    // vector handed to appendLoadedRow.
    struct ParsedRow {
        std::vector<Value> values;
        UpdateStatus status = UpdateStatus::Unmodified;
        std::unique_ptr<std::vector<Value>> original;
    };
    std::vector<FieldDef> fields;
    std::vector<ParsedRow> rows;
    const bool delta = json.value(QLatin1String("delta")).toBool(false);
    int rowNumber = 0;
    try {
        fields = fieldsFromJson(json.value(QLatin1String("fields")));
        QHash<QString, int> columns;
        for (size_t i = 0; i < fields.size(); ++i)
            columns.insert(fields[i].name.toCaseFolded(), int(i));
        const QJsonValue rowsValue = json.value(QLatin1String("rows"));
        // A missing or null "rows" means no rows; any other non-array is an error.
        if (!rowsValue.isUndefined() && !rowsValue.isNull() && !rowsValue.isArray())
            throw JsonError{QStringLiteral("\"rows\" must be an array")};
        const QJsonArray rowArray = rowsValue.toArray();
        const QJsonArray states = json.value(QLatin1String("states")).toArray();
        const QJsonArray originals = json.value(QLatin1String("originals")).toArray();
        if (delta && states.size() != rowArray.size())
            throw JsonError{QStringLiteral("a delta needs one entry of \"states\" per row")};
        rows.reserve(size_t(rowArray.size()));
        for (const QJsonValue &r : rowArray) {
            ++rowNumber;
            ParsedRow row;
            row.values = recordFromJson(r, fields, columns);
            if (delta) {
                const auto status = statusFromName(states[rowNumber - 1].toString());
                if (!status)
                    throw JsonError{QStringLiteral("unknown state \"%1\"").arg(states[rowNumber - 1].toString())};
                row.status = *status;
                // "originals" may be shorter than the rows; a missing entry matters only for a
                // modified row, which then fails.
                const QJsonValue original = rowNumber - 1 < originals.size() ? originals[rowNumber - 1] : QJsonValue();
                if (row.status == UpdateStatus::Modified) {
                    if (!original.isArray() && !original.isObject())
                        throw JsonError{QStringLiteral("a modified row needs its original values")};
                    row.original = std::make_unique<std::vector<Value>>(recordFromJson(original, fields, columns));
                } else if (row.status == UpdateStatus::Deleted) {
                    // A deleted row's original is a copy of its own values; its "originals" entry
                    // is not read.
                    row.original = std::make_unique<std::vector<Value>>(row.values);
                }
            }
            rows.push_back(std::move(row));
        }
    } catch (const JsonError &e) {
        // rowNumber is still 0 while fields are parsed, so field errors come without a row prefix;
        // otherwise the 1-based row is named.
        return rowNumber > 0 ? QStringLiteral("Row %1: %2").arg(rowNumber).arg(e.message) : e.message;
    }

    DataSet::Impl &d = *dataSet.d;
    d.notify(DataSetEvent::AboutToReset);
    const int disabled = d.disableCount;
    // The disable count is raised for the rebuild and afterwards set back to its earlier value
    // rather than to zero, so a disable already in force stays.
    d.disableCount = disabled + 1;
    dataSet.clearFields();
    for (const FieldDef &def : fields)
        dataSet.addField(def);
    dataSet.createDataSet();
    d.delta = delta;
    d.rows.reserve(rows.size());
    for (ParsedRow &row : rows)
        d.appendLoadedRow(std::move(row.values), row.status, std::move(row.original));
    // After loading, the view is rebuilt and the cursor is put on the first row, with eof set when
    // no row is visible.
    d.rebuildView();
    d.setCurrentPosition(0);
    d.bof = true;
    d.eof = d.view.empty();
    d.disableCount = disabled;
    d.notifyReset(true);
    return QString();
}

} // namespace core
