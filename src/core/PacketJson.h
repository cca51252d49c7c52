#pragma once
// Packet <-> JSON table: {"fields":[{"name","kind","size"}...],"rows":[[...]...]}.
// Currency, bcd and largeint as decimal text, dates "YYYY-MM-DD", times "HH:NN:SS",
// date-times "YYYY-MM-DD HH:NN:SS", blobs base64, null as null; other numbers as JSON numbers.
#include <QJsonObject>
#include <QString>

namespace core {

class DataSet;

QJsonObject dataSetToJson(const DataSet &dataSet);
// Replaces the data set's columns and rows; error text naming the row and column, or "".
QString dataSetFromJson(const QJsonObject &json, DataSet &dataSet);

} // namespace core
