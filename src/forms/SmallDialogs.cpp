/*
 * Builds the small modal dialogs that module windows open, plus two data-set helpers that the
 * pickers share. The tree view and the long-text editor are each a single instance, created on
 * first use and reached through frmTreeView and frmEditText. A caller sets their public inputs
 * (CanSelect, TextContent, TextContentReadOnly), calls exec, then reads IsSelected or IsOK; each
 * showEvent resets these flags, so they reflect only the latest showing. EditControlDblClick runs
 * the editor round trip for a line edit, and LongTextOpener triggers it on a double-click. The
 * item chooser and the one-field input box are built for each use, and the input box creates its
 * field control only when it is first shown.
 */
#include "forms/SmallDialogs.h"

#include "core/DataSet.h"
#include "forms/BaseDataAccess.h"
#include "forms/ControlFactory.h"
#include "forms/DataGrid.h"
#include "forms/DialogButtons.h"
#include "forms/FieldControls.h"
#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/uModuleFieldClass.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace forms {

// ---- tree view

TfrmTreeView::TfrmTreeView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTreeView"));
    setWindowTitle(QStringLiteral("树状图"));
    resize(584, 362);
    auto *layout = new QVBoxLayout(this);
    TreeViewBase = new QTreeWidget(this);
    TreeViewBase->setObjectName(QStringLiteral("TreeViewBase"));
    TreeViewBase->setHeaderHidden(true);
    layout->addWidget(TreeViewBase, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = CreateImageButton(this, QStringLiteral("btnOK"), QStringLiteral("OK (Enter)"), ImageOK, QSize(160, 48), true);
    btnClose = CreateImageButton(this, QStringLiteral("btnClose"), Translate(QStringLiteral("关闭")) + QStringLiteral(" (Esc)"),
                                 ImageCancel, QSize(112, 48));
    bottom->addWidget(btnOK);
    bottom->addSpacing(24);
    bottom->addWidget(btnClose);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    // The visibility check matters because a double-click on an item calls click() on this button
    // even when CanSelect has hidden it. Without the check, a view-only tree could still report a
    // selection.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (btnOK->isVisible() && btnOK->isEnabled()) {
            IsSelected = true;
            accept();
        }
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicks go through the OK button, so they pass the same guard and take the same accept
    // path as pressing OK.
    connect(TreeViewBase, &QTreeWidget::itemDoubleClicked, btnOK, &QPushButton::click);
    InstallHotKeyHandler(this);
}

void TfrmTreeView::showEvent(QShowEvent *event)
{
    // Reset on every showing, because the one shared instance is reused by different callers.
    IsSelected = false;
    // Expands on every show, so whatever tree the caller filled in before exec opens fully.
    TreeViewBase->expandAll();
    btnOK->setVisible(CanSelect);
    if (CanSelect)
        TreeViewBase->setFocus();
    else
        btnClose->setFocus();
    // Translated again on each show, because the constructor set the untranslated title once and
    // the instance lives on.
    setWindowTitle(Translate(QStringLiteral("树状图")));
    QDialog::showEvent(event);
}

TfrmTreeView *frmTreeView()
{
    // Created on the first call with no parent and kept for the life of the process. Every caller
    // shares its fields, so the inputs must be set just before each exec.
    static TfrmTreeView *tree = new TfrmTreeView;
    return tree;
}

// ---- long text

TfrmEditText::TfrmEditText(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditText"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    TextContentMemo = new QPlainTextEdit(this);
    TextContentMemo->setObjectName(QStringLiteral("TextContentMemo"));
    QFont font = TextContentMemo->font();
    font.setPointSize(12);
    TextContentMemo->setFont(font);
    TextContentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(TextContentMemo, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = CreateImageButton(this, QStringLiteral("btnOK"), QStringLiteral("OK (F5)"), ImageOK, QSize(96, 40), true);
    btnExit = CreateImageButton(this, QStringLiteral("btnExit"), QStringLiteral("退出 (Esc)"), ImageCancel, QSize(96, 40));
    bottom->addWidget(btnOK);
    bottom->addSpacing(24);
    bottom->addWidget(btnExit);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The hot-key handler can press OK while it is hidden in read-only mode. Returning here
        // leaves TextContent unchanged and IsOK false.
        if (!btnOK->isVisible() || !btnOK->isEnabled())
            return;
        // TextContent is copied back only on OK, so after Esc it still holds the text the caller
        // put in.
        TextContent = TextContentMemo->toPlainText();
        IsOK = true;
        accept();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    InstallHotKeyHandler(this);
}

void TfrmEditText::showEvent(QShowEvent *event)
{
    setWindowTitle(Translate(QStringLiteral("详细内容")));
    btnExit->setText(Translate(QStringLiteral("退出")) + QStringLiteral(" (Esc)"));
    // The memo is loaded at show time, so callers set TextContent and TextContentReadOnly rather
    // than touching the memo.
    TextContentMemo->setPlainText(TextContent);
    TextContentMemo->setReadOnly(TextContentReadOnly);
    btnOK->setVisible(!TextContentReadOnly);
    IsOK = false;
    QDialog::showEvent(event);
}

TfrmEditText *frmEditText()
{
    static TfrmEditText *editor = new TfrmEditText;
    return editor;
}

void EditControlDblClick(QWidget *sender)
{
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (!edit)
        return;
    TfrmEditText *editor = frmEditText();
    editor->TextContent = edit->text();
    // The editor opens read-only only when the edit is both read-only and disabled; a read-only
    // but enabled edit can still be changed through the editor.
    editor->TextContentReadOnly = edit->isReadOnly() && !edit->isEnabled();
    editor->exec();
    if (!editor->IsOK)
        return;
    // setText emits textChanged but not textEdited, so textEdited is raised by hand on the next
    // line.
    edit->setText(editor->TextContent);
    emit edit->textEdited(edit->text());   // a bound edit writes it into its column
}

namespace Internal {

class LongTextOpener final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            EditControlDblClick(qobject_cast<QWidget *>(watched));
            // The double-click is consumed, so the edit does not also act on it; every other event
            // passes through untouched.
            return true;
        }
        return false;
    }
};

} // namespace Internal

