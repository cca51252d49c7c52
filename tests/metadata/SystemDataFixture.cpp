/*
 * Finds the fixture directory under YC_SOURCE_DIR, or under the built-in fallback when that
 * variable is empty, and loads its system data and the module stores built from it once per
 * process.
 */
#include "SystemDataFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace metadata::test {

QString fixtureDirectory()
{
    const QByteArray root = qgetenv("YC_SOURCE_DIR");
    return QDir(QString::fromLocal8Bit(root.isEmpty() ? QByteArray(YC_SOURCE_DIR_FALLBACK) : root))
        .filePath(QStringLiteral("tests/fixtures/systemdata"));
}

const SystemDataSets &fixtureSystemData()
{
    static const SystemDataSets sets = [] {
        SystemDataSets loaded;
        const QStringList errors = loaded.loadDirectory(fixtureDirectory());
        // Load errors fail only the test that first reaches this initialiser; later tests reuse
        // the stored sets without checking again.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        return loaded;
    }();
    return sets;
}

const ModuleStores &fixtureStores()
{
    static const ModuleStores *stores = [] {
        auto *built = new ModuleStores;
        BuildModuleStores(*built, fixtureSystemData());
        return built;
    }();
    return *stores;
}

} // namespace metadata::test
