#pragma once
// Reads the rows of a system data set into plain records through their member tables.
#include "core/DataSet.h"
#include "metadata/uModuleFieldClass.h"
#include "metadata/ModuleStores.h"
#include "metadata/RecordMembers.h"

#include <functional>

namespace metadata::Internal {

// Column positions of one data set for the members of a record type, resolved once.
template <class Record>
class RecordReader final {
public:
    // `optional(column)` tells the columns a data set may lack; other missing columns are reported once.
    RecordReader(const core::DataSet &dataSet, const QString &dataSetName,
                 const std::vector<RecordMember<Record>> &members, LoadMessages &messages,
                 const std::function<bool(const QString &)> &optional = {})
        : m_dataSet(dataSet), m_members(members)
    {
        m_columns.reserve(members.size());
        for (const RecordMember<Record> &m : members) {
            const core::Field *field = m.column ? dataSet.findField(QString::fromLatin1(m.column)) : nullptr;
            m_columns.push_back(field ? field->index() : -1);
            if (m.column && !field && dataSet.isActive() && !(optional && optional(QString::fromLatin1(m.column))))
                messages.append(QStringLiteral("the system data \"%1\" lacks the column \"%2\"; it reads as empty")
                                    .arg(dataSetName, QString::fromLatin1(m.column)));
        }
    }

    // Fills every member that has a column; `skip` names members filled elsewhere.
    void fill(int row, Record &record, const char *skip = nullptr) const
    {
        for (size_t i = 0; i < m_members.size(); ++i) {
            if (m_columns[i] < 0 || (skip && qstrcmp(skip, m_members[i].name) == 0))
                continue;
            const core::Value v = m_dataSet.valueAt(row, m_columns[i]);
            std::visit([&](auto member) { assign(record.*member, v); }, m_members[i].member);
        }
    }

private:
    static void assign(int &target, const core::Value &v) { target = int(v.toInt64()); }
    static void assign(bool &target, const core::Value &v) { target = v.toBool(); }
    static void assign(QString &target, const core::Value &v) { target = v.toString(); }

    const core::DataSet &m_dataSet;
    const std::vector<RecordMember<Record>> &m_members;
    std::vector<int> m_columns;
};

// Reads field records from "ModuleField" or a template data set: the data type number becomes its code.
class FieldRecordReader final {
public:
    FieldRecordReader(const ModuleStores &stores, const core::DataSet &dataSet, const QString &dataSetName,
                      LoadMessages &messages);
    // A new unindexed record; unknown data or use type numbers are reported with the module and field named.
    std::unique_ptr<TModuleFieldClass> read(int row) const;

private:
    const core::DataSet &m_dataSet;
    const ModuleStores &m_stores;
    QString m_dataSetName;
    LoadMessages &m_messages;
    RecordReader<TModuleFieldClass> m_reader;
    int m_dataTypeColumn = -1;
};

} // namespace metadata::Internal
