/*
 * Runs the option converter against tables of inputs and expected results: first the static number
 * conversions, then both directions between PPD options and server tags, toInputMgrFormat and
 * toPpdKeywordFormat. The converter is one shared instance that finds its table through the main
 * bundle, so a test chooses the table by setting the bundle path before it converts. The tag tests
 * build a throwaway bundle whose table they may rewrite or remove, while the sample tests at the
 * end point at the sample product's bundle and check that options sent as tags come back
 * unchanged.
 */
#include "FernQuill/Conversion/PrintOptionConverter.h"

#include "FernQuill/Conversion/ConvertTable.h"
#include "FernQuill/PpdFile.h"
#include "GermanLocale.h"
#include "LogCapture.h"
#include "OptionStrings.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"
#include "PrintOptionConverterTest.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// ---------------- units ----------------

TEST(PrintOptionConverterUnitTest, ConvertsUnitsWithPlainRounding)
{
    struct Case {
        // The conversions are static and share this signature, so one table can drive all four
        // through a plain function pointer.
        QString (*convert)(const QString&);
        const char16_t* input;
        const char16_t* expected;
    };
    // The expected lengths follow the ratio 14400 to 25.4: 210 * 14400 / 25.4 is 119055.1, so
    // 119055, and 1 gives 566.9, so 567. A negative result goes to the nearest integer too,
    // -5669.3 to -5669, and text that is no number counts as 0. Back again, 567 * 25.4 / 14400 is
    // 1.000125, written with two decimals as 1.00. The magnification rows count tenths from 100:
    // 102.5 gives 25 and 95.5 gives -45.
    const Case cases[] = {
        {Converter::convertMmToCep, u"210", u"119055"},
        {Converter::convertMmToCep, u"1.00", u"567"},
        {Converter::convertMmToCep, u"0", u"0"},
        {Converter::convertMmToCep, u"-10", u"-5669"},
        {Converter::convertMmToCep, u"abc", u"0"},
        {Converter::convertMmToCep, u"20000000000", u"11338582677165"}, // beyond 64-bit millionths
        {Converter::convertCepToMm, u"119055", u"210.00"},
        {Converter::convertCepToMm, u"567", u"1.00"},
        {Converter::convertCepToMm, u"0", u"0.00"},
        {Converter::convertCepToMm, u"1800", u"3.18"}, // 3.175 exactly in six decimals: half goes up
        {Converter::convertCepToMm, u"100000000000000000000", u"176388888888888896.00"},
        {Converter::convertMagToQORA, u"102.5", u"25"},
        {Converter::convertMagToQORA, u"102.56", u"25"},
        {Converter::convertMagToQORA, u"100", u"0"},
        {Converter::convertMagToQORA, u"95.5", u"-45"},
        {Converter::convertMagToQORA, u"102.999", u"30"}, // 29.99 rounds to 30.0 before the integer part
        {Converter::convertMagToQORA, u"97.96", u"-20"},  // -20.4: the integer part goes towards zero
        {Converter::convertQORAToMag, u"25.7", u"102.5"}, // read as an integer
        {Converter::convertQORAToMag, u"25", u"102.5"},
        {Converter::convertQORAToMag, u"-45", u"95.5"},
        {Converter::convertQORAToMag, u"0", u"100.0"},
    };
    for (const Case& c : cases) {
        // All rows share one EXPECT line, so the trace is what tells a failing row from the
        // others.
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        EXPECT_EQ(c.convert(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected));
    }
}

// ---------------- tags ----------------

