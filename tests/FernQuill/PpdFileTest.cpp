/*
 * Checks the reading of printer descriptions through libcups: option and choice lookups, defaults,
 * marked choices and the decoding of texts. Most queries run against the sample bundle's PPD,
 * opened anew for each test of the fixture. Other tests cover files that cannot be opened and an
 * object made without any record. The encoding tests hand over records assembled in memory,
 * because a file opened by libcups arrives as UTF-8 and would not reach the other encodings.
 */
#include "FernQuill/PpdFileExt.h"

#include "PrintTo.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using Platform::PlistValue;
using Platform::StringEncoding;

namespace {

// The bundle's location is compiled in through a macro, so the path does not depend on the
// directory the tests are started from.
const QString kSamplePpd = QStringLiteral(FERN_SAMPLE_BUNDLE "/Contents/Resources/Sample.ppd");

class SamplePpdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ppd = PpdFileExt::initWithContentsOfFile(kSamplePpd);
        ASSERT_TRUE(m_ppd) << kSamplePpd.toStdString();
    }
    // Opened again for each test, so choices marked in one test are not seen by another.
    std::unique_ptr<PpdFileExt> m_ppd;
};

TEST_F(SamplePpdTest, ReadsTheRecordAsLibcupsGivesIt)
{
    // libcups hands the product string over with its parentheses and its texts as UTF-8.
    EXPECT_EQ(m_ppd->product(), u"(FernHarbour Sample)"_s);
    EXPECT_EQ(m_ppd->stringEncoding(), StringEncoding::UTF8);
}