// The filter is parented to the edit, so it is deleted together with it.
void InstallLongTextEditor(QWidget *edit) { edit->installEventFilter(new Internal::LongTextOpener(edit)); }

// ---- read-only grid

TfrmShowDataGrid::TfrmShowDataGrid(const FormEnvironment &env, QWidget *parent)
    : TfrmBaseOther(env, QStringLiteral("frmShowDataGrid"), parent), DataSet(std::make_unique<core::DataSet>())
{
    auto *layout = new QVBoxLayout(this);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    DataGrid = new forms::DataGrid(pnlMain);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    // Also makes SelectGridCellValue refuse this grid, so the window only shows data.
    DataGrid->gridReadOnly = true;
    // The grid gets a raw pointer; ownership stays with the DataSet member.
    DataGrid->setDataSet(DataSet.get());
    mainLayout->addWidget(DataGrid);
    layout->addWidget(pnlMain, 1);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(52);
    auto *bottom = new QHBoxLayout(pnlBottom);
    btnOK = CreateImageButton(pnlBottom, QStringLiteral("btnOK"), QStringLiteral("OK (Enter)"), ImageOK, QSize(120, 36), true);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addStretch(1);
    layout->addWidget(pnlBottom);
    // OK only accepts; there is no result flag because nothing is chosen here.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- item buttons

TfrmSelectItemButton::TfrmSelectItemButton(const QList<ItemButtonEntry> &entries, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectItemButton"));
    setWindowTitle(Translate(QStringLiteral("选择")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    constexpr int ButtonHeight = 80;
    int top = 48;
    for (int i = 0; i < entries.size(); ++i) {
        // The number follows the position counted from 1. For example, the entry at index 0 named
        // "A" gets the caption "A (1)", so key 1 presses the first button.
        const QString caption = entries[i].name + QStringLiteral(" (") + QString::number(i + 1) + QLatin1Char(')');
        QPushButton *button = CreateImageButton(this, QStringLiteral("ButtonName") + QString::number(i + 1), caption,
                                                entries[i].imageIndex, QSize(256, ButtonHeight), true);
        QFont font = button->font();
        font.setPointSize(18);
        button->setFont(font);
        // Buttons are placed at fixed positions with 48 px gaps. With three entries their tops are
        // 48, 176 and 304.
        button->setGeometry(80, top, 256, ButtonHeight);
        top += ButtonHeight + 48;
        // i is captured by value, so each button reports its own position.
        connect(button, &QPushButton::clicked, this, [this, i] {
            IsSelected = true;
            SelectedIndex = i;
            accept();
        });
    }
    // For three entries the height is 3*128+80 = 464, which leaves 80 px below the last button,
    // whose bottom edge is at 384.
    setFixedSize(416, int(entries.size()) * (ButtonHeight + 48) + 80);
    InstallHotKeyHandler(this);
}

bool SelectItemButton(const QList<ItemButtonEntry> &entries, int &index)
{
    TfrmSelectItemButton dialog(entries);
    // The result comes from IsSelected, not from exec's return value; closing with Esc or the
    // title bar leaves it false.
    dialog.exec();
    if (!dialog.IsSelected)
        return false;
    // index is written only on a pick and is left as it was otherwise.
    index = dialog.SelectedIndex;
    return true;
}

// ---- one-field input

TfrmInputModuleFieldValue::TfrmInputModuleFieldValue(const FormEnvironment &env, const metadata::TModuleFieldClass &field,
                                                     QWidget *parent)
    : QDialog(parent), ModuleFieldObject(field), m_env(env)
{
    setObjectName(QStringLiteral("frmInputModuleFieldValue"));
    setWindowTitle(Translate(QStringLiteral("请输入")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(496, 202);
    auto *layout = new QVBoxLayout(this);
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("pnlMain"));
    main->setMinimumHeight(130);
    layout->addWidget(main, 1);
    const DialogButtonPair buttons = AddDialogButtons(*this, layout);
    btnOK = buttons.ok;
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The value is read according to the control's type; any other widget type leaves
        // InputFieldValue as it was.
        if (auto *check = qobject_cast<QCheckBox *>(InputControl))
            InputFieldValue = check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
        else if (auto *combo = qobject_cast<QComboBox *>(InputControl))
            InputFieldValue = combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(InputControl))
            InputFieldValue = edit->text();
        IsOK = true;
        accept();
    });
    InstallHotKeyHandler(this);
}

void TfrmInputModuleFieldValue::showEvent(QShowEvent *event)
{
    IsOK = false;
    // The control is built only on the first show. Later showings reuse it, keeping whatever was
    // typed before.
    if (!InputControl) {
        QWidget *main = findChild<QWidget *>(QStringLiteral("pnlMain"));
        // The panel is sized to the dialog's width before building, because the centring below
        // uses main->width().
        main->resize(width(), 130);
        ControlPanelBuild build;
        build.env = &m_env;
        build.panel = main;
        build.horizontal = true;
        build.controlWidth = 240;
        build.top = 16;
        build.left = 32;
        build.hotKeyCounter = 1;
        // Built in the normal horizontal form and then moved below the label.
        InputControl = CreateFieldControl(build, ModuleFieldObject);
        // The label doubled and centred above the control, the control doubled below it.
        if (auto *label = main->findChild<QLabel *>(QStringLiteral("Label_") + FieldControlName(ModuleFieldObject))) {
            QFont font = label->font();
            font.setPointSizeF(font.pointSizeF() * 2);
            label->setFont(font);
            label->setAlignment(Qt::AlignCenter);
            label->setGeometry((main->width() - 2 * LabelWidth) / 2, 8, 2 * LabelWidth, 2 * ControlHeight);
        }
        if (InputControl) {
            // The control is 2*240-40 = 440 px wide. At the default width of 496 its x is
            // (496-440)/2 = 28, and its y puts it 16 px below the doubled label.
            InputControl->setGeometry((main->width() - 2 * 240 + 40) / 2, 8 + 2 * ControlHeight + 16, 2 * 240 - 40,
                                      2 * ControlHeight);
            // Only line edits get the doubled font; check boxes and combo boxes keep theirs.
            if (qobject_cast<QLineEdit *>(InputControl)) {
                QFont font = InputControl->font();
                font.setPointSizeF(font.pointSizeF() * 2);
                InputControl->setFont(font);
            }
        }
    }
    QDialog::showEvent(event);
    // Focus is set after the base handler has shown the window.
    if (InputControl)
        InputControl->setFocus();
}

// ---- data-set helpers

QString GetDatasetKeyFieldValue(const core::DataSet &dataSet, const QString &columns, const QString &dataSetName)
{
    QString missing;
    // missing receives the name of the column DataSetKeyValue could not read; it stays empty when
    // all columns were read.
    const QString value = DataSetKeyValue(dataSet, columns, &missing);
    if (!missing.isEmpty()) {
        const QStringList all = columns.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The list runs from the missing column to the end: for columns "A,B,C" with B missing,
        // the message lists "B,C".
        const QStringList notRead = all.mid(all.indexOf(missing));
        ShowErrorMessage(QStringLiteral("GetDatasetKeyFieldValue: ") + dataSetName + QStringLiteral(", ") +
                                 notRead.join(QLatin1Char(',')) + QLatin1Char('\n') + QStringLiteral("Dataset Field List:  ") +
                                 dataSet.fieldNames().join(QLatin1Char(',')));
    }
    // The value is returned even after an error; the message is only shown.
    return value;
}

bool MoveCurrentRow(core::DataSet &source, core::DataSet &target)
{
    // A pending edit is posted first, so isEmpty and the current row reflect the committed data.
    if (source.state() != core::DataSetState::Browse)
        source.post();
    if (source.isEmpty())
        return false;
    target.append();
    // Columns are matched by name. Source columns that the target lacks are skipped, and target
    // columns that the source lacks keep whatever append gave them.
    for (int column = 0; column < source.fieldCount(); ++column)
        if (core::Field *field = target.findField(source.field(column).name()))
            field->setValue(source.field(column).value());
    target.post();
    // The source row is removed only after the copy has been posted to the target.
    source.remove();
    return true;
}

} // namespace forms