// A bundle of its own whose convert table is the fixture (or none).
class PrintOptionConverterTagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ASSERTs in here end SetUp at the first failure, and googletest then skips the test
        // body, so no test runs against a half-built bundle.
        ASSERT_TRUE(m_dir.isValid());
        const QString contents = m_dir.path() + u"/Fixture.app/Contents"_s;
        ASSERT_TRUE(QDir().mkpath(contents + u"/Resources"_s));
        // The bundle name written here is also the key of the product's entry in
        // miscellaneous.plist below. The two must stay equal, since that entry is what names the
        // convert table.
        ASSERT_TRUE(Platform::PropertyList::writeFile(contents + u"/Info.plist"_s,
                                                      PlistDict{{u"CFBundleName"_s, PlistValue(u"Fixture"_s)}}));
        const PlistDict entry{{u"convertTableFileName"_s, PlistValue(u"TagTable"_s)}};
        // The entry holds the table's name without its extension; the file itself is
        // TagTable.plist in the same Resources folder.
        ASSERT_TRUE(Platform::PropertyList::writeFile(contents + u"/Resources/miscellaneous.plist"_s,
                                                      PlistDict{{u"Fixture"_s, PlistValue(entry)}}));
        m_table = contents + u"/Resources/TagTable.plist"_s;
        // The table is copied because some tests rewrite or delete it; the fixture in the source
        // tree has to stay as it is for the others.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FERN_TEST_FIXTURES "/TagTable.plist"), m_table));
        // Set last, when all the files are in place. The path is process-wide, so each test in
        // here sets it again for its own folder.
        Platform::Bundle::setMainBundlePath(m_dir.path() + u"/Fixture.app"_s);
    }

    // The instance outlives the fixture objects. Whatever it keeps of one test's table must not be
    // used for the next test, whose table lies in another folder.
    const PrintOptionConverter& converter() const { return PrintOptionConverter::sharedInstance(); }

    // Deletes the whole bundle when the fixture object goes at the end of the test.
    QTemporaryDir m_dir;
    QString m_table;
};

TEST_F(PrintOptionConverterTagTest, ConvertsOptionsToTags)
{
    struct Case {
        const char16_t* keyword;
        PlistValue value;
        PlistValue expected; // nil: no tag
    };
    // A "%d" item takes the digits out of the choice and may add an offset: Tray3 gives 3, but
    // Bin3 gives 4. With that offset of 1, Bin9223372036854775807 would need one more than the
    // largest qint64, so it gets no tag instead of a wrapped number. Collate ignores case, and a
    // text other than "true" counts as false. Gamma is multiplied by 10, 12.5 to "125", and stays
    // text. The "%d" in the job name is plain data and passes through unchanged.
    const Case cases[] = {
        {u"InputSlot", PlistValue(u"Tray3"_s), PlistValue(qint64(3))},
        {u"InputSlot", PlistValue(u"Manual"_s), PlistValue(qint64(5))},
        {u"InputSlot", PlistValue(u"TrayX"_s), PlistValue()}, // a "%d" item without digits
        {u"OutputSlot", PlistValue(u"Bin3"_s), PlistValue(qint64(4))},
        {u"OutputSlot", PlistValue(u"Top"_s), PlistValue(qint64(9))},
        {u"OutputSlot", PlistValue(u"Side"_s), PlistValue()},
        {u"OutputSlot", PlistValue(u"Bin9223372036854775807"_s), PlistValue()}, // the sum leaves 64 bits
        {u"Duplex", PlistValue(true), PlistValue(qint64(1))},                   // a boolean matches as "True"
        {u"Duplex", PlistValue(u"Other"_s), PlistValue(u"abc"_s)},
        {u"Collate", PlistValue(u"tRUE"_s), PlistValue(true)},
        {u"Collate", PlistValue(u"Yes"_s), PlistValue(false)},
        {u"Gamma", PlistValue(u"12.5"_s), PlistValue(u"125"_s)},
        {u"JobName", PlistValue(u"Report%d"_s), PlistValue(u"Report%d"_s)},
        {u"JobName", PlistValue(false), PlistValue(false)}, // a non-string value becomes a boolean
        {u"NoEntry", PlistValue(u"x"_s), PlistValue()},
    };
    for (const Case& c : cases) {
        const QString keyword = QString::fromUtf16(c.keyword);
        SCOPED_TRACE(keyword.toStdString() + " " + c.value.description().toStdString());
        // Looks up a single option; the dictionary conversion below is run on the same option to
        // show that both agree on whether there is a tag.
        EXPECT_EQ(converter().inputMgrTagValue(keyword, c.value), c.expected);
        PlistDict options;
        options.insert(keyword, c.value);
        const PlistDict tags = converter().toInputMgrFormat(options);
        // An option without a tag has to be left out of the result, not stored with a null value,
        // so the size is checked as well.
        EXPECT_EQ(tags.size(), c.expected.isNull() ? 0 : 1);
    }
    EXPECT_TRUE(converter().toInputMgrFormat(PlistDict()).isEmpty());
}

