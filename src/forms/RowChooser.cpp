/*
 * A modal dialog for choosing one row of a cached data set. A search box drives a proxy filter
 * over the grid's model. A choice, made with OK or a double-click, maps the proxy row back to the
 * source row and makes it the data set's current row. The dialog opens on the current record, and
 * the function reports whether a row was chosen.
 */
#include "forms/RowChooser.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "forms/DataGrid.h"
#include "forms/DialogButtons.h"
#include "forms/FormEnvironment.h"
#include "forms/GridColumns.h"
#include "forms/HotKey.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace forms {

bool ChooseRow(const FormEnvironment &env, const metadata::TModuleClass *module, core::DataSet &rows)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("frmChooseRow"));
    // With a module the title is prefixed by the module's name; without one only the translated
    // caption remains.
    dialog.setWindowTitle((module ? env.modules->GetModuleNameByNo(module->ModuleNo) + QStringLiteral(" - ") : QString()) +
                          Translate(QStringLiteral("选择")));
    auto *layout = new QVBoxLayout(&dialog);
    auto *search = new QLineEdit(&dialog);
    search->setObjectName(QStringLiteral("edtSearch"));
    search->setPlaceholderText(Translate(QStringLiteral("查找")) + QStringLiteral(" (Ctrl+F)"));
    layout->addWidget(search);

    DataGrid grid(&dialog);
    grid.setObjectName(QStringLiteral("dbgRows"));
    grid.gridReadOnly = true;
    grid.setDataSet(&rows);
    // Module columns are created only when a module is given; otherwise the grid keeps whatever
    // columns it builds for the data set.
    if (module)
        CreateGridColumns(*env.modules, grid, module->ModuleNo, 1);
    // The search narrows the view only: the cached rows themselves are neither filtered nor copied.
    QSortFilterProxyModel filter;
    filter.setSourceModel(grid.dataModel());
    // A key column of -1 makes the search match text in any column, not one chosen column.
    filter.setFilterKeyColumn(-1);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The grid now shows the proxy; applyColumns follows setModel so the column layout is applied
    // to the new model.
    grid.setModel(&filter);
    grid.applyColumns();
    layout->addWidget(&grid, 1);
    QObject::connect(search, &QLineEdit::textChanged, &filter, &QSortFilterProxyModel::setFilterFixedString);

    bool chosen = false;
    // The grid's index refers to the filtered view, so it is mapped back to the source row before
    // the data set's current row is set.
    const auto choose = [&] {
        const QModelIndex index = grid.currentIndex();
        // With no current cell, OK does nothing and the dialog stays open.
        if (!index.isValid())
            return;
        grid.dataModel()->setCurrentRow(filter.mapToSource(index).row());
        chosen = true;
        dialog.accept();
    };
    DialogButtonPair buttons = AddDialogButtons(dialog, layout);
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, choose);
    QObject::connect(&grid, &QTableView::doubleClicked, &dialog, choose);
    InstallHotKeyHandler(&dialog);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.resize(screen->availableGeometry().width() * 9 / 10, screen->availableGeometry().height() * 3 / 4);
    // recNo is 1-based, with 0 meaning no record: recNo 3 selects model row 2, mapped into the
    // filtered view.
    if (rows.recNo() > 0)
        grid.setCurrentIndex(filter.mapFromSource(grid.dataModel()->index(rows.recNo() - 1, 0)));
    search->setFocus();
    dialog.exec();
    // False when the dialog was closed without choosing, e.g. by cancel or Esc.
    return chosen;
}

} // namespace forms
