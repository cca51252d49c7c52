/*
 * Checks that a fixed word used by the question dialog is looked up in the loaded language table,
 * in the column the language index picks. It also checks that index 0 gives the Chinese word back
 * unchanged. The language table here has one row, with the Chinese column first and the English
 * column second.
 */
#include "QtTestApp.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/Language.h"

#include <gtest/gtest.h>

namespace {

TEST(FormsTranslation, FixedWordsFollowTheChosenLanguage)
{
    testApp();
    core::DataSet languages;
    languages.addField("Chinese", core::FieldKind::WideString, 200);
    languages.addField("English", core::FieldKind::WideString, 200);
    languages.createDataSet();
    languages.appendRowUnlogged({"询问", "Question"});
    ASSERT_TRUE(metadata::LoadLanguageTable(languages).isEmpty());
    metadata::SetLanguageIndex(1);

    QString caption;
    {
        // The responder answers in place of a real dialog and keeps the caption it was asked to
        // show; it is in force only inside this block.
        forms::ScopedMessageResponder responder([&caption](const forms::MessageRequest &request) {
            caption = request.caption;
            return forms::MessageAnswer{};
        });
        forms::AskQuestion("Delete?");
    }
    // Set back to the first column so later tests see Chinese again; the word then translates to
    // itself.
    metadata::SetLanguageIndex(0);
    EXPECT_EQ(caption, "Question");
    EXPECT_EQ(forms::Translate("询问"), "询问");
}

} // namespace
