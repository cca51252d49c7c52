/*
 * Tests the message functions twice: first with a recording responder in place of the dialog, so
 * each call's request and result are read without a window, then against the real dialog driven by
 * timers. Geometry, caption and image rules are also checked as plain functions. RealDialog sets
 * an empty responder so that the real dialog opens, and each of its tests queues its action before
 * the call that blocks on the dialog.
 */
#include "QtTestApp.h"

#include "forms/ClientState.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// Answers every message as told and keeps what was asked.
struct RecordingResponder {
    // Every request, in the order asked.
    QList<MessageRequest> asked;
    // Returned for every request; tests change it between calls.
    MessageAnswer answer;
    // The returned responder keeps a pointer to this object, so the recorder must outlive the
    // scoped responder that holds it.
    MessageResponder responder()
    {
        return [this](const MessageRequest &request) {
            asked << request;
            return answer;
        };
    }
};

class MessageFunctions : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    RecordingResponder user;
};

// The result follows the button: a confirmed question gives "6", a confirmed text input gives the
// typed text, and every other case, cancels included, gives an empty string.
TEST_F(MessageFunctions, ResultOfEachKindFollowsTheButton)
{
    struct Case {
        int kind;
        bool ok;
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {MessageInformation, true, {}, {}},   {MessageQuestion, true, {}, "6"},     {MessageQuestion, false, {}, {}},
        {MessageWarning, true, {}, {}},       {MessageError, true, {}, {}},         {MessageTextInput, true, "张三", "张三"},
        {MessageTextInput, false, "张三", {}},
    };
    ScopedMessageResponder scoped(user.responder());
    for (const Case &c : cases) {
        // Answer fields in order: confirmed, typed text, remember ticked.
        user.answer = {c.ok, c.typed, false};
        EXPECT_EQ(ShowDialog(c.kind, "c", "t", {}), c.expected) << "kind " << c.kind << " ok " << c.ok;
    }
}

// A plain question gets no title colour, its own button caption with " (Enter)" and the image
// index passed; a danger question gets a red title and, with no caption or image given, "OK" and
// image 16.
TEST_F(MessageFunctions, QuestionsAskWithTheirCaptionColourAndButton)
{
    ScopedMessageResponder scoped(user.responder());
    user.answer.ok = true;
    EXPECT_TRUE(AskQuestion("是否要新增明细？", "新增", 0));
    user.answer.ok = false;
    EXPECT_FALSE(AskDangerQuestion("是否删除？"));

    ASSERT_EQ(user.asked.size(), 2);
    const MessageRequest &plain = user.asked[0];
    EXPECT_EQ(plain.kind, MessageQuestion);
    EXPECT_EQ(plain.caption, "询问");
    EXPECT_EQ(plain.title, "是否要新增明细？");
    EXPECT_FALSE(plain.titleColor.isValid());
    EXPECT_EQ(plain.okCaption, "新增 (Enter)");
    EXPECT_EQ(plain.okImageIndex, 0);
    EXPECT_TRUE(plain.detail.isEmpty());
    EXPECT_FALSE(plain.rememberOptionShown);
    const MessageRequest &danger = user.asked[1];
    EXPECT_EQ(danger.titleColor, QColor(Qt::red));
    EXPECT_EQ(danger.okCaption, "OK (Enter)");
    EXPECT_EQ(danger.okImageIndex, 16);
}