TEST_F(PrintOptionConverterTagTest, ConvertsTagsBackToOptions)
{
    struct Case {
        const char16_t* tag;
        PlistValue value;
        const char16_t* keyword;
        PlistValue expected; // nil: no option
    };
    // The same items read backwards, with tags accepted as numbers or as text. OT_TRAY 4 loses its
    // offset of 1 and becomes Bin3. The tag 9 fits both Top and Bin8 and gives Bin8, so Top does
    // not survive a round trip. The smallest qint64 less 1 leaves the range and gives no option.
    // Collate reads its tag as a number here, so "1" is true while the text "true" is false. Gamma
    // is divided by 10, and in a job name the yen sign becomes a backslash.
    const Case cases[] = {
        {u"IN_TRAY", PlistValue(qint64(3)), u"InputSlot", PlistValue(u"Tray3"_s)},
        {u"IN_TRAY", PlistValue(u"5"_s), u"InputSlot", PlistValue(u"Manual"_s)},
        {u"OT_TRAY", PlistValue(qint64(4)), u"OutputSlot", PlistValue(u"Bin3"_s)},
        {u"OT_TRAY", PlistValue(u"9"_s), u"OutputSlot", PlistValue(u"Bin8"_s)},           // the "%d" item wins
        {u"OT_TRAY", PlistValue(u"-9223372036854775808"_s), u"OutputSlot", PlistValue()}, // below 64 bits
        {u"OT_DUPLX", PlistValue(u"xyz"_s), u"Duplex", PlistValue(u"False"_s)},           // compared as integers
        {u"OT_COLLT", PlistValue(u"1"_s), u"Collate", PlistValue(true)},
        {u"OT_COLLT", PlistValue(u"true"_s), u"Collate", PlistValue(false)},
        {u"CL_GAMMA", PlistValue(u"125"_s), u"Gamma", PlistValue(u"12.5"_s)},
        {u"CL_DENS", PlistValue(u"0.5"_s), u"Density", PlistValue(u"0.50"_s)},
        {u"JJN", PlistValue(u"C:\u00A5work\u00A5a"_s), u"JobName", PlistValue(u"C:\\work\\a"_s)},
        {u"JJN", PlistValue(qint64(7)), u"JobName", PlistValue(qint64(7))},
        {u"XX_NONE", PlistValue(u"1"_s), u"XX_NONE", PlistValue()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.tag).toStdString() + " " + c.value.description().toStdString());
        PlistDict tags;
        tags.insert(QString::fromUtf16(c.tag), c.value);
        const PlistDict options = converter().toPpdKeywordFormat(tags);
        // An absent key reads as a null value, which equals the expected nil; the size check below
        // tells that apart from a null that was stored.
        EXPECT_EQ(options.value(QString::fromUtf16(c.keyword)), c.expected);
        EXPECT_EQ(options.size(), c.expected.isNull() ? 0 : 1);
    }
}

