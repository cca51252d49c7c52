#pragma once
// The form-wide hot-key dispatcher: a key press clicks the visible, enabled button whose caption or hint
// ends with the key's mark "(Ctrl+S)", focuses the edit whose placeholder ends with it, and so on.
// The matching rules work on plain descriptions of the controls; the Qt binding feeds them real widgets.
#include "metadata/ControlKind.h"

#include <QList>
#include <QString>
#include <Qt>

class QWidget;

namespace forms {

// "Ctrl", "Shift", "Alt" (those pressed, in this order) and the key's name, joined with "+".
// Keys without a name show only the modifiers.
QString ShortcutText(int key, Qt::KeyboardModifiers modifiers);
// The name of a key: Enter, Space, End, Del, arrows, digits (also of the keypad), letters, F1..F12; else empty.
QString KeyName(int key);

// The kinds the dispatcher tells apart (Button, Edit, PopUpEdit, RadioButton) are control kinds of the metadata.
using HotKeyTargetKind = metadata::ControlKind;

// One control as the dispatcher sees it, in creation order.
struct HotKeyCandidate {
    HotKeyTargetKind kind = HotKeyTargetKind::Button;
    QString caption;        // buttons and radio buttons; a grid's column titles, one a line
    QString hint;           // buttons
    QString placeholder;    // edits and pop-up edits
    bool visible = true;    // the control's own visibility; invisible controls are skipped
    bool usable = true;     // enabled (edits: it and all its parents visible and enabled)
    bool readOnly = false;  // pop-up edits: the picker may not open (PopUpEdit::canPick); grids: not editable
};

enum class HotKeyAction { None, Click, Focus, FocusAndOpenPicker, Select, FocusColumn, FocusColumnAndOpenPicker };

struct HotKeyMatch {
    int index = -1;                        // the control that claimed the key; -1 when none did
    HotKeyAction action = HotKeyAction::None;   // None when it claimed the key but may not act
};

// True when `text` without blanks ends with "(" + shortcut + ")".
bool EndsWithHotKeyMark(const QString &text, const QString &shortcut);
// The first visible control that claims the key and what to do with it.
HotKeyMatch MatchHotKey(const QList<HotKeyCandidate> &controls, const QString &shortcut);

// Qt binding. Esc closes the form (true). Otherwise the key's control acts; true after the walk,
// false when the key has no shortcut text. `handled` (optional) tells whether a control claimed the key.
bool DispatchHotKey(QWidget *form, int key, Qt::KeyboardModifiers modifiers, bool *handled = nullptr);

// Key preview: key presses anywhere in the form go through DispatchHotKey first; a key that Esc or a
// control claimed is consumed, any other goes on to the focused control.
void InstallHotKeyHandler(QWidget *form);

// A line edit marked as a button edit: its first action stands for its button.
void MarkAsButtonEdit(QWidget *lineEdit);

} // namespace forms