// Seven calls give seven requests: timed hints count three seconds and brief ones one, a system
// error appends a fixed sentence to the title with no detail, and a hint list goes into
// titleDetails rather than detail.
TEST_F(MessageFunctions, HintsErrorsAndTimedMessagesAskAsDescribed)
{
    ScopedMessageResponder scoped(user.responder());
    user.answer.ok = true;
    SetIsInDevelopment(false);
    ShowHintMessage("已保存", "明细");
    ShowErrorMessage("失败", "原因");
    ShowSystemError("读取失败");
    ShowTimedHint("好");
    ShowBriefHint("好");
    ShowTimedHintList("审核成功。", {"16=已打印", "28=已发送"});
    // In development mode a timed hint counts one second instead of three, as the seventh request
    // shows.
    SetIsInDevelopment(true);
    ShowTimedHint("好");
    SetIsInDevelopment(false);

    ASSERT_EQ(user.asked.size(), 7);
    EXPECT_EQ(user.asked[0].kind, MessageInformation);
    EXPECT_EQ(user.asked[0].caption, "提示");
    EXPECT_EQ(user.asked[0].detail, "明细");
    EXPECT_EQ(user.asked[0].countdownSeconds, 0);
    EXPECT_EQ(user.asked[1].kind, MessageError);
    EXPECT_EQ(user.asked[1].caption, "错误");
    EXPECT_EQ(user.asked[2].title, "读取失败\r\n\r\n系统出现错误。请联系系统管理员或者软件提供商。");
    EXPECT_TRUE(user.asked[2].detail.isEmpty());
    EXPECT_EQ(user.asked[3].caption, "确定");
    EXPECT_EQ(user.asked[3].countdownSeconds, 3);
    EXPECT_EQ(user.asked[4].countdownSeconds, 1);
    EXPECT_EQ(user.asked[5].countdownSeconds, 3);
    EXPECT_EQ(user.asked[5].titleDetails, QStringList({"16=已打印", "28=已发送"}));
    EXPECT_TRUE(user.asked[5].detail.isEmpty());
    EXPECT_EQ(user.asked[6].countdownSeconds, 1);
}

// Fixed captions pass through the translator; clearing it afterwards keeps later tests
// untranslated.
TEST_F(MessageFunctions, FixedWordsGoThroughTheTranslator)
{
    ScopedMessageResponder scoped(user.responder());
    SetTranslator([](const QString &text) { return text == "询问" ? QString("Question") : text; });
    AskQuestion("Delete?");
    SetTranslator({});
    ASSERT_EQ(user.asked.size(), 1);
    EXPECT_EQ(user.asked[0].caption, "Question");
}

// The remember option is shown only when the caller's flag is true; a ticked answer clears the
// flag, an unticked one leaves it true, and a false flag stays false.
TEST_F(MessageFunctions, TickedRememberOptionClearsTheCallersFlag)
{
    ScopedMessageResponder scoped(user.responder());
    user.answer = {true, {}, true};
    bool remember = true;
    // The argument after the remember flag is the countdown in seconds, 0 for none, as the
    // countdown test below passes 5 there.
    ShowMessageDialog(MessageQuestion, "c", "t", {}, {}, remember, 0, {}, -1, nullptr);
    EXPECT_TRUE(user.asked.last().rememberOptionShown);
    EXPECT_FALSE(remember);

    bool notOffered = false;
    ShowMessageDialog(MessageQuestion, "c", "t", {}, {}, notOffered, 0, {}, -1, nullptr);
    EXPECT_FALSE(user.asked.last().rememberOptionShown);
    EXPECT_FALSE(notOffered);

    user.answer.remember = false;
    remember = true;
    ShowMessageDialog(MessageQuestion, "c", "t", {}, {}, remember, 0, {}, -1, nullptr);
    EXPECT_TRUE(remember);
}

