#pragma once
// The two stock reports that suggest what to buy or to move into the shops: the server computes the
// suggested quantity of every SKU from the sales of the last days and the delivery time; the user ticks
// rows and generates purchase-plan or transfer documents from them.
#include "reports/SuggestionOrders.h"
#include "reports/uBaseReport.h"

namespace reports {

class TfrmReportInventoryChangeAndSuggestion : public TfrmBaseReport {
    Q_OBJECT
public:
    QString ResultModuleCode;
    // The document window the generation fills; unset: a window of its own.
    DocumentWindowOpener openDocument;

    void ExecuteSearch() override;
    // The generate button: documents from the ticked rows.
    void SelectCurrentRow() override;

protected:
    TfrmReportInventoryChangeAndSuggestion(const forms::FormEnvironment &env, const QString &moduleCode, QString resultModuleCode,
                                           QString warehouseField, QWidget *parent);
    void InitForm() override;
    void AfterFormShow() override;

    // The warehouse chosen in the search panel (0: none).
    qint64 searchedWarehouse() const;
    virtual QString suggestionCondition() const = 0;
    virtual SuggestionTarget target() const = 0;
    // Runs on the new rows of every search.
    virtual void afterRowsShown() {}

private:
    // The search control's value of a field as a whole number above 0; 0 otherwise.
    int positiveNumber(const QString &fieldName) const;
    bool requireSearchValue(bool present, const QString &fieldName) const;
    QString m_warehouseField;
    bool m_showing = false;
};

class TfrmReportInventoryChangeAndPurchaseSuggestion final : public TfrmReportInventoryChangeAndSuggestion {
    Q_OBJECT
public:
    TfrmReportInventoryChangeAndPurchaseSuggestion(const forms::FormEnvironment &env, const QString &moduleCode,
                                                   QWidget *parent = nullptr);

protected:
    QString suggestionCondition() const override;
    SuggestionTarget target() const override;
    // A row without supplier cannot be ticked: no purchase document could take it.
    void afterRowsShown() override;
};

class TfrmReportInventoryChangeAndAllocationSuggestion final : public TfrmReportInventoryChangeAndSuggestion {
    Q_OBJECT
public:
    TfrmReportInventoryChangeAndAllocationSuggestion(const forms::FormEnvironment &env, const QString &moduleCode,
                                                     QWidget *parent = nullptr);

protected:
    QString suggestionCondition() const override;
    SuggestionTarget target() const override;
};

} // namespace reports