TEST_F(SamplePpdTest, AnswersOptionQueries)
{
    struct Case {
        const char16_t* keyword;
        bool exists;
        int uiType;
        std::optional<QString> alias;
    };
    // A uiType of 0 does not tell whether an option exists: Collate gives 0 and so does a missing
    // option, so callers need isExists to tell them apart. The alias is nullopt for a missing
    // option. An empty keyword and one with a letter outside ASCII simply find nothing.
    const Case cases[] = {
        {u"ColorModel", true, 1, u"Color Mode"_s},
        {u"colormodel", true, 1, u"Color Mode"_s}, // options are found ignoring case
        {u"Collate", true, 0, u"Collate"_s},
        {u"QZNotifyEvents", true, 2, u"Notify"_s},
        {u"QZGamma", true, 1, u"Gamma"_s}, // in a sub-group
        {u"Staple", true, 1, u"Staple"_s}, // in the second group
        {u"NoSuchOption", false, 0, std::nullopt},
        {u"", false, 0, std::nullopt},
        {u"Côlor", false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString keyword = QString::fromUtf16(c.keyword);
        SCOPED_TRACE(keyword.toStdString());
        EXPECT_EQ(m_ppd->isExists(keyword), c.exists);
        EXPECT_EQ(m_ppd->uiType(keyword), c.uiType);
        EXPECT_EQ(m_ppd->mainAlias(keyword), c.alias);
    }
}

// Keywords and aliases are parallel lists, so the same index names the same choice: CMYK2 goes
// with "Black and White". An option that does not exist gives nullopt and not an empty list.
TEST_F(SamplePpdTest, ListsChoicesInPpdOrder)
{
    EXPECT_EQ(m_ppd->optionKeywords(u"ColorModel"_s), (QStringList{u"CMYK1"_s, u"CMYK2"_s}));
    EXPECT_EQ(m_ppd->optionAliases(u"ColorModel"_s), (QStringList{u"Color"_s, u"Black and White"_s}));
    EXPECT_EQ(m_ppd->optionKeywords(u"Collate"_s), (QStringList{u"True"_s, u"False"_s}));
    EXPECT_EQ(m_ppd->optionKeywords(u"NoSuchOption"_s), std::nullopt);
    EXPECT_EQ(m_ppd->optionAliases(u"NoSuchOption"_s), std::nullopt);
    // Falls back to an empty list, so a missing option fails the check below instead of reading an
    // empty optional.
    const QStringList papers = m_ppd->optionKeywords(u"ChgPrintPaperSizeType"_s).value_or(QStringList());
    EXPECT_TRUE(papers.contains(u"Custom"_s) && papers.contains(u"NoChange"_s) && papers.contains(u"A4SEF"_s));
}

TEST_F(SamplePpdTest, FindsChoicesExactly)
{
    struct Case {
        const char16_t* keyword;
        const char16_t* choice;
        bool exists;
        std::optional<QString> alias;
    };
    // The option keyword is matched ignoring case, the choice exactly. libcups keeps a choice
    // keyword in a buffer of 41 bytes, so 40 characters and the terminator are the longest that
    // fit; the two QZFormNo rows stand on either side of that limit.
    const Case cases[] = {
        {u"ColorModel", u"CMYK2", true, u"Black and White"_s},
        {u"colormodel", u"CMYK2", true, u"Black and White"_s},
        {u"ColorModel", u"cmyk2", false, std::nullopt}, // choices compare case-sensitively
        {u"ColorModel", u"CMYK3", false, std::nullopt},
        {u"QZFormNo", u"FormNumberWithAFortyCharacterKeyword0001", true, u"Form with a forty-character keyword"_s},
        // 41 characters never convert, even though the first 40 match a choice.
        {u"QZFormNo", u"FormNumberWithAFortyCharacterKeyword00012", false, std::nullopt},
        {u"NoSuchOption", u"CMYK1", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString keyword = QString::fromUtf16(c.keyword);
        const QString choice = QString::fromUtf16(c.choice);
        SCOPED_TRACE((keyword + u' ' + choice).toStdString());
        EXPECT_EQ(m_ppd->isExistsOptionKeyword(keyword, choice), c.exists);
        EXPECT_EQ(m_ppd->optionAlias(keyword, choice), c.alias);
    }
}

// A boolean option gives a real boolean and a pick-one option gives its choice keyword as text,
// both from the single query and from the dictionary of all defaults. An option that does not
// exist gives a null value.
TEST_F(SamplePpdTest, GivesDefaultsAsBooleansOrKeywords)
{
    EXPECT_EQ(m_ppd->defaultOptionChoice(u"ColorModel"_s), PlistValue(u"CMYK1"_s));
    EXPECT_EQ(m_ppd->defaultOptionChoice(u"Collate"_s), PlistValue(true));
    // Only "True" exactly is true.
    EXPECT_EQ(m_ppd->defaultOptionChoice(u"QZStrictFlag"_s), PlistValue(false));
    EXPECT_TRUE(m_ppd->defaultOptionChoice(u"NoSuchOption"_s).isNull());

    const Platform::PlistDict defaults = m_ppd->defaultValueDictionary();
    EXPECT_EQ(defaults.value(u"PageSize"_s), PlistValue(u"A4SEF"_s));
    EXPECT_EQ(defaults.value(u"QZGamma"_s), PlistValue(u"g10"_s)) << "options of sub-groups count";
    EXPECT_EQ(defaults.value(u"CreaseMode"_s), PlistValue(u"None"_s)) << "options of the second group count";
    EXPECT_EQ(defaults.value(u"QZSRGBAuto"_s), PlistValue(false));
}

// Marking a second choice of Collate replaces the first, and the marked choice is read back in the
// same form as a default: boolean for Collate, text for PageSize. The value markOption returns is
// libcups' number of conflicts, so 0 does not prove that the option exists; the unknown option at
// the end gives 0 too.
TEST_F(SamplePpdTest, MarksChoicesAndReadsThemBack)
{
    // Nothing is marked after opening.
    EXPECT_TRUE(m_ppd->findMarkedChoice(u"PageSize"_s).isNull());
    EXPECT_EQ(m_ppd->markOption(u"PageSize"_s, u"A3"_s), 0);
    EXPECT_EQ(m_ppd->findMarkedChoice(u"PageSize"_s), PlistValue(u"A3"_s));
    m_ppd->markOption(u"Collate"_s, u"True"_s);
    EXPECT_EQ(m_ppd->findMarkedChoice(u"Collate"_s), PlistValue(true));
    m_ppd->markOption(u"Collate"_s, u"False"_s);
    EXPECT_EQ(m_ppd->findMarkedChoice(u"Collate"_s), PlistValue(false));
    EXPECT_EQ(m_ppd->markOption(u"NoSuchOption"_s, u"A3"_s), 0);
}

// Three ways to fail, a null path, a path with no file and a file that is not a PPD, share one
// result: a null pointer. Callers have to test it before any query.
TEST(PpdFileOpenTest, RefusesMissingAndBrokenFiles)
{
    EXPECT_FALSE(PpdFile::initWithContentsOfFile(QString()));
    EXPECT_FALSE(PpdFile::initWithContentsOfFile(u"/nonexistent.ppd"_s));
    EXPECT_FALSE(PpdFile::initWithContentsOfFile(QStringLiteral(FERN_TEST_FIXTURES "/NotAPpd.ppd")));
}

// Unlike a failed open, a null record still gives an object, and its queries answer with empty
// results. The encoding falls back to ASCII.
TEST(PpdFileOpenTest, AnswersEmptyResultsWithoutARecord)
{
    const std::unique_ptr<PpdFile> ppd = PpdFile::initWithPpdFile(nullptr);
    EXPECT_EQ(ppd->stringEncoding(), StringEncoding::ASCII);
    EXPECT_EQ(ppd->product(), std::nullopt);
    EXPECT_FALSE(ppd->isExists(u"PageSize"_s));
    EXPECT_TRUE(ppd->defaultValueDictionary().isEmpty());
    EXPECT_TRUE(ppd->findMarkedChoice(u"PageSize"_s).isNull());
}

// A record built by hand, as libcups would give it for a PPD in the named encoding: libcups itself
// turns every file into UTF-8, so only such a record reaches the other rows of the table.
struct HandBuiltPpd {
    // The structures point into this object: ppd to group, group to option, option to the vector's
    // storage. A copy would still point into the original, so records are built in place and
    // passed by address. The encoding, version and product fields point at constant strings, which
    // must be neither written to nor freed.
    explicit HandBuiltPpd(const char* encoding, const char* version = "English")
    {
        // The vector gets its final size here, before its data pointer is stored below; growing it
        // later could move the choices and leave option.choices dangling. The byte 0x8E is "é" in
        // MacRoman and lies outside ASCII, which is what the decoding tests rely on.
        choices = {makeChoice("Plain", "Plain"), makeChoice("Fine\x8E", "Fin\x8E")};
        option.ui = PPD_UI_PICKONE;
        std::strcpy(option.keyword, "Quality");
        std::strcpy(option.text, "Qualit\x8E");
        std::strcpy(option.defchoice, "Plain");
        option.num_choices = int(choices.size());
        option.choices = choices.data();
        group.num_options = 1;
        group.options = &option;
        ppd.lang_encoding = const_cast<char*>(encoding);
        ppd.lang_version = const_cast<char*>(version);
        ppd.product = const_cast<char*>("(Hand)");
        ppd.num_groups = 1;
        ppd.groups = &group;
    }
    static ppd_choice_t makeChoice(const char* keyword, const char* text)
    {
        // Zeroed first, so the fields not filled here, such as the mark and the pointer back to
        // the option, are not left with random contents.
        ppd_choice_t choice{};
        std::strcpy(choice.choice, keyword);
        std::strcpy(choice.text, text);
        return choice;
    }
    std::vector<ppd_choice_t> choices;
    ppd_option_t option{};
    ppd_group_t group{};
    ppd_file_t ppd{};
};

TEST(PpdFileEncodingTest, DecodesTextsByTheLanguageEncoding)
{
    struct Case {
        const char* encoding;
        const char* version;
        StringEncoding expected;
    };
    // The two "None" rows differ only in the language, which shows that the language version
    // decides when the encoding name does not: Chinese gives GB 18030, English gives ASCII. An
    // encoding name with no match, or no name and no language at all, ends in ASCII as well.
    const Case cases[] = {
        {"UTF-8", "Japanese", StringEncoding::UTF8},
        {"ISOLatin1", "German", StringEncoding::MacRoman},
        {"JIS83-RKSJ", "Japanese", StringEncoding::ShiftJIS},
        {"None", "Chinese", StringEncoding::GB_18030_2000},
        {"None", "English", StringEncoding::ASCII},
        {"WindowsANSI", "English", StringEncoding::ASCII},
        {nullptr, nullptr, StringEncoding::ASCII},
    };
    for (const Case& c : cases) {
        // A null encoding cannot be printed as a text, so that row gets a word of its own.
        SCOPED_TRACE(c.encoding ? c.encoding : "none");
        HandBuiltPpd record(c.encoding, c.version);
        EXPECT_EQ(PpdFile::initWithPpdFile(&record.ppd)->stringEncoding(), c.expected);
    }
}

// ISOLatin1 is read as MacRoman, so 0x8E becomes "é" in the option's text and also in a choice
// keyword: "Fine" followed by that byte is listed as "Fineé".
TEST(PpdFileEncodingTest, MacRomanTextsDecodeTheHighBytes)
{
    HandBuiltPpd record("ISOLatin1");
    const std::unique_ptr<PpdFile> ppd = PpdFile::initWithPpdFile(&record.ppd);
    EXPECT_EQ(ppd->mainAlias(u"Quality"_s), u"Qualité"_s);
    EXPECT_EQ(ppd->optionKeywords(u"Quality"_s), (QStringList{u"Plain"_s, u"Fineé"_s}));
    EXPECT_EQ(ppd->product(), u"(Hand)"_s);
}

// With no encoding the texts are taken as ASCII, where 0x8E has no meaning. A single text then
// gives nullopt, but a list puts "xxx" in the place of the bad entry, so keywords and aliases keep
// the same length and stay matched by index. The default "Plain" is not affected.
TEST(PpdFileEncodingTest, AsciiTextsWithHighBytesFallBack)
{
    // Declared before the PpdFile, so that it is destroyed after it; the object works on the
    // record's address.
    HandBuiltPpd record(nullptr);
    const std::unique_ptr<PpdFile> ppd = PpdFile::initWithPpdFile(&record.ppd);
    EXPECT_EQ(ppd->mainAlias(u"Quality"_s), std::nullopt);
    EXPECT_EQ(ppd->optionKeywords(u"Quality"_s), (QStringList{u"Plain"_s, u"xxx"_s}));
    EXPECT_EQ(ppd->optionAliases(u"Quality"_s), (QStringList{u"Plain"_s, u"xxx"_s}));
    EXPECT_EQ(ppd->defaultValueDictionary().value(u"Quality"_s), PlistValue(u"Plain"_s));
}

} // namespace