// The "format" step rounds a tie to the even digit, as the platform's number formatter does.
TEST_F(PrintOptionConverterTagTest, FormatRoundsTiesToEven)
{
    struct Case {
        const char16_t* tag; // CL_GAMMA: magnification 10, "0.0"; CL_DENS: "0.00"
        const char16_t* value;
        const char16_t* keyword;
        const char16_t* expected;
    };
    // 12.5 / 10 is 1.25, halfway between 1.2 and 1.3, and goes to the even 1.2; 13.5 gives 1.35
    // and goes up to 1.4. A negative tie behaves the same way. Past the tie the nearest digit
    // wins, so 12.6 gives 1.3 and 0.1251 gives 0.13. The value 2.5 needs no rounding and is padded
    // to 2.50. This differs from convertCepToMm, where a half goes up.
    const Case cases[] = {
        {u"CL_GAMMA", u"12.5", u"Gamma", u"1.2"},    {u"CL_GAMMA", u"13.5", u"Gamma", u"1.4"},
        {u"CL_GAMMA", u"-12.5", u"Gamma", u"-1.2"},  {u"CL_GAMMA", u"12.6", u"Gamma", u"1.3"},
        {u"CL_DENS", u"0.125", u"Density", u"0.12"}, {u"CL_DENS", u"0.375", u"Density", u"0.38"},
        {u"CL_DENS", u"2.5", u"Density", u"2.50"},   {u"CL_DENS", u"0.1251", u"Density", u"0.13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.value).toStdString());
        const PlistDict tags{{QString::fromUtf16(c.tag), PlistValue(QString::fromUtf16(c.value))}};
        EXPECT_EQ(converter().toPpdKeywordFormat(tags).value(QString::fromUtf16(c.keyword)),
                  PlistValue(QString::fromUtf16(c.expected)));
    }
}

// Entries that could only give a wrong value give none: a zero magnification (a tag would come back
// as "inf" or "nan"), a product beyond the range of numbers, and an empty tag, which names no entry
// even where an entry has no "tagKey".
TEST_F(PrintOptionConverterTagTest, EntriesThatCannotConvertGiveNoValue)
{
    QFile::remove(m_table);
    // This replaces the whole fixture table, so these four entries are all the converter knows
    // here. Plain has neither magnification nor format and is there to show that a bad entry does
    // not stop the others from converting.
    const PlistDict table{
        {u"Zero"_s, PlistValue(PlistDict{{u"tagKey"_s, PlistValue(u"CL_ZERO"_s)},
                                         {u"magnification"_s, PlistValue(qint64(0))},
                                         {u"format"_s, PlistValue(u"0.0"_s)}})},
        {u"Huge"_s, PlistValue(PlistDict{{u"tagKey"_s, PlistValue(u"CL_HUGE"_s)},
                                         {u"magnification"_s, PlistValue(1e300)},
                                         {u"format"_s, PlistValue(u"0"_s)}})},
        {u"Untagged"_s, PlistValue(PlistDict{{u"format"_s, PlistValue(u"0.0"_s)}})},
        {u"Plain"_s, PlistValue(PlistDict{{u"tagKey"_s, PlistValue(u"CL_PLAIN"_s)}})},
    };
    ASSERT_TRUE(Platform::PropertyList::writeFile(m_table, PlistValue(table)));

    // Two tags, because the division by zero fails in two ways: 5 / 0 is infinite and 0 / 0 is not
    // a number. Both must leave the option out.
    for (const char16_t* value : {u"0", u"5"}) {
        SCOPED_TRACE(QString::fromUtf16(value).toStdString());
        const PlistDict options = converter().toPpdKeywordFormat(
            PlistDict{{u"CL_ZERO"_s, PlistValue(QString::fromUtf16(value))}, {u"CL_PLAIN"_s, PlistValue(u"p"_s)}});
        EXPECT_EQ(options, strings({{u"Plain", u"p"}}));
    }
    // A zero magnification would turn any number into the same tag, from which the option could
    // not be restored, so this direction gives nothing either.
    EXPECT_TRUE(converter().toInputMgrFormat(strings({{u"Zero", u"5"}})).isEmpty());

    // 1e10 * 1e300 would be 1e310, beyond the largest double of about 1.8e308.
    EXPECT_EQ(converter().inputMgrTagValue(u"Huge"_s, PlistValue(u"1e10"_s)), PlistValue());
    EXPECT_TRUE(converter().toInputMgrFormat(strings({{u"Huge", u"1e10"}})).isEmpty());
    // The entry itself is still usable: in this direction the magnification divides, and 3e300 /
    // 1e300 is 3, well within range.
    EXPECT_EQ(converter().toPpdKeywordFormat(PlistDict{{u"CL_HUGE"_s, PlistValue(u"3e300"_s)}}),
              strings({{u"Huge", u"3"}}));

    // Untagged has no "tagKey", so its tag reads as empty. Without a guard the empty tag would
    // match it and 1.5 would come back as an option.
    EXPECT_TRUE(converter().toPpdKeywordFormat(PlistDict{{QString(), PlistValue(u"1.5"_s)}}).isEmpty());
}

TEST_F(PrintOptionConverterTagTest, RestoresColourCorrectionAndSaveFile)
{
    struct Case {
        PlistDict tags;
        PlistDict expected;
    };
    // Tags may be numbers or text here too. SP_SAVEFT chooses the kind of file and SP_TFDPI its
    // resolution: 1 with 300 gives TIFF300dpi, while a resolution that is missing or 0 falls back
    // to 600dpi, as for the lone 2, which gives PDF600dpi. A value outside the known ones, such as
    // colour mode 9 or file kind 3, sets no option.
    const Case cases[] = {
        {PlistDict{{u"CL_RGBMD"_s, PlistValue(qint64(3))}}, strings({{u"QZRGBColorCorrect", u"AdobeRGB"}})},
        {PlistDict{{u"CL_RGBMD"_s, PlistValue(u"7"_s)}}, strings({{u"QZRGBColorCorrect", u"sRGBAutoOnSitePhoto"}})},
        {PlistDict{{u"CL_RGBMD"_s, PlistValue(qint64(9))}}, PlistDict()},
        {PlistDict{{u"SP_SAVEFT"_s, PlistValue(u"2"_s)}}, strings({{u"QZSaveFile", u"PDF600dpi"}})},
        {PlistDict{{u"SP_SAVEFT"_s, PlistValue(u"1"_s)}, {u"SP_TFDPI"_s, PlistValue(u"0"_s)}},
         strings({{u"QZSaveFile", u"TIFF600dpi"}})},
        {PlistDict{{u"SP_SAVEFT"_s, PlistValue(qint64(1))}, {u"SP_TFDPI"_s, PlistValue(u"300"_s)}},
         strings({{u"QZSaveFile", u"TIFF300dpi"}})},
        {PlistDict{{u"SP_SAVEFT"_s, PlistValue(u"0"_s)}}, strings({{u"QZSaveFile", u"None"}})},
        {PlistDict{{u"SP_SAVEFT"_s, PlistValue(u"3"_s)}}, PlistDict()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags.description().toStdString());
        PlistDict tags = c.tags;
        // Added to each row so that the table has something to convert besides the tags that are
        // handled apart from it.
        tags.insert(u"OT_COLLT"_s, PlistValue(u"1"_s));
        const PlistDict actual = converter().toPpdKeywordFormat(tags);
        for (const QString& key : {u"QZRGBColorCorrect"_s, u"QZSaveFile"_s})
            EXPECT_EQ(actual.value(key), c.expected.value(key)) << key.toStdString();
        EXPECT_EQ(actual.value(u"Collate"_s), PlistValue(true)) << "the table-driven pass still runs";
    }
}

TEST_F(PrintOptionConverterTagTest, ColourCorrectionTagDropsTheAutoOptions)
{
    // The table maps these tags straight through; the extra step then removes the auto options.
    QFile::remove(m_table);
    PlistDict table{
        {u"QZRGBColorCorrect"_s, PlistValue(PlistDict{{u"tagKey"_s, PlistValue(u"CL_RGBMD"_s)}})},
        {u"QZSRGBAuto"_s, PlistValue(PlistDict{{u"tagKey"_s, PlistValue(u"CL_SRGBAT"_s)}})},
        {u"QZSRGBAutoType"_s, PlistValue(PlistDict{{u"tagKey"_s, PlistValue(u"CL_SRGBTY"_s)}})},
    };
    ASSERT_TRUE(Platform::PropertyList::writeFile(m_table, PlistValue(table)));
    // Mode 1 is known and replaces the table's plain 1 with "sRGB". Mode 9 is unknown, so the
    // number taken over by the table stays. The auto options have to go in both cases, as it is
    // the presence of the CL_RGBMD tag that counts, not its value.
    for (const qint64 mode : {qint64(1), qint64(9)}) {
        SCOPED_TRACE(mode);
        const PlistDict tags{{u"CL_RGBMD"_s, PlistValue(mode)},
                             {u"CL_SRGBAT"_s, PlistValue(u"True"_s)},
                             {u"CL_SRGBTY"_s, PlistValue(u"Scene"_s)}};
        const PlistDict options = converter().toPpdKeywordFormat(tags);
        EXPECT_FALSE(options.contains(u"QZSRGBAuto"_s));
        EXPECT_FALSE(options.contains(u"QZSRGBAutoType"_s));
        EXPECT_EQ(options.value(u"QZRGBColorCorrect"_s), mode == 1 ? PlistValue(u"sRGB"_s) : PlistValue(mode));
    }
}

// The table is kept between conversions but read again once its file changes.
TEST_F(PrintOptionConverterTagTest, ReadsAChangedTableAfresh)
{
    // This first conversion makes the converter read and keep the table, with the fixture's
    // magnification of 10; without it the change below would prove nothing.
    EXPECT_EQ(converter().inputMgrTagValue(u"Gamma"_s, PlistValue(u"12.5"_s)), PlistValue(u"125"_s));
    // Compares the shared pointers, not the contents: equal pointers mean that the unchanged file
    // was not parsed a second time.
    EXPECT_EQ(converter().convertTable(), converter().convertTable()) << "one parse shared by the calls";

    std::optional<PlistValue> table = Platform::PropertyList::readFile(m_table);
    ASSERT_TRUE(table && table->isDict());
    // A copy of the entry, so the edited dictionary has to be put back into the table through
    // dictPtr() before writing.
    PlistDict gamma = table->toDict().value(u"Gamma"_s).toDict();
    gamma.insert(u"magnification"_s, PlistValue(qint64(20)));
    table->dictPtr()->insert(u"Gamma"_s, PlistValue(gamma));
    ASSERT_TRUE(Platform::PropertyList::writeFile(m_table, *table));
    // 12.5 * 20 is 250. A stale table would still give 125.
    EXPECT_EQ(converter().inputMgrTagValue(u"Gamma"_s, PlistValue(u"12.5"_s)), PlistValue(u"250"_s));
}

TEST_F(PrintOptionConverterTagTest, MissingTableGivesEmptyResultsAndLogs)
{
    ASSERT_TRUE(QFile::remove(m_table));
    // Must exist before the first conversion, because the missing table is reported while it is
    // being looked for.
    Platform::LogCapture log;
    // No table is a null pointer, and both conversions have to cope with it by returning an empty
    // dictionary.
    EXPECT_FALSE(converter().convertTable());
    EXPECT_TRUE(converter().toInputMgrFormat(strings({{u"JobName", u"a"}})).isEmpty());
    EXPECT_TRUE(converter().toPpdKeywordFormat(strings({{u"JJN", u"a"}})).isEmpty());
    EXPECT_TRUE(log.contains(u"TagTable"_s));
}

TEST_F(PrintOptionConverterTagTest, ConvertsOnAWorkerWhileTheMainThreadConverts)
{
    // Nothing in this test has read the table yet, so its first parse may fall on either thread
    // while the other one is asking for it.
    const PlistDict options = strings({{u"InputSlot", u"Tray4"}, {u"Collate", u"True"}, {u"JobName", u"doc"}});
    const PlistDict expected{
        {u"IN_TRAY"_s, PlistValue(qint64(4))}, {u"OT_COLLT"_s, PlistValue(true)}, {u"JJN"_s, PlistValue(u"doc"_s)}};
    constexpr int kRounds = 50;
    // Written by the worker alone and read after join(), so it needs no lock. Counting matches
    // also keeps the assertions on the main thread.
    int workerMatches = 0;
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i)
            workerMatches += converter().toInputMgrFormat(options) == expected;
    });
    // Not the same as the options above: Collate went out as the text "True" and comes back as a
    // boolean.
    const PlistDict restored{{u"InputSlot"_s, PlistValue(u"Tray4"_s)},
                             {u"Collate"_s, PlistValue(true)},
                             {u"JobName"_s, PlistValue(u"doc"_s)}};
    int mainMatches = 0;
    for (int i = 0; i < kRounds; ++i)
        mainMatches += converter().toPpdKeywordFormat(expected) == restored;
    // The join comes before the checks, as the worker uses locals of this test by reference.
    worker.join();
    EXPECT_EQ(workerMatches, kRounds);
    EXPECT_EQ(mainMatches, kRounds);
}