// The examples the documents give.
TEST(MessageDialogGeometry, SizesFollowTitleDetailAndLines)
{
    // A detail of 30 lines makes the form 600 wide with a 400-pixel detail box; 3 lines give a 120-pixel box.
    MessageDialogGeometry g = CalcMessageDialogGeometry(MessageInformation, 1, true, 30, false, 0);
    EXPECT_EQ(g.formWidth, 600);
    EXPECT_EQ(g.detailHeight, 400);
    g = CalcMessageDialogGeometry(MessageInformation, 1, true, 3, false, 0);
    EXPECT_EQ(g.formWidth, 512);
    EXPECT_EQ(g.detailHeight, 120);
    // An empty detail hides the box: the form is only as high as title, buttons and the 23-pixel allowance.
    const MessageDialogGeometry plain = CalcMessageDialogGeometry(MessageInformation, 1, false, 0, false, 0);
    EXPECT_EQ(plain.detailHeight, 0);
    EXPECT_EQ(plain.formHeight, plain.topHeight + 23 + MessageBottomHeight);
    // Text input always has its 64-pixel box; the remember option adds its own height.
    g = CalcMessageDialogGeometry(MessageTextInput, 1, true, 0, true, 0);
    EXPECT_EQ(g.detailHeight, 64);
    EXPECT_EQ(g.formHeight - plain.formHeight, 64 + MessageSettingHeight);
    // Three title-detail entries grow the form (and its top part) by 224 pixels.
    const MessageDialogGeometry without = CalcMessageDialogGeometry(MessageInformation, 1, false, 0, false, 0);
    // Three entries add 224 pixels while one adds 96 in the real-dialog test, which fits 96 for
    // the first entry and 64 for each further one.
    const MessageDialogGeometry with3 = CalcMessageDialogGeometry(MessageInformation, 1, false, 0, false, 3);
    EXPECT_EQ(with3.formHeight - without.formHeight, 224);
    EXPECT_EQ(with3.topHeight - without.topHeight, 224);
}

TEST(MessageDialogRules, OkCaptionAndImage)
{
    // An empty caption becomes "OK", every caption gets " (Enter)", image -1 falls back to 16 and
    // the countdown caption shows the seconds left.
    EXPECT_EQ(OkButtonCaption({}), "OK (Enter)");
    EXPECT_EQ(OkButtonCaption("删除"), "删除 (Enter)");
    EXPECT_EQ(OkButtonImage(-1), 16);
    EXPECT_EQ(OkButtonImage(12), 12);
    EXPECT_EQ(CountdownCaption(2), "OK (2s)");
}

// ---- the real dialog, driven headless

class RealDialog : public ::testing::Test {
protected:
    // Clears the responder so messages open the real dialog; step runs a test's action once the
    // dialog is up, and safety rejects the dialog after eight seconds if the action did not close
    // it.
    void SetUp() override
    {
        testApp();
        SetMessageResponder({});
        step.setSingleShot(true);
        safety.setSingleShot(true);
        safety.setInterval(8000);
        QObject::connect(&safety, &QTimer::timeout, [] {
            if (frmMessageDialog()->isVisible())
                frmMessageDialog()->reject();
        });
    }
    // Both timers belong to the test: none is left to fire into a later test's dialog.
    void TearDown() override
    {
        step.stop();
        safety.stop();
    }
    // Runs `action` once the dialog is on screen; the safety timer closes it should the action not.
    void whenShown(std::function<void(TfrmMessageDialog *)> action)
    {
        // Drops the previous action, so only this one runs when step fires.
        QObject::disconnect(&step, nullptr, nullptr, nullptr);
        QObject::connect(&step, &QTimer::timeout, [action] {
            TfrmMessageDialog *dialog = frmMessageDialog();
            ASSERT_TRUE(dialog->isVisible());
            action(dialog);
        });
        // The message call blocks until the dialog closes, so a zero-interval timer is what runs
        // the action inside the dialog's event loop.
        step.start(0);
        safety.start();
    }
    QTimer step;
    QTimer safety;
};

// Return on OK gives true; Escape, closing the window and Cancel each give false.
TEST_F(RealDialog, QuestionAnsweredByKeys)
{
    whenShown([](TfrmMessageDialog *d) { QTest::keyClick(d->btnOK, Qt::Key_Return); });
    EXPECT_TRUE(AskQuestion("继续吗？"));

    whenShown([](TfrmMessageDialog *d) {
        EXPECT_TRUE(d->btnCancel->isVisible());
        QTest::keyClick(d->btnOK, Qt::Key_Escape);
    });
    EXPECT_FALSE(AskQuestion("继续吗？"));

    whenShown([](TfrmMessageDialog *d) { d->close(); });
    EXPECT_FALSE(AskQuestion("继续吗？"));

    whenShown([](TfrmMessageDialog *d) { d->btnCancel->click(); });
    EXPECT_FALSE(AskQuestion("继续吗？"));
}

