#pragma once
// A read spreadsheet as the imports get it: one text column per title, one row per list of cells.
#include "core/DataSet.h"

#include <QList>
#include <QStringList>
#include <memory>

inline std::unique_ptr<core::DataSet> TextSheet(const QStringList &titles, const QList<QStringList> &rows)
{
    auto sheet = std::make_unique<core::DataSet>();
    for (const QString &title : titles)
        sheet->addField(title, core::FieldKind::WideString, 100);
    sheet->createDataSet();
    for (const QStringList &row : rows)
        sheet->appendRowUnlogged(std::vector<core::Value>(row.begin(), row.end()));
    return sheet;
}
