// Every visible base-data module of the system data gets its search panel, edit panel and grid columns,
// against a real server in-process with the demo account set, as the administrator sees them.
#include "QtPrinters.h"
#include "QtTestApp.h"
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/MessageDialog.h"
#include "forms/uBase.h"
#include "metadata/CodeDictionary.h"
#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"
#include "server/BaseDataCaches.h"
#include "server/ClientDataConnection.h"
#include "server/RemoteCalls.h"
#include "server/ServerMethodsBaseClient.h"
#include "shell/ClientEnvironment.h"
#include "shell/SystemDataCache.h"
#include "sql/ReportQuery.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ModuleWindowsAgainstServer : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the stores are read from the environment only after it, and
        // the admin login comes last.
        DemoAccountSetFixture::SetUp();
        stores = environment.modules();
        logIn(QStringLiteral("admin"));
    }

    // A record with every column of the module table (text columns are enough for binding).
    static void MakeRecord(const metadata::ModuleStores &modules, int moduleNo, core::DataSet &record)
    {
        // TableFields(moduleNo, 1) gives the module's field list; the findField check skips a
        // column already added when two fields map to the same column name.
        for (const metadata::TModuleFieldClass *field : modules.TableFields(moduleNo, 1)) {
            const QString column = forms::ColumnOfFieldName(field->FieldName);
            if (!record.findField(column))
                record.addField(column, core::FieldKind::WideString, 200);
        }
        // The data set is created and one row appended, so the edit controls have a current record
        // to bind to.
        record.createDataSet();
        record.append();
    }

    // Null until SetUp has run; points into the environment's module stores.
    const metadata::ModuleStores *stores = nullptr;
};

TEST_F(ModuleWindowsAgainstServer, EveryVisibleBaseDataModuleBuildsItsPanelsAndColumns)
{
    const forms::FormEnvironment &env = environment.formEnvironment();
    // Fails at once unless the admin login gave either administrator rights or finance-field
    // visibility.
    ASSERT_TRUE(env.employee.systemAdministrator || env.employee.canViewFinanceField);
    QStringList messages;
    // Every message a form would show is collected here with a default answer instead of being
    // shown; the list must be empty at the end.
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &r) {
        messages << r.title + QLatin1Char(' ') + r.detail;
        return forms::MessageAnswer{};
    });
    int modulesBuilt = 0;
    for (int i = 0; i < stores->ModuleCount(); ++i) {
        const metadata::TModuleClass &module = *stores->ModuleAt(i);
        // Only visible modules of type "BaseData" are built; all others are skipped.
        if (module.ModuleTypeCode != QLatin1String("BaseData") || !module.VisibleFlag)
            continue;
        // Each failure below is tagged with the module code.
        SCOPED_TRACE(module.ModuleCode.toStdString());
        forms::TfrmBaseOther form(env, module.ModuleCode);
        form.InitForm();
        // InitForm must point MP at this very module entry of the same store.
        ASSERT_EQ(form.MP, &module);

        QWidget search(&form);
        search.resize(1200, 10);
        // A null record asks for the search panel; its control count must match the store's count
        // for the Search panel.
        const forms::ControlPanelBuild searchBuild = form.CreateModuleControl(&search, module.ModuleNo, 1, nullptr, 1, true);
        EXPECT_EQ(searchBuild.controls.size(), stores->CountInputControls(module.ModuleNo, 1, metadata::InputPanel::Search));
        EXPECT_TRUE(searchBuild.problems.isEmpty()) << searchBuild.problems.join('\n').toStdString();

        core::DataSet record;
        MakeRecord(*stores, module.ModuleNo, record);
        QWidget head(&form);
        head.resize(1200, 10);
        const forms::ControlPanelBuild editBuild = form.CreateModuleControl(&head, module.ModuleNo, 1, &record, 1, true);
        // The count reserves a second cell for a range field on either panel; a head edits a date with one control.
        int editedRanges = 0;
        // Each bool adds 0 or 1, so one edited range field makes the built count one lower than
        // CountInputControls, for example 5 controls against a count of 6.
        for (const metadata::TModuleFieldClass *field : stores->TableFields(module.ModuleNo, 1))
            editedRanges += field->EditFlag && field->ControlTypeNo > 0 && field->OperatorTypeNo == metadata::Codes::RangeOperatorNo;
        EXPECT_EQ(editBuild.controls.size() + editedRanges,
                  stores->CountInputControls(module.ModuleNo, 1, metadata::InputPanel::Edit));
        EXPECT_TRUE(editBuild.problems.isEmpty()) << editBuild.problems.join('\n').toStdString();

        forms::DataGrid grid(&form);
        grid.setDataSet(&record);
        form.CreateGridColumns(grid, module.ModuleNo, 1);
        // The grid gets one column per table field of the module, visible or not.
        EXPECT_EQ(grid.dataModel()->columnCount(), int(stores->TableFields(module.ModuleNo, 1).size()));
        for (const forms::GridColumnSpec &spec : grid.columns()) {
            const int column = grid.dataModel()->columnOfField(spec.fieldName);
            if (spec.visible && column >= 0) {
                // Every visible column must be at least as wide as its header title drawn in the
                // header's font.
                EXPECT_GE(grid.columnWidth(column), QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(spec.title))
                    << spec.fieldName.toStdString();
            }
        }
        std::cout << module.ModuleCode.toStdString() << ": search " << searchBuild.controls.size() << ", head "
                  << editBuild.controls.size() << ", columns " << grid.dataModel()->columnCount() << '\n';
        ++modulesBuilt;
        // The record goes before the form's controls bound to it.
        head.hide();
        // The edit panel's direct children are deleted here, then the grid drops the record,
        // before the loop's locals are destroyed.
        qDeleteAll(head.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        grid.setDataSet(nullptr);
    }
    // More than 20 modules must have been built.
    EXPECT_GT(modulesBuilt, 20);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
