// The pictures the system data names must exist in the client's image list: every visible module (menus,
// tabs, map elements) and every element kind and arrow of the navigation maps.
#include "QtTestApp.h"

#include "forms/ImageList.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSet>
#include <gtest/gtest.h>

using namespace forms;

namespace {

QJsonArray seedRows(const QString &relativePath)
{
    // The source root comes from the YC_SOURCE_DIR variable, or the compiled-in fallback when it
    // is unset.
    const QString root = QProcessEnvironment::systemEnvironment().value(QStringLiteral("YC_SOURCE_DIR"),
                                                                        QStringLiteral(YC_SOURCE_DIR_FALLBACK));
    QFile file(root + QStringLiteral("/src/appserver/seed/") + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file records a failure and returns an empty array, so the caller's loop
        // runs zero times.
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    // Malformed JSON or a missing "rows" key also yields an empty array.
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rows")).toArray();
}

// A picture a seed row may name: the normal picture of a group, or a single picture.
void expectNamedPicture(int index, const std::string &owner)
{
    // A group start is a multiple of four below FirstSinglePicture: 16 passes, 17 (the hot variant
    // of that group) fails, and any index from FirstSinglePicture on passes.
    const bool groupStart = index >= 0 && index < FirstSinglePicture && index % 4 == 0;
    EXPECT_TRUE(groupStart || index >= FirstSinglePicture) << owner << " names the variant " << index;
    EXPECT_FALSE(ImageThemeIconName(index).isEmpty()) << owner << " names no picture: " << index;
    EXPECT_FALSE(ImageListPixmap(index).isNull()) << owner << " has no installed picture: " << index;
}

TEST(SeedPictures, EveryVisibleModuleAndMapElementShowsAPicture)
{
    testApp();
    QHash<int, QJsonObject> modules;
    for (const QJsonValue &row : seedRows(QStringLiteral("Module.json")))
        modules.insert(row[QStringLiteral("ModuleNo")].toInt(), row.toObject());
    ASSERT_GT(modules.size(), 100);

    QSet<int> shown;
    // Visible modules are collected first; map details below add their sub-modules even when these
    // are hidden.
    for (const QJsonObject &module : modules) {
        if (module[QStringLiteral("VisibleFlag")].toBool())
            shown << module[QStringLiteral("ModuleNo")].toInt();
    }
    for (const QJsonValue &row : seedRows(QStringLiteral("SystemTables/ModuleMapDetail.json"))) {
        const int subModule = row[QStringLiteral("SubModuleNo")].toInt();
        // A map element naming a module absent from Module.json fails here but is still checked
        // below, where it finds an empty object.
        EXPECT_TRUE(modules.contains(subModule)) << "map element of an unknown module " << subModule;
        shown << subModule;
    }
    for (int moduleNo : shown) {
        const QJsonObject module = modules.value(moduleNo);
        // A missing ImageIndex reads as -1, which fails the group-start check.
        expectNamedPicture(module[QStringLiteral("ImageIndex")].toInt(-1),
                           module[QStringLiteral("ModuleCode")].toString().toStdString());
    }

    for (const QJsonValue &row : seedRows(QStringLiteral("ControlType.json"))) {
        const int index = row[QStringLiteral("ImageIndex")].toInt();
        if (index > 0)   // field controls have no picture; map element kinds do
            expectNamedPicture(index, row[QStringLiteral("ControlTypeCode")].toString().toStdString());
    }
    for (const QJsonValue &row : seedRows(QStringLiteral("SystemTables/ArrowType.json"))) {
        const std::string code = row[QStringLiteral("ArrowTypeCode")].toString().toStdString();
        for (const char *column : {"ImageIndex", "OppositeImageIndex"}) {
            const int index = row[QLatin1String(column)].toInt();
            // Arrow columns holding ImageNone name no picture and are skipped.
            if (index != ImageNone)
                expectNamedPicture(index, code);
        }
    }
}

// The modules users found without a fitting picture show the icon of what they are.
TEST(SeedPictures, ModulesShowWhatTheyAre)
{
    testApp();
    // Each listed module code maps to the theme icon name its ImageIndex must resolve to.
    const QHash<QString, QString> expected = {
        {"frmCustomer", "system-users"},         {"frmSupplier", "contact-new"},
        {"frmWarehouse", "system-file-manager"}, {"frmMaterialWarehouse", "system-file-manager"},
        {"frmAccount", "accessories-dictionary"},{"frmBank", "changes-prevent"},
        {"frmEmployeeLogin", "system-log-out"},  {"frmManufactureProcess", "system-run"},
        {"frmReportInventory", "x-office-spreadsheet"},
    };
    int found = 0;
    for (const QJsonValue &row : seedRows(QStringLiteral("Module.json"))) {
        const QString code = row[QStringLiteral("ModuleCode")].toString();
        if (!expected.contains(code))
            continue;
        ++found;
        EXPECT_EQ(ImageThemeIconName(row[QStringLiteral("ImageIndex")].toInt()), expected.value(code))
            << code.toStdString();
    }
    // Rows are counted, not codes, so a listed code missing from the seed or appearing twice makes
    // the count differ.
    EXPECT_EQ(found, expected.size());
}

} // namespace
