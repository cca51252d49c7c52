/*
 * Tests hot keys from the text a key press yields, through matching that text against marks in
 * captions, hints and placeholders, to dispatching a key in a live widget tree. MatchHotKey gets
 * plain HotKeyCandidate records, while DispatchHotKey and InstallHotKeyHandler run against a small
 * Form of real buttons and edits. Hidden controls are passed over, disabled or read-only ones keep
 * the key but do nothing, and Esc closes the window.
 */
#include "QtTestApp.h"

#include "forms/HotKey.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// Modifiers come first as Ctrl, Shift, Alt; the keypad modifier adds nothing, Return and Enter
// both read Enter, Tab has no name so only its modifiers remain, and F13 gives no text.
TEST(ShortcutText, ModifiersInOrderThenTheKeyName)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    const Case cases[] = {
        {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"},
        {Qt::Key_F2, Qt::ShiftModifier, "Shift+F2"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
        {Qt::Key_5, Qt::KeypadModifier, "5"},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, "Ctrl+Shift+Alt+←"},
        {Qt::Key_Delete, Qt::NoModifier, "Del"},
        {Qt::Key_F12, Qt::AltModifier, "Alt+F12"},
        {Qt::Key_Tab, Qt::ControlModifier, "Ctrl"},
        {Qt::Key_Tab, Qt::NoModifier, ""},
        {Qt::Key_F13, Qt::NoModifier, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortcutText(c.key, c.modifiers), c.expected) << c.expected.toStdString();
}

// Builds a button candidate; visible and usable default to true, so a case states only what
// differs.
HotKeyCandidate button(const QString &caption, const QString &hint = {}, bool visible = true, bool usable = true)
{
    HotKeyCandidate c;
    c.caption = caption;
    c.hint = hint;
    c.visible = visible;
    c.usable = usable;
    return c;
}

// A mark matches when the caption or hint ends with it in parentheses; spaces inside the
// parentheses are allowed, as "( F6 )" shows.
TEST(MatchHotKey, CaptionOrHintEndingWithTheMarkWins)
{
    const QList<HotKeyCandidate> controls = {button("新增 (F2)"), button("保 存 ( F6 )"), button("刷新", "(Ctrl+R)")};
    EXPECT_EQ(MatchHotKey(controls, "F6").index, 1);
    EXPECT_EQ(MatchHotKey(controls, "F6").action, HotKeyAction::Click);
    EXPECT_EQ(MatchHotKey(controls, "Ctrl+R").index, 2);
    EXPECT_EQ(MatchHotKey(controls, "F3").index, -1);
    // "(F2)" is not the end of "(Shift+F2)" wrapped differently: the mark must match whole.
    EXPECT_EQ(MatchHotKey({button("打印 (Shift+F2)")}, "F2").index, -1);
}

// A hidden button does not take the key, so the later visible one matches; a disabled button does
// take it, so the search stops there with no action.
TEST(MatchHotKey, HiddenButtonsAreSkippedAndDisabledOnesSwallowTheKey)
{
    const QList<HotKeyCandidate> hiddenFirst = {button("旧 (F6)", {}, false), button("保存 (F6)")};
    EXPECT_EQ(MatchHotKey(hiddenFirst, "F6").index, 1);

    const QList<HotKeyCandidate> disabledFirst = {button("保存 (F6)", {}, true, false), button("另一个 (F6)")};
    const HotKeyMatch match = MatchHotKey(disabledFirst, "F6");
    EXPECT_EQ(match.index, 0);
    EXPECT_EQ(match.action, HotKeyAction::None);
}

// The action follows the kind: an edit is focused, a pop-up edit is focused and its picker opened,
// a radio button is selected. Edits carry their mark in the placeholder; a read-only pop-up still
// matches but gets no action.
TEST(MatchHotKey, EditsButtonEditsAndRadioButtons)
{
    HotKeyCandidate edit;
    edit.kind = HotKeyTargetKind::Edit;
    edit.placeholder = "(Ctrl+2)";
    HotKeyCandidate picker;
    picker.kind = HotKeyTargetKind::PopUpEdit;
    picker.placeholder = "(Ctrl+4)";
    HotKeyCandidate radio;
    radio.kind = HotKeyTargetKind::RadioButton;
    radio.caption = "含税 (Alt+1)";
    QList<HotKeyCandidate> controls = {edit, picker, radio};
    EXPECT_EQ(MatchHotKey(controls, "Ctrl+2").action, HotKeyAction::Focus);
    EXPECT_EQ(MatchHotKey(controls, "Ctrl+4").action, HotKeyAction::FocusAndOpenPicker);
    EXPECT_EQ(MatchHotKey(controls, "Alt+1").action, HotKeyAction::Select);
    controls[1].readOnly = true;
    EXPECT_EQ(MatchHotKey(controls, "Ctrl+4").index, 1);
    EXPECT_EQ(MatchHotKey(controls, "Ctrl+4").action, HotKeyAction::None);
}

// A small form: three buttons, an edit and a picker edit.
struct Form {
    bool appReady = (testApp(), true);   // before the widgets below
    QWidget window;
    QPushButton *save = new QPushButton("保存 (F6)", &window);
    QPushButton *audit = new QPushButton("审核 (F7)", &window);
    QPushButton *hiddenDelete = new QPushButton("删除 (F8)", &window);
    // Both delete buttons share F8; the hidden one must be passed over.
    QPushButton *visibleDelete = new QPushButton("删除 (F8)", &window);
    QLineEdit *name = new QLineEdit(&window);
    QLineEdit *customer = new QLineEdit(&window);
    int saves = 0, audits = 0, hiddenDeletes = 0, visibleDeletes = 0, picks = 0;
    Form()
    {
        testApp();
        QObject::connect(save, &QPushButton::clicked, [this] { ++saves; });
        QObject::connect(audit, &QPushButton::clicked, [this] { ++audits; });
        QObject::connect(hiddenDelete, &QPushButton::clicked, [this] { ++hiddenDeletes; });
        QObject::connect(visibleDelete, &QPushButton::clicked, [this] { ++visibleDeletes; });
        hiddenDelete->hide();
        audit->setEnabled(false);
        name->setPlaceholderText("(Ctrl+1)");
        customer->setPlaceholderText("(Ctrl+2)");
        // Marks the edit as a picker edit; its trailing action stands for the picker button and
        // counts each pick.
        MarkAsButtonEdit(customer);
        QObject::connect(customer->addAction(QIcon(), QLineEdit::TrailingPosition), &QAction::triggered, [this] { ++picks; });
        // The window must be shown for the hide() call above to leave only that one button
        // invisible.
        window.show();
    }
};

// F6 clicks save and returns true; F7 reaches the disabled audit button and clicks nothing; F8
// skips the hidden delete; Tab matches nothing and returns false.
TEST(DispatchHotKey, ClicksTheVisibleEnabledButton)
{
    Form form;
    EXPECT_TRUE(DispatchHotKey(&form.window, Qt::Key_F6, Qt::NoModifier));
    EXPECT_EQ(form.saves, 1);
    DispatchHotKey(&form.window, Qt::Key_F7, Qt::NoModifier);
    EXPECT_EQ(form.audits, 0);
    DispatchHotKey(&form.window, Qt::Key_F8, Qt::NoModifier);
    EXPECT_EQ(form.hiddenDeletes, 0);
    EXPECT_EQ(form.visibleDeletes, 1);
    EXPECT_FALSE(DispatchHotKey(&form.window, Qt::Key_Tab, Qt::NoModifier));
}

// Ctrl+2 triggers the picker action once; after the edit turns read-only the same key does nothing
// more.
TEST(DispatchHotKey, FocusesEditsAndOpensPickers)
{
    Form form;
    DispatchHotKey(&form.window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(form.picks, 1);
    form.customer->setReadOnly(true);
    DispatchHotKey(&form.window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(form.picks, 1);
}

// Esc is handled without any matching button and hides the window.
TEST(DispatchHotKey, EscClosesTheForm)
{
    Form form;
    EXPECT_TRUE(DispatchHotKey(&form.window, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(form.window.isVisible());
}

// With the handler installed on the window, F6 pressed inside the edit still reaches the save
// button, while ordinary characters go into the edit.
TEST(HotKeyHandler, KeysTypedAnywhereReachTheButtonsAndOtherKeysStayWithTheEdit)
{
    Form form;
    InstallHotKeyHandler(&form.window);
    QTest::keyClick(form.name, Qt::Key_F6);
    EXPECT_EQ(form.saves, 1);
    QTest::keyClicks(form.name, "abc");
    EXPECT_EQ(form.name->text(), "abc");
}

} // namespace
