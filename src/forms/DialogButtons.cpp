/*
 * Builds picture buttons and the centred OK / Cancel row appended to a dialog's layout; this code
 * wires only Cancel, and the caller wires OK.
 */
#include "forms/DialogButtons.h"

#include "forms/ImageList.h"
#include "forms/Translate.h"

#include <QBoxLayout>
#include <QDialog>

namespace forms {

QPushButton *CreateImageButton(QWidget *parent, const QString &name, const QString &caption, int imageIndex,
                               const QSize &size, bool bold)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumSize(size);
    // A translated caption longer than the button widens it rather than being cut.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    SetButtonImage(button, imageIndex);
    return button;
}

DialogButtonPair AddDialogButtons(QDialog &dialog, QBoxLayout *layout, const QString &okName)
{
    auto *row = new QHBoxLayout;
    // Stretches on both sides centre the pair, with 32 pixels between the buttons.
    row->addStretch(1);
    DialogButtonPair pair;
    pair.ok = CreateImageButton(&dialog, okName, Translate(QStringLiteral("确定")) + QStringLiteral(" (Enter)"), ImageOK,
                                QSize(128, 40), true);
    pair.cancel = CreateImageButton(&dialog, QStringLiteral("btnCancel"),
                                    Translate(QStringLiteral("取消")) + QStringLiteral(" (Esc)"), ImageCancel, QSize(85, 40));
    // As the dialog's default button, OK is pressed by Enter.
    pair.ok->setDefault(true);
    row->addWidget(pair.ok);
    row->addSpacing(32);
    row->addWidget(pair.cancel);
    row->addStretch(1);
    layout->addLayout(row);
    // Only Cancel is connected here; the click of OK is left to the caller, which gets the button
    // back in the pair.
    QObject::connect(pair.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return pair;
}

} // namespace forms
