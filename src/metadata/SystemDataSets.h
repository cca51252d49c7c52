#pragma once
// The thirteen system data sets in their fixed order (the position is the index the server knows them by).
#include "core/DataSet.h"

#include <QStringList>
#include <array>
#include <memory>

namespace metadata {

inline constexpr int SystemDataSetCount = 13;
// "Module", "ModuleSQL", "ModuleField", "OrderModuleFieldTemplate", "ReportModuleFieldTemplate", "SystemLanguage",
// "FieldDataType", "FieldUseType", "ControlType", "OperatorType", "ProductType", "MaterialSourceType", "InterfaceHint".
const QStringList &SystemDataNames();

class SystemDataSets final {
public:
    SystemDataSets();
    ~SystemDataSets();
    SystemDataSets(SystemDataSets &&) noexcept;
    SystemDataSets &operator=(SystemDataSets &&) noexcept;

    // The data set of a name; nullptr for a name not in the list. A listed name never yields nullptr
    // (a set that was not loaded is an inactive data set without columns).
    const core::DataSet *get(const QString &name) const;
    core::DataSet *get(const QString &name);
    const core::DataSet &at(int index) const { return *m_sets[size_t(index)]; }
    core::DataSet &at(int index) { return *m_sets[size_t(index)]; }

    // Replaces the named set from a file: "<name>.json" (packet JSON), "<name>.CacheData" (binary data set file)
    // or "<name>.packet" (raw or wrapped packet). Error text or "".
    QString loadFile(const QString &name, const QString &path);
    // Loads every name from DIR, trying the three file forms in the order above. A missing file is an error
    // naming it; the other sets are still loaded. Returns the error texts (empty = all loaded).
    QStringList loadDirectory(const QString &directory);

private:
    std::array<std::unique_ptr<core::DataSet>, SystemDataSetCount> m_sets;
};

// Decodes packet JSON, a binary data-set file or a (wrapped) packet into `dataSet`. Error text or "".
QString LoadDataSetFromBytes(const QByteArray &bytes, const QString &fileName, core::DataSet &dataSet);

} // namespace metadata
