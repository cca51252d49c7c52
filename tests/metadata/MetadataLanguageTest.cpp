// Translation by whole phrases and its four decompositions.
#include "SystemDataFixture.h"

#include "metadata/Language.h"

#include <gtest/gtest.h>

using namespace metadata;

namespace {

const LanguageTable &table()
{
    // Loaded once on the first call and shared by every test that uses table(). A failed load
    // shows up as the non-empty error returned by load.
    static const LanguageTable loaded = [] {
        LanguageTable t;
        const QString error = t.load(*test::fixtureSystemData().get(QStringLiteral("SystemLanguage")));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return t;
    }();
    return loaded;
}

} // namespace

TEST(MetadataLanguage, ColumnsAndDisplayNames)
{
    EXPECT_EQ(table().columnNames(), QStringList({"Chinese", "English", "French", "Klingon"}));
    // The fourth column has no display name, so its entry is empty while the column name is still
    // listed.
    EXPECT_EQ(table().displayNames(), QStringList({"中文", "English", "Français", ""}));
}

TEST(MetadataLanguage, TranslateTo)
{
    struct Case {
        const char *text;
        int language;
        const char *expected;
    };
    // Language 0 is the source column. Higher indexes pick the translated columns in the order
    // columnNames gives.
    const Case cases[] = {
        {"保存", 0, "保存"},                           // the source language returns every text unchanged
        {"保存 (F6)", 0, "保存 (F6)"},
        {"a|b", 0, "a|b"},
        {"保存", 1, "Save"},                           // exact
        {"保存", 2, "Enregistrer"},
        {"空白", 1, ""},                               // an empty cell is an empty translation
        {"客户", 1, "Customer"},                       // the later of two rows wins
        {"客户", 3, "tlhIngan"},
        {"未知", 1, "未知"},                           // no row, no decomposition
        {"商品编号", 1, "Goods Code"},                 // suffix word with a row
        {"商品名称", 1, "Goods 名称"},                 // suffix word without a row stays as it is
        {"入库采购单", 1, "Stock-in purchase order"},  // prefix word
        {"退回商品", 1, "退回 Goods"},
        {"保存 (F6)", 1, "Save (F6)"},                 // trailing hot-key mark
        {"保存:", 1, "Save:"},
        {"OK (Enter)", 1, "OK (Enter)"},               // only trailing characters
        {"短|长说明", 1, "short|long text"},           // hint halves
        {"短|", 1, "short|"},
        {"短|长说明|保存", 1, "short|long text|Save"},
        {"", 1, ""},
        {"保存", 9, "保存"},                           // an index beyond the columns leaves the text alone
    };
    for (const Case &c : cases)
        EXPECT_EQ(table().translateTo(QString::fromUtf8(c.text), c.language), QString::fromUtf8(c.expected))
            << c.text << " / " << c.language;
}

TEST(MetadataLanguage, MergedRowsOverrideAndMissingColumnsFail)
{
    LanguageTable t;
    // A fresh table rather than table(), so the merged rows do not leak into the shared one.
    t.load(*test::fixtureSystemData().get(QStringLiteral("SystemLanguage")));
    core::DataSet user;
    for (const char *column : {"Chinese", "English", "French", "Klingon", "EditDate"})
        user.addField(QString::fromLatin1(column), core::FieldKind::WideString);
    user.createDataSet();
    user.appendRowUnlogged({QStringLiteral("保存"), QStringLiteral("Store"), QStringLiteral("Garder"), QString(), QString()});
    user.appendRowUnlogged({QStringLiteral("新词"), QStringLiteral("New word"), QString(), QString(), QString()});
    // A merged row whose source text already exists replaces that row's translations ("保存" becomes
    // "Store"), and a new source text adds a row. Success returns an empty string.
    EXPECT_EQ(t.mergeRows(user), QString());
    EXPECT_EQ(t.translateTo(QStringLiteral("保存"), 1), QStringLiteral("Store"));
    EXPECT_EQ(t.translateTo(QStringLiteral("新词"), 1), QStringLiteral("New word"));

    core::DataSet lacking;
    lacking.addField(QStringLiteral("Chinese"), core::FieldKind::WideString);
    lacking.addField(QStringLiteral("English"), core::FieldKind::WideString);
    lacking.createDataSet();
    lacking.appendRowUnlogged({QStringLiteral("保存"), QStringLiteral("Lost")});
    // A set lacking a column is refused with that column named in the message, and none of its
    // rows are applied, so "保存" still gives "Store".
    EXPECT_TRUE(t.mergeRows(lacking).contains(QStringLiteral("French")));
    EXPECT_EQ(t.translateTo(QStringLiteral("保存"), 1), QStringLiteral("Store"));
}

TEST(MetadataLanguage, ProcessWideTranslateAndDataSetFields)
{
    LoadLanguageTable(*test::fixtureSystemData().get(QStringLiteral("SystemLanguage")));
    // The process-wide index is clamped: -3 becomes 0.
    SetLanguageIndex(-3);
    EXPECT_EQ(LanguageIndex(), 0);
    EXPECT_EQ(Translate(QStringLiteral("保存")), QStringLiteral("保存"));

    core::DataSet list;
    // GenderName is only 5 characters wide, so a translation longer than that ("purchase order"
    // for 采购单) cannot be stored.
    list.addField(QStringLiteral("GenderName"), core::FieldKind::WideString, 5);
    list.addField(QStringLiteral("Other"), core::FieldKind::WideString);
    list.createDataSet();
    list.appendRowUnlogged({QStringLiteral("商品"), QStringLiteral("商品")});
    list.appendRowUnlogged({QStringLiteral("采购单"), QStringLiteral("x")});   // "purchase order" is too long
    // At language 0 nothing is translated and no message is returned.
    EXPECT_TRUE(TranslateDataSetFields(list, QStringLiteral("GenderName")).isEmpty());   // language 0: nothing
    EXPECT_EQ(list.valueAt(0, 0).toString(), QStringLiteral("商品"));

    SetLanguageIndex(1);
    EXPECT_EQ(Translate(QStringLiteral("保存 (F6)")), QStringLiteral("Save (F6)"));
    // A cursor away from the first row checks that translating the rows puts the cursor back.
    list.setRecNo(2);
    // Names are split on commas and trimmed. The unknown "Missing" adds no message, since the
    // single message comes from the too-long value.
    const QStringList messages = TranslateDataSetFields(list, QStringLiteral(" GenderName , Missing"));
    EXPECT_EQ(list.valueAt(0, 0).toString(), QStringLiteral("Goods"));
    EXPECT_EQ(list.valueAt(0, 1).toString(), QStringLiteral("商品"));        // not named
    EXPECT_EQ(list.valueAt(1, 0).toString(), QStringLiteral("采购单"));      // kept, with a message
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("【采购单】:")));
    EXPECT_EQ(list.recNo(), 2);
    EXPECT_FALSE(list.hasChanges());   // display translations are not edits to send back
    // Language 1 was set process-wide, so it is reset to 0 before other tests run.
    SetLanguageIndex(0);
}
