// Reading values out of page HTML by marker texts and converting them to a record's field types, without a
// browser or a server; and which inputs of a tax bureau's page get which value of an invoice.
#include "core/DataSet.h"
#include "web/InvoiceWebInputs.h"
#include "web/WebExtraction.h"

#include <gtest/gtest.h>

namespace {

TEST(WebExtraction, TextAfterMarkerTakesTheFirstNonEmptyCellAfterTheFirstOccurrence)
{
    // The page gives each rule its own witness. The first marker appears twice with different
    // values. The second marker's value sits behind an empty cell and a span holding only blanks.
    // The last marker is followed by nothing but closing tags. The blanks around the first value
    // must be trimmed, because the expected text has none.
    const QString page = QStringLiteral(
        "<tr><td>法定代表人</td><td> 张三 </td></tr>"
        "<tr><td>注册资本</td><td></td><td><span>  </span><b>1,000万元</b></td></tr>"
        "<tr><td>法定代表人</td><td>李四</td></tr>"
        "<tr><td>末尾</td></tr>");
    // Markers and expected texts stay UTF-8 literals and are converted at the call. An empty
    // expected text means nothing was found, which covers both a marker absent from the page and
    // an empty marker.
    const struct {
        const char *marker;
        const char *expected;
    } cases[] = {
        {"法定代表人", "张三"},     // the first occurrence wins
        {"注册资本", "1,000万元"},  // empty cells and blanks are passed over
        {"末尾", ""},               // nothing but tags behind it
        {"不存在", ""},
        {"", ""},
    };
    // The marker goes into the failure message, so a failing row names itself.
    for (const auto &c : cases)
        EXPECT_EQ(web::TextAfterMarker(page, QString::fromUtf8(c.marker)), QString::fromUtf8(c.expected)) << c.marker;
}

TEST(WebExtraction, CleanHtmlTurnsNonBreakingSpacesIntoBlanksAndRemovesTheClearWordsInOrder)
{
    // Traced: "A&nbsp;B 广告 [更多]" becomes "A B 广告 [更多]". Removing the first word gives "A B  [更多]",
    // and removing the bracketed word leaves "A B  ". The blanks beside the removed words stay.
    // The empty entry at the end of the list must change nothing.
    EXPECT_EQ(web::CleanHtml(QStringLiteral("<td>A&nbsp;B 广告 [更多]</td>"),
                             {QStringLiteral("广告"), QStringLiteral("[更多]"), QString()}),
              QStringLiteral("<td>A B  </td>"));
}

// The expected texts are plain decimals. Separators, blanks and the given currency names are
// dropped, and a trailing zero after the point goes ("1,234.50" gives "1234.5"). The unit
// characters multiply: 100 × 10,000 = 1,000,000 for "100万元", and 1.5 × 100,000,000 = 150,000,000
// for "1.5亿".
TEST(WebExtraction, AmountsLoseCurrencyNamesAndSeparatorsAndTakeTheirMultipliers)
{
    // Only the names in this list are stripped as currencies. In "5,000 万人民币" the blank and the
    // name go, leaving 5,000 × 10,000 = 50,000,000.
    const QStringList currencies{QStringLiteral("人民币"), QStringLiteral("美元")};
    // An empty optional means the text is no amount at all. A dash, words, an empty text,
    // full-width digits and a value too large are all refused rather than turned into zero.
    const struct {
        const char *text;
        std::optional<QString> expected;
    } cases[] = {
        {"100万元", QStringLiteral("1000000")},
        {"1.5亿", QStringLiteral("150000000")},
        {"1,234.50", QStringLiteral("1234.5")},
        {"5,000 万人民币", QStringLiteral("50000000")},
        {"２０", std::nullopt},   // full-width digits are not read
        {"-", std::nullopt},
        {"暂无", std::nullopt},
        {"", std::nullopt},
        {"-12.5", QStringLiteral("-12.5")},
        {"99999999999999亿", std::nullopt},   // beyond what an amount holds
    };
    for (const auto &c : cases)
        EXPECT_EQ(web::ParseAmountText(QString::fromUtf8(c.text), currencies), c.expected) << c.text;
}

TEST(WebExtraction, DatesAreReadInTheFormsPagesWriteThem)
{
    // This helper only rewrites the characters and keeps month and day as written, without
    // padding. ParseDateText below always gives four, two and two digits.
    EXPECT_EQ(web::DateTextOfChineseDate(QStringLiteral("2019年5月8日")), QStringLiteral("2019-5-8"));
    // The cases cover written dates with and without leading zeros, a trailing blank, dashes,
    // slashes and the compact eight-digit form. A day the calendar lacks (30 February) and a dash
    // give no date.
    const struct {
        const char *text;
        std::optional<QString> expected;
    } cases[] = {
        {"2019年5月8日", QStringLiteral("2019-05-08")},
        {"2019年05月08日 ", QStringLiteral("2019-05-08")},
        {"2019-5-8", QStringLiteral("2019-05-08")},
        {"2019/05/08", QStringLiteral("2019-05-08")},
        {"20190508", QStringLiteral("2019-05-08")},
        {"2019年2月30日", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(web::ParseDateText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A record of every kind the extraction converts, with one reference (the type, by name) and one currency.
class ExtractIntoRecord : public ::testing::Test {
protected:
    // The fields use the kinds the extraction converts: sized short and wide strings, date-time,
    // currency and integers. There are also two reference pairs, where the No field holds the key
    // and the Name field holds the text.
    void SetUp() override
    {
        record.addField(QStringLiteral("EnterpriseCode"), core::FieldKind::String, 50);
        record.addField(QStringLiteral("LegalPerson"), core::FieldKind::WideString, 80);
        record.addField(QStringLiteral("FoundDate"), core::FieldKind::DateTime);
        record.addField(QStringLiteral("RegisteredCapital"), core::FieldKind::Currency);
        record.addField(QStringLiteral("StaffCount"), core::FieldKind::Integer);
        record.addField(QStringLiteral("EnterpriseTypeNo"), core::FieldKind::Integer);
        record.addField(QStringLiteral("EnterpriseTypeName"), core::FieldKind::WideString, 80);
        record.addField(QStringLiteral("CurrencyNo"), core::FieldKind::Integer);
        record.addField(QStringLiteral("CurrencyName"), core::FieldKind::WideString, 80);
        record.addField(QStringLiteral("ApprovedDate"), core::FieldKind::WideMemo);   // a date kept as text
        // createDataSet fixes the fields. The lookups below are everything ExtractFieldsIntoRecord
        // consults beyond the page and the record.
        record.createDataSet();
        // Only ApprovedDate gets a kind that differs from its field. It is stored as memo text but
        // read as a date, which is why it comes back as the text "2020-01-02".
        lookups.fieldKind = [](const QString &field) -> std::optional<core::FieldKind> {
            if (field == QLatin1String("ApprovedDate"))
                return core::FieldKind::Date;
            return std::nullopt;
        };
        // Only the two Name fields are references. Their module codes say where a name is looked
        // up or created, and the empty text marks every other field.
        lookups.referencedModuleCode = [](const QString &field) {
            if (field == QLatin1String("EnterpriseTypeName"))
                return QStringLiteral("frmEnterpriseType");
            if (field == QLatin1String("CurrencyName"))
                return QStringLiteral("frmCurrency");
            return QString();
        };
        // The key field is found by replacing "Name" with "No", so EnterpriseTypeName writes its
        // key into EnterpriseTypeNo and CurrencyName into CurrencyNo.
        lookups.referenceKeyField = [](const QString &field) { return QString(field).replace(QStringLiteral("Name"), QStringLiteral("No")); };
        lookups.currencyNames = {QStringLiteral("人民币"), QStringLiteral("美元")};
        // A currency is known only when its text contains the dollar name, giving key "2". Any
        // other text, such as "日元" in the second test, gives the empty key.
        lookups.currencyKeyInText = [](const QString &text) {
            return text.contains(QStringLiteral("美元")) ? QStringLiteral("2") : QString();
        };
        // The name "拒绝" fails with "refused" and the empty key. Any other name is logged into
        // created as "module:name" and gets key "7". Tests can therefore see both which names were
        // resolved this way and how a refusal ends the extraction.
        lookups.keyByNameOrCreate = [this](const QString &module, const QString &name, QString &error) {
            if (name == QStringLiteral("拒绝"))
                error = QStringLiteral("refused");
            else
                created.append(module + QLatin1Char(':') + name);
            return error.isEmpty() ? QStringLiteral("7") : QString();
        };
    }

    // Returns the extraction's error text, which is empty on success. The fixture's record and
    // lookups are reused, so values written by one call stay for the next call in the same test.
    QString extract(const QString &page, const QList<web::FieldMarker> &markers)
    {
        return web::ExtractFieldsIntoRecord(page, markers, record, lookups);
    }

    core::DataSet record;
    web::ExtractionLookups lookups;
    // Every name for which keyByNameOrCreate gave a key, as "module:name", in call order.
    QStringList created;
};

TEST_F(ExtractIntoRecord, ValuesAreConvertedByFieldTypeAndReferencesResolvedOrCreated)
{
    // The cells alternate marker and value. The capital loses its separator, unit and dollar name:
    // 1,200.5 × 10,000 = 12,005,000. The staff count "1,024" becomes 1024.
    const QString page = QStringLiteral(
        "<td>法人</td><td>王五</td><td>成立</td><td>2019年5月8日</td><td>资本</td><td>1,200.5万美元</td>"
        "<td>人数</td><td>1,024</td><td>类型</td><td>有限责任公司</td><td>币种</td><td>美元</td>"
        "<td>核准</td><td>2020年1月2日</td>");
    // The last marker is absent from the page. The test expects no error from it and LegalPerson
    // keeping its extracted value.
    const QList<web::FieldMarker> markers{{QStringLiteral("法人"), QStringLiteral("LegalPerson")},
                                          {QStringLiteral("成立"), QStringLiteral("FoundDate")},
                                          {QStringLiteral("资本"), QStringLiteral("RegisteredCapital")},
                                          {QStringLiteral("人数"), QStringLiteral("StaffCount")},
                                          {QStringLiteral("类型"), QStringLiteral("EnterpriseTypeName")},
                                          {QStringLiteral("币种"), QStringLiteral("CurrencyName")},
                                          {QStringLiteral("核准"), QStringLiteral("ApprovedDate")},
                                          {QStringLiteral("电话"), QStringLiteral("LegalPerson")}};   // missing
    // ASSERT stops the test if any conversion failed, so the checks below see a complete record.
    ASSERT_EQ(extract(page, markers), QString());
    EXPECT_EQ(record.fieldByName(QStringLiteral("LegalPerson")).asString(), QStringLiteral("王五"));
    EXPECT_EQ(record.fieldByName(QStringLiteral("FoundDate")).asDate(), QDate(2019, 5, 8));
    EXPECT_EQ(record.fieldByName(QStringLiteral("RegisteredCapital")).asCurrency().toString(), QStringLiteral("12005000"));
    EXPECT_EQ(record.fieldByName(QStringLiteral("StaffCount")).asInteger(), 1024);
    EXPECT_EQ(record.fieldByName(QStringLiteral("EnterpriseTypeName")).asString(), QStringLiteral("有限责任公司"));
    // Key 7 came from keyByNameOrCreate and went into the No field through the Name-to-No rule.
    EXPECT_EQ(record.fieldByName(QStringLiteral("EnterpriseTypeNo")).asInteger(), 7);
    // Only the enterprise type went through keyByNameOrCreate. The currency was resolved by
    // currencyKeyInText, so it is absent here and got key 2.
    EXPECT_EQ(created, QStringList{QStringLiteral("frmEnterpriseType:有限责任公司")});
    EXPECT_EQ(record.fieldByName(QStringLiteral("CurrencyNo")).asInteger(), 2);
    // The memo field holds the date padded, in the form ParseDateText writes.
    EXPECT_EQ(record.fieldByName(QStringLiteral("ApprovedDate")).asString(), QStringLiteral("2020-01-02"));
}

TEST_F(ExtractIntoRecord, MissingValuesAndUnnamedCurrenciesLeaveTheirFieldsAlone)
{
    // A record is appended and given a capital of 5 and currency key 1, so the test can see that
    // they survive.
    record.append();
    record.fieldByName(QStringLiteral("RegisteredCapital")).setText(QStringLiteral("5"));
    record.fieldByName(QStringLiteral("CurrencyNo")).setText(QStringLiteral("1"));
    // The dash parses to no amount. The yen name is neither among the currency names nor known to
    // currencyKeyInText.
    const QString page = QStringLiteral("<td>资本</td><td>-</td><td>币种</td><td>日元</td>");
    // Neither value is an error, so the call returns empty text.
    ASSERT_EQ(extract(page, {{QStringLiteral("资本"), QStringLiteral("RegisteredCapital")},
                             {QStringLiteral("币种"), QStringLiteral("CurrencyName")}}),
              QString());
    EXPECT_EQ(record.fieldByName(QStringLiteral("RegisteredCapital")).asCurrency().toString(), QStringLiteral("5"));
    EXPECT_EQ(record.fieldByName(QStringLiteral("CurrencyNo")).asInteger(), 1);
    // CurrencyName stays null as well: an unknown currency writes neither its key nor its text.
    EXPECT_TRUE(record.fieldByName(QStringLiteral("CurrencyName")).isNull());
}

TEST_F(ExtractIntoRecord, TheFirstValueAFieldRefusesEndsTheExtractionKeepingWhatWentIn)
{
    // The date text cannot be read, so FoundDate fails before the type marker is reached.
    const QString page = QStringLiteral("<td>法人</td><td>王五</td><td>成立</td><td>很久以前</td><td>类型</td><td>拒绝</td>");
    const QString error = extract(page, {{QStringLiteral("法人"), QStringLiteral("LegalPerson")},
                                         {QStringLiteral("成立"), QStringLiteral("FoundDate")},
                                         {QStringLiteral("类型"), QStringLiteral("EnterpriseTypeName")}});
    // The error carries both the refused text and the field it was meant for.
    EXPECT_TRUE(error.contains(QStringLiteral("很久以前")) && error.contains(QStringLiteral("FoundDate"))) << error.toStdString();
    // The legal person was written before the failure and is kept. Nothing is rolled back.
    EXPECT_EQ(record.fieldByName(QStringLiteral("LegalPerson")).asString(), QStringLiteral("王五"));
    // The type marker after the failing date was never reached, so keyByNameOrCreate was not
    // called.
    EXPECT_TRUE(created.isEmpty());

    // On its own, the refused type's message from keyByNameOrCreate is carried into the returned
    // error.
    const QString refused = extract(QStringLiteral("<td>类型</td><td>拒绝</td>"),
                                    {{QStringLiteral("类型"), QStringLiteral("EnterpriseTypeName")}});
    EXPECT_TRUE(refused.contains(QStringLiteral("refused"))) << refused.toStdString() << created.join(QLatin1Char(',')).toStdString();
    // A marker naming a field the record lacks is an error that names the field.
    const QString unknown = extract(QStringLiteral("<td>类型</td><td>x</td>"),
                                    {{QStringLiteral("类型"), QStringLiteral("NoSuchField")}});
    EXPECT_TRUE(unknown.contains(QStringLiteral("NoSuchField"))) << unknown.toStdString();
}

// ---- the inputs of a tax bureau's query page

class InvoiceInputs : public ::testing::Test {
protected:
    // The bureau's texts are the id and name prefixes that inputs are matched against. The invoice
    // holds every value that can be filled.
    InvoiceInputs()
    {
        bureau.InvoiceCodeHtmlID = QStringLiteral("fpdm");
        bureau.InvoiceNoHtmlID = QStringLiteral("fphm");
        bureau.InvoiceDateHtmlID = QStringLiteral("kprq");
        bureau.InvoiceAmountHtmlID = QStringLiteral("je");
        bureau.TaxpayerIDHtmlID = QStringLiteral("nsrsbh");
        invoice.InvoiceCode = QStringLiteral("144001911111");
        invoice.InvoiceNo = QStringLiteral("00012345");
        invoice.InvoiceDate = QDateTime(QDate(2019, 5, 8), QTime(0, 0));
        // fromScaled takes the amount times 10,000: 12345000 is 1234.5, the text written to the
        // page.
        invoice.InvoiceAmount = core::Currency::fromScaled(12345000);
        invoice.TaxpayerID = QStringLiteral("91440300TEST");
    }
    // Builds an input at a frame (document) and a position within it. The name defaults to empty,
    // so most inputs are matched by id.
    static web::PageInput input(int document, int index, const char *type, const char *id, const char *name = "")
    {
        return {document, index, QString::fromLatin1(type), QString::fromLatin1(id), QString::fromLatin1(name)};
    }
    // Renders fills as "document/index=value", so a whole plan compares as one list in the order
    // PlanInvoiceFillPass returns it.
    static QStringList shown(const QList<web::InputFill> &fills)
    {
        QStringList out;
        for (const web::InputFill &fill : fills)
            out.append(QStringLiteral("%1/%2=%3").arg(fill.document).arg(fill.index).arg(fill.value));
        return out;
    }

    web::TaxBureauPage bureau;
    web::InvoicePropertyRecordType invoice;
    // Records which values have gone in. Because the same record is passed to each pass, later
    // passes skip those values.
    web::InvoiceTagSettingRecordType written;
};

TEST_F(InvoiceInputs, EachValueGoesIntoTheFirstMatchingTextInputByIdThenName)
{
    // First pass traced: 0/0 matches the code prefix. 0/1 has no id, so its name is matched. 0/2
    // is passed over because the number is already planned. The password at 0/3 and the hidden
    // input at 0/4 are skipped. 0/7 differs only in case. The number input at 0/8 is not looked
    // at, because text inputs took values.
    const QList<web::PageInput> page{
        input(0, 0, "TEXT", "fpdm_input"),     // the id begins with the configured text
        input(0, 1, "TEXT", "", "fphm1"),      // no id: the name
        input(0, 2, "TEXT", "fphm2"),          // the number went into the first one already
        input(0, 3, "PASSWORD", "nsrsbh"),     // never touched
        input(0, 4, "HIDDEN", "je"),
        input(0, 5, "TEXT", "kprq"),
        input(0, 6, "TEXT", "je_amount"),
        input(0, 7, "TEXT", "Fpdm"),           // letter case counts
        input(0, 8, "NUMBER", "nsrsbh"),       // text inputs took values: numbers are not looked at
    };
    EXPECT_EQ(shown(web::PlanInvoiceFillPass(page, bureau, invoice, written)),
              (QStringList{QStringLiteral("0/0=144001911111"), QStringLiteral("0/1=00012345"),
                           QStringLiteral("0/5=2019-05-08"), QStringLiteral("0/6=1234.5")}));
    // The next pass of the same window writes none of them again: the text inputs take nothing, so the number
    // inputs are looked at, and the taxpayer ID finds its first input there.
    EXPECT_EQ(shown(web::PlanInvoiceFillPass(page, bureau, invoice, written)), QStringList{QStringLiteral("0/8=91440300TEST")});
    // A third pass finds nothing left to write.
    EXPECT_TRUE(web::PlanInvoiceFillPass(page, bureau, invoice, written).isEmpty());
}

TEST_F(InvoiceInputs, SetAllFillsEveryMatchingInputOnEveryPass)
{
    // With SetAllHtmlID every matching input takes the value and the written record does not stop
    // a repeat, so both passes plan the same two fills.
    bureau.SetAllHtmlID = true;
    const QList<web::PageInput> page{input(0, 0, "TEXT", "fphm_a"), input(0, 1, "TEXT", "fphm_b")};
    const QStringList both{QStringLiteral("0/0=00012345"), QStringLiteral("0/1=00012345")};
    EXPECT_EQ(shown(web::PlanInvoiceFillPass(page, bureau, invoice, written)), both);
    EXPECT_EQ(shown(web::PlanInvoiceFillPass(page, bureau, invoice, written)), both);
}

TEST_F(InvoiceInputs, NumberInputsAndThenFramesAreTriedWhenThePageTookNothing)
{
    // No text input matches, so the pass falls back to the number input, whose id is the amount's.
    const QList<web::PageInput> numbers{input(0, 0, "TEXT", "search"), input(0, 1, "NUMBER", "je")};
    EXPECT_EQ(shown(web::PlanInvoiceFillPass(numbers, bureau, invoice, written)), QStringList{QStringLiteral("0/1=1234.5")});

    // A new written record, so the amount planned just above does not carry over.
    web::InvoiceTagSettingRecordType fresh;
    // Frames 0 and 1 take nothing and frame 2 takes the code. Frame 3's number input is left for a
    // later pass.
    const QList<web::PageInput> framed{input(0, 0, "TEXT", "search"), input(1, 0, "TEXT", "other"),
                                       input(2, 0, "TEXT", "fpdm"), input(3, 0, "TEXT", "fphm")};
    // The first frame that takes a value ends the pass.
    EXPECT_EQ(shown(web::PlanInvoiceFillPass(framed, bureau, invoice, fresh)), QStringList{QStringLiteral("2/0=144001911111")});
}

} // namespace
