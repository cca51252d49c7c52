// TranslateForm: a window's caption and the texts of the widgets it holds pass through the translator;
// a combo box keeps its selection without announcing a change.
#include "QtTestApp.h"

#include "forms/Translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

TEST(TranslateForm, TranslatesEveryKindOfTextTheWindowHolds)
{
    testApp();
    const QHash<QString, QString> english = {
        {QStringLiteral("选择"), QStringLiteral("Select")},  {QStringLiteral("账套"), QStringLiteral("Account set")},
        {QStringLiteral("保存 (F6)"), QStringLiteral("Save (F6)")}, {QStringLiteral("提示"), QStringLiteral("Hint")},
        {QStringLiteral("自动登陆"), QStringLiteral("Auto login")}, {QStringLiteral("中文"), QStringLiteral("Chinese")},
        {QStringLiteral("关闭其它标签"), QStringLiteral("Close other tabs")}, {QStringLiteral("首页"), QStringLiteral("Home")}};
    // The translator returns the mapped text, or the text unchanged when no entry exists, as for
    // "unknown".
    forms::SetTranslator([&english](const QString &text) { return english.value(text, text); });

    QDialog form;
    form.setWindowTitle(QStringLiteral("选择"));
    auto *label = new QLabel(QStringLiteral("账套"), &form);
    label->setToolTip(QStringLiteral("提示"));
    auto *button = new QPushButton(QStringLiteral("保存 (F6)"), &form);
    auto *check = new QCheckBox(QStringLiteral("自动登陆"), &form);
    auto *menu = new QMenu(&form);
    QAction *action = menu->addAction(QStringLiteral("关闭其它标签"));
    // The sub-menu title uses the same key as the label, so menu titles are translated as well as
    // actions.
    QMenu *sub = menu->addMenu(QStringLiteral("账套"));
    QAction *subAction = sub->addAction(QStringLiteral("首页"));
    auto *combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("unknown"), QStringLiteral("中文")});
    combo->setCurrentIndex(1);
    // The spy starts after the selection is set, so it sees only index changes made by
    // TranslateForm.
    QSignalSpy changes(combo, &QComboBox::currentIndexChanged);
    auto *tabs = new QTabWidget(&form);
    // The tab page is created without a parent and adopted by the tab widget.
    tabs->addTab(new QWidget, QStringLiteral("首页"));

    forms::TranslateForm(&form);
    // The translator is cleared right after use so later tests see untranslated text.
    forms::SetTranslator({});

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select"));
    EXPECT_EQ(label->text(), QStringLiteral("Account set"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Hint"));
    EXPECT_EQ(button->text(), QStringLiteral("Save (F6)"));
    EXPECT_EQ(check->text(), QStringLiteral("Auto login"));
    EXPECT_EQ(action->text(), QStringLiteral("Close other tabs"));
    EXPECT_EQ(sub->title(), QStringLiteral("Account set"));
    EXPECT_EQ(subAction->text(), QStringLiteral("Home"));
    // An item without a dictionary entry keeps its text, while the selected item is translated in
    // place.
    EXPECT_EQ(combo->itemText(0), QStringLiteral("unknown"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Chinese"));
    EXPECT_EQ(combo->currentIndex(), 1);
    // Translating combo items must not emit currentIndexChanged, and the index stays 1.
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Home"));
}

} // namespace