// Every number the conversions write or read stays in the C locale whatever the user's locale.
TEST_F(PrintOptionConverterTagTest, ConvertsTheSameUnderAGermanLocale)
{
    // German writes a decimal comma, so number code that followed the locale would print 210,00 or
    // stop reading 102.5 at the point. The object has to live until the end of the test for the
    // locale to hold throughout.
    const GermanLocale german;
    ASSERT_TRUE(german.isSet()) << "de_DE.UTF-8 is needed (locales-all)";

    EXPECT_EQ(Converter::convertMmToCep(u"210"_s), u"119055"_s);
    EXPECT_EQ(Converter::convertCepToMm(u"119055"_s), u"210.00"_s);
    EXPECT_EQ(Converter::convertMagToQORA(u"102.56"_s), u"25"_s);
    EXPECT_EQ(Converter::convertQORAToMag(u"25"_s), u"102.5"_s);

    PlistDict options = strings({{u"Magnification", u"102.5"},
                                 {u"HairLineWarningPoint", u"0.25"},
                                 {u"SpTonerColorReplaceBlackBack", u"1.5"},
                                 {u"ImpositionMode_ImpositionCustomMode", u"Booklet"},
                                 {u"ImpositionBooklet_CreepTotalOffset", u"1.00"},
                                 {u"ChgPrintPaperSizeType", u"A3"},
                                 {u"DocumentOrientation", u"Portrait"}});
    // Rewrites the dictionary in place, turning decimals into scaled integers: 102.5 * 10 is 1025,
    // 0.25 * 1000 is 250 and 1.5 * 100 is 150. The creep offset of 1.00 turns up as BackMargin,
    // 567, by the same ratio as convertMmToCep.
    Converter::convertToCanonicalPpdKeyword(options, true);
    EXPECT_EQ(at(options, u"Magnification"), u"1025"_s);
    EXPECT_EQ(at(options, u"HairLineWarningPoint"), u"250"_s);
    EXPECT_EQ(at(options, u"SpTonerColorReplaceBlackBack"), u"150"_s);
    EXPECT_EQ(at(options, u"BackMargin"), u"567"_s);
    // Works on the dictionary the first call left behind. The decimals are written to a fixed
    // width, so 0.25 returns as 0.250 and 1.5 as 1.50: equal in value, though not the same text.
    Converter::convertToInternalPpdKeyword(options);
    EXPECT_EQ(at(options, u"Magnification"), u"102.5"_s);
    EXPECT_EQ(at(options, u"HairLineWarningPoint"), u"0.250"_s);
    EXPECT_EQ(at(options, u"SpTonerColorReplaceBlackBack"), u"1.50"_s);
    EXPECT_EQ(at(options, u"ImpositionBooklet_CreepTotalOffset"), u"1.00"_s);

    EXPECT_EQ(converter().inputMgrTagValue(u"Gamma"_s, PlistValue(u"12.5"_s)), PlistValue(u"125"_s));
    // The table-driven conversions read and format numbers by a path of their own, so they are
    // checked under this locale too.
    const PlistDict back = converter().toPpdKeywordFormat(
        PlistDict{{u"CL_GAMMA"_s, PlistValue(u"125"_s)}, {u"CL_DENS"_s, PlistValue(u"0.5"_s)}});
    EXPECT_EQ(back.value(u"Gamma"_s), PlistValue(u"12.5"_s));
    EXPECT_EQ(back.value(u"Density"_s), PlistValue(u"0.50"_s));
}

} // namespace