// A question ends OK at the middle of the bottom panel with Cancel 32 pixels to its right; an
// error shows only OK, centred.
TEST_F(RealDialog, QuestionButtonsSitBesideTheMiddle)
{
    whenShown([](TfrmMessageDialog *d) {
        EXPECT_EQ(d->btnOK->text(), "删除 (Enter)");
        EXPECT_EQ(d->btnOK->x() + d->btnOK->width(), d->pnlBottom->width() / 2);
        EXPECT_EQ(d->btnCancel->x(), d->btnOK->x() + d->btnOK->width() + 32);
        EXPECT_TRUE(d->imgAsk->isVisible());
        EXPECT_FALSE(d->imgHint->isVisible());
        d->btnOK->click();
    });
    EXPECT_TRUE(AskDangerQuestion("删除这张单据？", "删除", 12));

    whenShown([](TfrmMessageDialog *d) {
        EXPECT_FALSE(d->btnCancel->isVisible());
        EXPECT_EQ(d->btnOK->x(), (d->pnlBottom->width() - d->btnOK->width()) / 2);
        EXPECT_TRUE(d->imgError->isVisible());
        d->btnOK->click();
    });
    ShowErrorMessage("失败");
}

// The text box is editable; selecting all first makes the typed text replace "old", and Return
// accepts with it.
TEST_F(RealDialog, TextInputReturnsWhatWasTyped)
{
    whenShown([](TfrmMessageDialog *d) {
        EXPECT_FALSE(d->txtDetail->isReadOnly());
        d->txtDetail->selectAll();
        QTest::keyClicks(d->txtDetail, "new name");
        QTest::keyClick(d->txtDetail, Qt::Key_Return);
    });
    EXPECT_EQ(ShowDialog(MessageTextInput, "编辑", "名称", "old"), "new name");
}

// Each direct Timer1Timer call stands for one elapsed second: from 3 the caption reads 2s, then
// 1s, and the third call presses OK and stops the timer.
TEST_F(RealDialog, CountdownCountsAndPressesOk)
{
    QStringList captions;
    whenShown([&captions](TfrmMessageDialog *d) {
        EXPECT_TRUE(d->Timer1->isActive());
        d->Timer1Timer();
        captions << d->btnOK->text();
        d->Timer1Timer();
        captions << d->btnOK->text();
        d->Timer1Timer();   // the third second presses OK
    });
    ShowTimedMessage("已保存", {}, 3);
    EXPECT_EQ(captions, QStringList({"OK (2s)", "OK (1s)"}));
    EXPECT_FALSE(frmMessageDialog()->isVisible());
    EXPECT_FALSE(frmMessageDialog()->Timer1->isActive());
}

// One tick from 5 leaves 4 seconds; Return presses OK before time runs out, so the question gives
// "6".
TEST_F(RealDialog, EnterPressesOkWhileCountingDown)
{
    whenShown([](TfrmMessageDialog *d) {
        d->Timer1Timer();
        EXPECT_EQ(d->btnOK->text(), "OK (4s)");
        QTest::keyClick(d->btnOK, Qt::Key_Return);
    });
    bool remember = false;
    EXPECT_EQ(ShowMessageDialog(MessageQuestion, "c", "t", {}, {}, remember, 5, {}, -1, nullptr), "6");
}

// The brief hint counts one second on the dialog's own one-second timer; the test plays that second.
TEST_F(RealDialog, BriefHintClosesAfterOneTickOfItsOwnTimer)
{
    bool closedByTheTick = false;
    whenShown([&closedByTheTick](TfrmMessageDialog *d) {
        EXPECT_TRUE(d->Timer1->isActive());
        EXPECT_EQ(d->Timer1->interval(), 1000);
        d->Timer1Timer();   // nobody presses anything
        closedByTheTick = !d->isVisible();
    });
    ShowBriefHint("好");
    EXPECT_TRUE(closedByTheTick);
    EXPECT_FALSE(frmMessageDialog()->Timer1->isActive());
}

