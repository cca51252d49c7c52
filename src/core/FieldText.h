#pragma once
// The one text <-> value contract of data-set fields: what a data-type code of the module metadata means for a
// column, what a text (typed into an editor, read from a file or a database, sent by a peer) stores in a field of
// a kind, and the text a value is edited as. The server, the data set, the client's wrappers and every editor
// convert through here, so they agree.
#include "Value.h"

namespace core {

// ---- data-type codes of the module metadata ("int", "bit", "date", "datetime", "varchar(255)", "nvarchar(3072)",
// "numeric(18, 2)", "varbinary(max)", ...)

// The codes the system writes into field records itself.
namespace DataTypeCodes {
inline const QString Integer = QStringLiteral("int");
inline const QString Bit = QStringLiteral("bit");
inline const QString DateTime = QStringLiteral("datetime");
inline const QString CodeText = QStringLiteral("varchar(255)");     // codes and keys
inline const QString NameText = QStringLiteral("nvarchar(3072)");   // names and free text
} // namespace DataTypeCodes

struct ColumnType {
    FieldKind kind = FieldKind::WideMemo;
    int size = 0;    // characters of a sized text (0 = unlimited); digits of a decimal
    int scale = 0;   // decimals of a decimal
    friend bool operator==(const ColumnType &, const ColumnType &) = default;
};

// Case and blanks do not matter. int/integer, bigint, smallint, tinyint (held as a smallint), bit, decimal/numeric
// [(p[, s])] (18, 0 when bare), money (19, 4), float, real, date, datetime/datetime2/smalldatetime, time,
// [n][var]char(n), text/varchar(max) (memo), ntext/nvarchar(max) (wide memo), *binary*/image (blob).
// Any other code is a text of any length (wide memo), as the stores create it.
ColumnType columnTypeOfCode(const QString &code);

// ---- text -> value

// Converts a text into the storage of a kind; empty text gives null. Blanks around the text are ignored except
// by the text kinds, which store the text as it is. Integers: optional sign and digits, within the kind's range.
// Numbers: "." decimals, no grouping. Booleans: see boolFromText. Dates: see dateFromText; a date-time read
// into a date keeps the date. Times: "h:n[:s[.zzz]]". Blobs: the text's Latin-1 bytes.
// Returns false and leaves `out` alone when the text does not convert.
bool valueFromText(FieldKind kind, const QString &text, Value &out);

// "true"/"false", "1"/"0", "yes"/"no" (any case), "是"/"否"; false when the text is none of them.
bool boolFromText(const QString &text, bool &out);
// Year, month and day separated by "-", "/" or "." (the same one twice; 1 or 2 digits for month and day), or
// the compact "yyyymmdd"; a time may follow after blanks or "T" (ignored by dateFromText). Invalid input gives
// an invalid result; date-times are wall-clock times (see wallClockDateTime).
QDate dateFromText(const QString &text);
QDateTime dateTimeFromText(const QString &text);
QTime timeFromText(const QString &text);

// ---- value -> text

// The text a value is edited as (the process formats of Value::toString: "yyyy-MM-dd", "HH:mm:ss", "." decimals,
// no grouping): valueFromText of it gives the value back.
inline QString textOfValue(const Value &value) { return value.toString(); }

} // namespace core
