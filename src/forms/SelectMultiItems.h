#pragma once
// The two-list chooser: the available rows on the left, the chosen ones on the right in the user's order,
// with add, add all, delete, delete all, move up and move down between them.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace core {
class DataSet;
}

namespace forms {

class DataGrid;

struct MultiItemsColumn {
    QString fieldName;
    QString title;
    int width = 120;
};

struct MultiItemsOptions {
    bool addAll = true;
    bool deleteAll = true;
    bool moveUpDown = true;
};

class TfrmSelectMultiItems final : public QDialog {
    Q_OBJECT
public:
    TfrmSelectMultiItems(const QString &title, core::DataSet &available, core::DataSet &chosen,
                         const QList<MultiItemsColumn> &columns, const MultiItemsOptions &options = {},
                         QWidget *parent = nullptr);
    bool IsOK = false;
    QLabel *lblNotSelected = nullptr;
    QLabel *lblSelected = nullptr;
    DataGrid *dbgNotSelected = nullptr;
    DataGrid *dbgSelected = nullptr;

    void addCurrent();
    void addAll();
    void deleteCurrent();
    void deleteAll();
    void moveUp();
    void moveDown();

private:
    void swapChosen(int distance);
    core::DataSet &m_available;
    core::DataSet &m_chosen;
};

// Rows of `available` whose text and integer columns equal a chosen row are left out of it first.
void RemoveChosenFromAvailable(core::DataSet &available, const core::DataSet &chosen);
// True after OK; `chosen` holds the user's choice in the user's order.
bool SelectMultiItems(const QString &title, core::DataSet &available, core::DataSet &chosen,
                      const QList<MultiItemsColumn> &columns, const MultiItemsOptions &options = {});

} // namespace forms
