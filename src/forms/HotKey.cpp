/*
 * Turns key presses into actions on a form's controls. DispatchHotKey closes the form on Esc. For
 * any other key it renders the key as shortcut text, has collectCandidates describe the child
 * widgets as HotKeyCandidates, lets MatchHotKey pick the first that claims the key's mark, and has
 * perform act on that widget. The widget and candidate lists are filled in step, so one match
 * index addresses both. HotKeyFilter runs this for each key press inside the form, and the
 * property MarkAsButtonEdit sets is what makes a line edit count as a pop-up edit.
 */
#include "HotKey.h"

#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/GridColumns.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

namespace forms {

QString KeyName(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_Delete:
        return QStringLiteral("Del");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    default:
        break;
    }
    // Qt's codes for digits and capital letters equal their characters, so the code itself becomes
    // the name: Qt::Key_A gives "A".
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QString(QChar(key));
    // Function-key codes are consecutive, so Qt::Key_F5 minus Qt::Key_F1 plus one gives "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    return {};
}

QString ShortcutText(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl and Shift with key S give "Ctrl+Shift+S". A key without a name, such as Tab, leaves
    // only the modifiers, and with no modifiers the result is empty.
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    const QString name = KeyName(key);
    if (!name.isEmpty())
        parts << name;
    return parts.join(QLatin1Char('+'));
}

bool EndsWithHotKeyMark(const QString &text, const QString &shortcut)
{
    // Without this check, an empty shortcut would match any text ending in "()".
    if (shortcut.isEmpty())
        return false;
    QString compact = text;
    // Blanks are removed from the text only, so "Save ( Ctrl+S )" matches "Ctrl+S".
    compact.remove(QLatin1Char(' '));
    return compact.endsWith(QLatin1Char('(') + shortcut + QLatin1Char(')'));
}

HotKeyMatch MatchHotKey(const QList<HotKeyCandidate> &controls, const QString &shortcut)
{
    // Candidates are tried in list order and the first claim wins, even for a disabled control.
    // That claim returns action None, which still ends the search and marks the key as handled.
    for (int i = 0; i < controls.size(); ++i) {
        const HotKeyCandidate &c = controls[i];
        if (!c.visible)
            continue;
        switch (c.kind) {
        case HotKeyTargetKind::Button:
            if (EndsWithHotKeyMark(c.caption, shortcut) || EndsWithHotKeyMark(c.hint, shortcut))
                return {i, c.usable ? HotKeyAction::Click : HotKeyAction::None};
            break;
        case HotKeyTargetKind::Edit:
            if (EndsWithHotKeyMark(c.placeholder, shortcut))
                return {i, c.usable ? HotKeyAction::Focus : HotKeyAction::None};
            break;
        case HotKeyTargetKind::PopUpEdit:
            if (EndsWithHotKeyMark(c.placeholder, shortcut))
                return {i, c.usable && !c.readOnly ? HotKeyAction::FocusAndOpenPicker : HotKeyAction::None};
            break;
        case HotKeyTargetKind::RadioButton:
            if (EndsWithHotKeyMark(c.caption, shortcut))
                return {i, c.usable ? HotKeyAction::Select : HotKeyAction::None};
            break;
        case HotKeyTargetKind::Grid:
            // Each visible column title sits on its own line of the caption. A matching column is
            // always focused, and the picker opens only when the grid is enabled and editable.
            for (const QString &title : c.caption.split(QLatin1Char('\n')))
                if (EndsWithHotKeyMark(title, shortcut))
                    return {i, c.usable && !c.readOnly ? HotKeyAction::FocusColumnAndOpenPicker : HotKeyAction::FocusColumn};
            break;
        default:
            break;
        }
    }
    return {};
}

namespace {

const char *const ButtonEditProperty = "hotKeyButtonEdit";

// isVisibleTo checks every parent up to the form, so an edit on a hidden tab page is unusable even
// though its own hidden flag is clear.
bool visibleAndEnabledUpTo(const QWidget *widget, const QWidget *form)
{
    return widget->isVisibleTo(form) && widget->isEnabled();
}

// The controls of the form that take part, in child order, with their descriptions.
void collectCandidates(QWidget *form, QList<QWidget *> &widgets, QList<HotKeyCandidate> &candidates)
{
    // findChildren searches recursively, so nested controls take part. The order of this list
    // decides which control wins when two carry the same mark.
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        HotKeyCandidate c;
        c.visible = !w->isHidden();
        // QRadioButton is a QAbstractButton, so it must be tested first; otherwise it would be
        // clicked instead of selected.
        if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            c.kind = HotKeyTargetKind::RadioButton;
            c.caption = radio->text();
            c.usable = radio->isEnabled();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            c.kind = HotKeyTargetKind::Button;
            c.caption = button->text();
            c.hint = button->toolTip();
            c.usable = button->isEnabled();
        } else if (auto *grid = qobject_cast<DataGrid *>(w)) {
            c.kind = HotKeyTargetKind::Grid;
            QStringList titles;
            for (const GridColumnSpec &spec : grid->columns())
                if (spec.visible)
                    titles << spec.title;
            c.caption = titles.join(QLatin1Char('\n'));
            c.usable = grid->isEnabled();
            c.readOnly = grid->gridReadOnly;
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // Only a line edit passed to MarkAsButtonEdit counts as a pop-up edit.
            c.kind = edit->property(ButtonEditProperty).toBool() ? HotKeyTargetKind::PopUpEdit : HotKeyTargetKind::Edit;
            c.placeholder = edit->placeholderText();
            c.usable = visibleAndEnabledUpTo(edit, form);
            // A field's pop-up box is changed through its picker only: it opens when the box's button would.
            const auto *box = qobject_cast<PopUpEdit *>(edit);
            c.readOnly = box ? !box->canPick() : edit->isReadOnly();
        } else {
            // Other widgets are left out of both lists, which keeps the indexes of widgets and
            // candidates aligned.
            continue;
        }
        widgets << w;
        candidates << c;
    }
}

