#pragma once
// The small modal dialogs of the module windows: tree view, long-text editor, read-only grid, big-button
// chooser, one-field input box; and the data-set helpers the pickers share. Every dialog takes its keys
// through the hot-key dispatcher, so the key in brackets at the end of a caption presses that button.
#include "forms/uBase.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QPlainTextEdit;
class QTreeWidget;

namespace core {
class DataSet;
}
namespace metadata {
struct TModuleFieldClass;
}

namespace forms {

class DataGrid;

class TfrmTreeView final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTreeView(QWidget *parent = nullptr);
    bool CanSelect = false;
    bool IsSelected = false;
    QTreeWidget *TreeViewBase = nullptr;   // node data live in the items (Qt::UserRole)
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
TfrmTreeView *frmTreeView();

class TfrmEditText final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditText(QWidget *parent = nullptr);
    QString TextContent;
    bool TextContentReadOnly = false;
    bool IsOK = false;
    QPlainTextEdit *TextContentMemo = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
TfrmEditText *frmEditText();
// The long-text editor on an edit's text (read-only when the edit is); after OK the text goes back into it.
void EditControlDblClick(QWidget *sender);
// A double-click on the edit opens the long-text editor.
void InstallLongTextEditor(QWidget *edit);

class TfrmShowDataGrid final : public TfrmBaseOther {
    Q_OBJECT
public:
    TfrmShowDataGrid(const FormEnvironment &env, QWidget *parent = nullptr);
    std::unique_ptr<core::DataSet> DataSet;
    forms::DataGrid *DataGrid = nullptr;
    QPushButton *btnOK = nullptr;
    QWidget *pnlMain = nullptr;
    QWidget *pnlBottom = nullptr;
};

struct ItemButtonEntry {
    QString name;
    int imageIndex = -1;    // the entry's button picture; none when negative
};
class TfrmSelectItemButton final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectItemButton(const QList<ItemButtonEntry> &entries, QWidget *parent = nullptr);
    bool IsSelected = false;
    int SelectedIndex = -1;
};
// True when a button was pressed; `index` its position (from 0).
bool SelectItemButton(const QList<ItemButtonEntry> &entries, int &index);

class TfrmInputModuleFieldValue final : public QDialog {
    Q_OBJECT
public:
    TfrmInputModuleFieldValue(const FormEnvironment &env, const metadata::TModuleFieldClass &field, QWidget *parent = nullptr);
    const metadata::TModuleFieldClass &ModuleFieldObject;
    QWidget *InputControl = nullptr;
    bool IsOK = false;
    QString InputFieldValue;   // an edit's text, a check box as "True"/"False", a combo or date edit's text
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const FormEnvironment &m_env;
};

// The current row's values of a comma list of columns joined with ","; a missing column is reported in a
// error message naming the data set, the columns not read and the data set's columns (the values before it are returned).
QString GetDatasetKeyFieldValue(const core::DataSet &dataSet, const QString &columns, const QString &dataSetName = {});
// Posts a pending edit of the source; false when it is empty; otherwise appends a copy of its current row to
// the target and deletes it from the source.
bool MoveCurrentRow(core::DataSet &source, core::DataSet &target);

} // namespace forms
