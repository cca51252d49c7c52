#pragma once
// The shared progress window of long operations (loading system data, imports).
#include <QDialog>

class QProgressBar;

namespace forms {

class TfrmPublicProgressBar final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPublicProgressBar(QWidget *parent = nullptr);

    QProgressBar *ProgressBar1 = nullptr;

    // The title of the current task (kept in the window's hint).
    QString title() const { return toolTip(); }
};

// The shared instance (created on first use).
TfrmPublicProgressBar *frmPublicProgressBar();

// Resets the bar to 0 of `maximum`, keeps the title and shows the window without a modal loop.
void ShowProgress(const QString &title, int maximum);
// One step on; the caption becomes title + " " + position + " / " + maximum + " " + item text.
void StepProgress(const QString &itemText);
// Fills the bar and closes the window.
void CloseProgress();

} // namespace forms