void perform(QWidget *widget, HotKeyAction action, const QString &shortcut)
{
    switch (action) {
    case HotKeyAction::FocusColumn:
    case HotKeyAction::FocusColumnAndOpenPicker: {
        auto *grid = qobject_cast<DataGrid *>(widget);
        // Nothing more happens when no visible column carries the mark. FocusColumn stops here
        // after focusing.
        if (!FocusGridColumnByHotKey(*grid, shortcut) || action == HotKeyAction::FocusColumn)
            break;
        // Only an editable column with an edit button opens its picker.
        const GridColumnSpec *spec = grid->columnSpec(grid->focusedFieldName());
        // The spec is looked up for the column that actually received focus.
        if (spec && spec->editButton && !spec->readOnly)
            grid->pressEditButton();
        break;
    }
    case HotKeyAction::Click:
        qobject_cast<QAbstractButton *>(widget)->click();
        break;
    case HotKeyAction::Focus:
        widget->setFocus(Qt::ShortcutFocusReason);
        break;
    case HotKeyAction::FocusAndOpenPicker: {
        widget->setFocus(Qt::ShortcutFocusReason);
        const auto actions = widget->actions();
        // The first action stands for the edit's button. An edit without actions is only focused.
        if (!actions.isEmpty())
            actions.first()->trigger();
        break;
    }
    case HotKeyAction::Select:
        qobject_cast<QAbstractButton *>(widget)->setChecked(true);
        break;
    case HotKeyAction::None:
        break;
    }
}

class HotKeyFilter final : public QObject {
public:
    explicit HotKeyFilter(QWidget *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees events for the whole application. m_form is a QPointer, so once the form
        // is destroyed it reads null and every event passes through.
        if (event->type() != QEvent::KeyPress || !m_form)
            return false;
        // The form's own window, or the form docked inside another window (a tab of the main window).
        auto *widget = qobject_cast<QWidget *>(watched);
        // Events for widgets outside the form are left alone, so two forms with hot keys do not
        // answer each other's keys.
        if (!widget || (widget != m_form && !m_form->isAncestorOf(widget)))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // An auto-repeated Esc is consumed without dispatch, so a held Esc closes the form only on
        // its first press.
        if (key->isAutoRepeat() && key->key() == Qt::Key_Escape)
            return true;
        bool handled = false;
        DispatchHotKey(m_form, key->key(), key->modifiers(), &handled);
        // Keys no control claimed return false and go on to the focused control.
        return handled;
    }

private:
    QPointer<QWidget> m_form;
};

} // namespace

bool DispatchHotKey(QWidget *form, int key, Qt::KeyboardModifiers modifiers, bool *handled)
{
    // The flag is cleared first, so callers see false on every path that claims nothing.
    if (handled)
        *handled = false;
    if (key == Qt::Key_Escape) {
        if (handled)
            *handled = true;
        form->close();
        return true;
    }
    // Removing the keypad modifier makes keypad digits and keypad Enter produce the same text as
    // the main keyboard.
    const QString shortcut = ShortcutText(key, modifiers & ~Qt::KeypadModifier);
    if (shortcut.isEmpty())
        return false;
    QList<QWidget *> widgets;
    QList<HotKeyCandidate> candidates;
    // Candidates are gathered again for each key, so current visibility, enabled state and titles
    // always decide the match.
    collectCandidates(form, widgets, candidates);
    const HotKeyMatch match = MatchHotKey(candidates, shortcut);
    if (match.index >= 0) {
        if (handled)
            *handled = true;
        perform(widgets[match.index], match.action, shortcut);
    }
    return true;
}

void InstallHotKeyHandler(QWidget *form)
{
    // The filter is parented to the form and is destroyed with it, but it is installed on the
    // application so that it sees key presses before the focused child does.
    qApp->installEventFilter(new HotKeyFilter(form));
}

void MarkAsButtonEdit(QWidget *lineEdit)
{
    lineEdit->setProperty(ButtonEditProperty, true);
}

} // namespace forms