// Thirty detail lines give a 600-wide form with a 400-pixel box, the height matching the computed
// geometry; without detail the box is hidden and the height is top panel, 23 and bottom panel.
TEST_F(RealDialog, DetailBoxSizes)
{
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty << QString("第%1行").arg(i);
    whenShown([](TfrmMessageDialog *d) {
        EXPECT_EQ(d->width(), 600);
        EXPECT_EQ(d->layoutGeometry().formHeight, d->height());
        EXPECT_EQ(d->layoutGeometry().formWidth, 600);
        EXPECT_EQ(d->layoutGeometry().detailHeight, 400);
        d->btnOK->click();
    });
    ShowHintMessage("很多行", thirty.join('\n'));

    whenShown([](TfrmMessageDialog *d) {
        EXPECT_FALSE(d->txtDetail->isVisible());
        EXPECT_EQ(d->height(), d->layoutGeometry().formHeight);
        EXPECT_EQ(d->height(), d->pnlTop->height() + 23 + d->pnlBottom->height());
        d->btnOK->click();
    });
    ShowHintMessage("没有明细");
}

// Title-detail rows are labels named by index; each shows its entry from the fourth character on,
// so "16=已打印" shows "已打印". A later call with fewer entries hides the extra rows but keeps them, so
// three labels remain.
TEST_F(RealDialog, TitleDetailLinesGrowTheFormAndAreReused)
{
    int plainHeight = 0;
    whenShown([&](TfrmMessageDialog *d) {
        plainHeight = d->height();
        d->btnOK->click();
    });
    ShowDialog(MessageInformation, "c", "审核成功。", {});

    const TitleDetailEntries three = {"16=已打印", "28=已发送", "48=已收款"};
    whenShown([&](TfrmMessageDialog *d) {
        EXPECT_EQ(d->height() - plainHeight, 224);
        for (int n = 0; n < 3; ++n) {
            auto *label = d->pnlTop->findChild<QLabel *>(QString("dynamic_TitleDetailLabel_%1").arg(n));
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), three[n].mid(3));
        }
        d->btnOK->click();
    });
    ShowDialog(MessageInformation, "c", "审核成功。", {}, &three);

    const TitleDetailEntries one = {"16=只有一行"};
    whenShown([&](TfrmMessageDialog *d) {
        EXPECT_EQ(d->height() - plainHeight, 96);
        EXPECT_TRUE(d->pnlTop->findChild<QLabel *>("dynamic_TitleDetailLabel_0")->isVisible());
        EXPECT_FALSE(d->pnlTop->findChild<QLabel *>("dynamic_TitleDetailLabel_1")->isVisible());
        EXPECT_FALSE(d->pnlTop->findChild<QLabel *>("dynamic_TitleDetailIcon_2")->isVisible());
        EXPECT_EQ(d->pnlTop->findChildren<QLabel *>(QRegularExpression("^dynamic_TitleDetailLabel_")).size(), 3);
        d->btnOK->click();
    });
    ShowDialog(MessageInformation, "c", "审核成功。", {}, &one);
}

// The remember box starts unticked; ticking it and pressing OK gives "6" and clears the caller's
// flag.
TEST_F(RealDialog, RememberBoxTickedByTheUser)
{
    whenShown([](TfrmMessageDialog *d) {
        EXPECT_TRUE(d->pnlSetting->isVisible());
        EXPECT_FALSE(d->suiCheckBoxNoNote->isChecked());
        d->suiCheckBoxNoNote->setChecked(true);
        d->btnOK->click();
    });
    bool remember = true;
    EXPECT_EQ(ShowMessageDialog(MessageQuestion, "c", "t", {}, {}, remember, 0, {}, -1, nullptr), "6");
    EXPECT_FALSE(remember);
}

} // namespace
