#pragma once
// The OK / Cancel pair of the dialogs: "确定 (Enter)" (bold, 128 x 40, picture 16) and "取消 (Esc)" (85 wide,
// picture 48), captions translated, Cancel closing the dialog. The hot-key dispatcher presses them by their marks.
#include <QPushButton>

class QBoxLayout;
class QDialog;

namespace forms {

struct DialogButtonPair {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// A bottom row with the pair, centred, appended to `layout`; the OK button is named `okName`.
DialogButtonPair AddDialogButtons(QDialog &dialog, QBoxLayout *layout, const QString &okName = QStringLiteral("btnOK"));
// A button with a picture of the common image list (hot and disabled pictures follow it), caption as given.
QPushButton *CreateImageButton(QWidget *parent, const QString &name, const QString &caption, int imageIndex,
                               const QSize &size, bool bold = false);

} // namespace forms