namespace {

TEST(SampleConvertTableTest, NamesTheServerTagsOfTheSampleProduct)
{
    // The tests before this one may have left the path at a temporary bundle that is gone by now,
    // so it is set before the converter is used.
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    const PrintOptionConverter& converter = PrintOptionConverter::sharedInstance();
    const std::shared_ptr<const ConvertTable> table = converter.convertTable();
    ASSERT_TRUE(table);
    QStringList tags;
    for (const ConvertTable::Entry& entry : table->entries())
        tags.append(entry.tagKey);
    // The set drops duplicates, so equal sizes mean distinct tags. With a shared tag the way back
    // could not tell which option it stands for.
    EXPECT_EQ(tags.size(), QSet<QString>(tags.begin(), tags.end()).size()) << "no tag is shared";

    // Together these cover a fixed list of choices, a choice that splits into two tags (PDF300dpi
    // becomes SP_SAVEFT 2 and SP_TFDPI 300), free text and a tray number.
    const PlistDict options = strings({{u"QZRGBColorCorrect", u"AdobeRGB"},
                                       {u"QZSaveFile", u"PDF300dpi"},
                                       {u"JobName", u"Report"},
                                       {u"VKInputSlot", u"Tray4"},
                                       {u"ColorModel", u"CMYK2"}});
    const PlistDict tagDict = converter.toInputMgrFormat(options);
    EXPECT_EQ(tagDict.value(u"CL_RGBMD"_s), PlistValue(qint64(3)));
    EXPECT_EQ(tagDict.value(u"SP_SAVEFT"_s), PlistValue(qint64(2)));
    EXPECT_EQ(tagDict.value(u"SP_TFDPI"_s), PlistValue(qint64(300)));
    EXPECT_EQ(tagDict.value(u"JJN"_s), PlistValue(u"Report"_s));
    EXPECT_EQ(tagDict.value(u"IN_TRAY"_s), PlistValue(qint64(4)));
    // Compares the whole dictionary, so this also covers ColorModel, whose tag is not checked
    // above, and fails if the way back adds an option that was not sent.
    EXPECT_EQ(converter.toPpdKeywordFormat(tagDict), options);
}

// Each choice of a listed option reaches the server as tags of its own and comes back as itself; the
// numbers are the server's tray and bin numbers, and a saved file's resolution travels in a tag of
// its own.
TEST(SampleConvertTableTest, EveryChoiceOfAListedOptionComesBack)
{
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    const PrintOptionConverter& converter = PrintOptionConverter::sharedInstance();
    const std::unique_ptr<PpdFile> ppd =
        PpdFile::initWithContentsOfFile(QStringLiteral(FERN_SAMPLE_BUNDLE "/Contents/Resources/Sample.ppd"));
    ASSERT_TRUE(ppd);
    const std::shared_ptr<const ConvertTable> table = converter.convertTable();
    ASSERT_TRUE(table);
    // Collects the tags of each choice under "keyword choice", for the checks on particular
    // choices after the loop.
    QHash<QString, PlistDict> tagsOfChoice;
    for (const ConvertTable::Entry& entry : table->entries()) {
        // Entries of other kinds have no list of items to run through.
        if (entry.kind != ConvertTable::Kind::Items)
            continue;
        // The choices come from the PPD and not from the table, so a choice the table has
        // forgotten is found here.
        const std::optional<QStringList> choices = ppd->optionKeywords(entry.mainKeyword);
        ASSERT_TRUE(choices) << entry.mainKeyword.toStdString() << " is an option of the PPD";
        QSet<QString> distinct;
        for (const QString& choice : *choices) {
            SCOPED_TRACE((entry.mainKeyword + u' ' + choice).toStdString());
            const PlistDict tags = converter.toInputMgrFormat(PlistDict{{entry.mainKeyword, PlistValue(choice)}});
            ASSERT_TRUE(tags.contains(entry.tagKey));
            // The tags are compared through their text, which can go into a QSet. The whole
            // dictionary counts, not the main tag alone: TIFF600dpi and TIFF300dpi both send
            // SP_SAVEFT 1 and differ just in SP_TFDPI.
            distinct.insert(tags.description());
            EXPECT_EQ(converter.toPpdKeywordFormat(tags).value(entry.mainKeyword), PlistValue(choice));
            tagsOfChoice.insert(entry.mainKeyword + u' ' + choice, tags);
        }
        EXPECT_EQ(distinct.size(), choices->size()) << entry.mainKeyword.toStdString() << ": no two choices share tags";
    }

    // Paired by position with saveFileChoices below. The loop runs over that list, so a choice
    // added there needs its tags here, or the index runs past the end of this array. "None" sends
    // no resolution at all.
    const PlistDict saveFiles[] = {
        PlistDict{{u"SP_SAVEFT"_s, PlistValue(qint64(0))}},
        PlistDict{{u"SP_SAVEFT"_s, PlistValue(qint64(1))}, {u"SP_TFDPI"_s, PlistValue(qint64(600))}},
        PlistDict{{u"SP_SAVEFT"_s, PlistValue(qint64(1))}, {u"SP_TFDPI"_s, PlistValue(qint64(300))}},
        PlistDict{{u"SP_SAVEFT"_s, PlistValue(qint64(2))}, {u"SP_TFDPI"_s, PlistValue(qint64(600))}},
        PlistDict{{u"SP_SAVEFT"_s, PlistValue(qint64(2))}, {u"SP_TFDPI"_s, PlistValue(qint64(300))}},
    };
    const QStringList saveFileChoices = {u"None"_s, u"TIFF600dpi"_s, u"TIFF300dpi"_s, u"PDF600dpi"_s, u"PDF300dpi"_s};
    for (qsizetype i = 0; i < saveFileChoices.size(); ++i)
        EXPECT_EQ(tagsOfChoice.value(u"QZSaveFile "_s + saveFileChoices.at(i)), saveFiles[i])
            << saveFileChoices.at(i).toStdString();

    struct Case {
        const char16_t* keyword;
        const char16_t* choice;
        qint64 number;
    };
    // The number cannot be taken from the name: Tray4 happens to be 4, but Tray6 is 7 and TrayA1_1
    // is 14. These rows pin the table's own assignments, which a round trip alone would not notice
    // if two were swapped.
    const Case cases[] = {
        {u"VKInputSlot", u"Tray4", 4},
        {u"VKInputSlot", u"Tray6", 7},
        {u"VKInputSlot", u"TrayA1_1", 14},
        {u"VKInputSlot", u"TrayInterposer", 9},
        {u"VKInputSlot", u"TraySystemSetting", 27},
        {u"OutputBin", u"Autochange", 9},
        {u"OutputBin", u"BypassTransport", 26},
        {u"OutputBin", u"Bin", 24},
    };
    for (const Case& c : cases) {
        const QString keyword = QString::fromUtf16(c.keyword);
        const QString choice = QString::fromUtf16(c.choice);
        SCOPED_TRACE(choice.toStdString());
        // Makes sure that the choice was among those the PPD lists; the lookup below asks the
        // table and would succeed without that.
        EXPECT_TRUE(tagsOfChoice.contains(keyword + u' ' + choice));
        EXPECT_EQ(converter.inputMgrTagValue(keyword, PlistValue(choice)), PlistValue(c.number));
    }
}

} // namespace
