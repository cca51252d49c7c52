#pragma once
// The small system data catalogue of tests/fixtures/systemdata, loaded once per test program.
#include "metadata/LoadModuleData.h"

#include <QString>

namespace metadata::test {

QString fixtureDirectory();
const SystemDataSets &fixtureSystemData();
// Stores built from the fixture without report compositions.
const ModuleStores &fixtureStores();

} // namespace metadata::test
