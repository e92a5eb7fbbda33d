// The destination record's lookups in the launcher's product table, against a bundle of the
// test's own whose table holds the awkward keys and orders.
#include "FernLoft/DestinationInfo.h"

#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// A null prefix leaves matchPrefix out of the entry, while an empty one stores it as an empty
// string. The table needs both kinds: "0:9" carries an empty prefix and "4:2" has none.
PlistValue entry(const QString& prefix, const QString& name)
{
    PlistDict dict{{u"iotName"_s, name}};
    if (!prefix.isNull())
        dict.insert(u"matchPrefix"_s, prefix);
    return dict;
}

// File order differs from key order on purpose: a reader that sorted or hashed the keys would
// take "1:1" or "5:5" where the first entry in the file is meant.
PlistDict productTable()
{
    // A value that is itself a dictionary is keyed by the launcher's version, so the same entry
    // can name one file for 1.0 and another for 2.0.
    PlistDict panes{{u"1.0"_s, u"panes-1.0.plist"_s}, {u"2.0"_s, u"panes-2.0.plist"_s}};
    // This entry mixes the kinds of value a lookup can meet: plain strings, the dictionary of
    // versions, and the number 5, which must not come back as text.
    PlistDict t10{{u"iotName"_s, u"Vessary T10"_s},        {u"matchPrefix"_s, u"00001"_s},
                  {u"ppdFileName"_s, u"VessaryT10.ppd"_s}, {u"panesTreeFileName"_s, panes},
                  {u"convertTableFileName"_s, 5},          {u"matchProduct"_s, u"T10"_s}};
    // The order of these rows is part of the tests. "0:9" stands first, so an empty prefix that
    // matched would take any name. "6:6" stands last, because its short "000" also begins the
    // names meant for the longer prefixes above it and would hide them if it came earlier.
    return PlistDict{
        {u"0:9"_s, entry(u""_s, u"EmptyPrefix"_s)},
        {u"9:1"_s, entry(u"0009"_s, u"Ninety"_s)},
        {u"3:1"_s, t10},
        {u"12:"_s, entry(u"00012"_s, u"NoSubType"_s)},
        {u":5"_s, entry(u"00005"_s, u"NoType"_s)},
        {u"7"_s, entry(u"00007"_s, u"NoColon"_s)},
        {u"4:2"_s, entry(QString(), u"NoPrefix"_s)},
        {u"1:1"_s, entry(u"00090"_s, u"LaterLongerPrefix"_s)},
        {u"5:5"_s, entry(u"00001"_s, u"LaterSamePrefix"_s)},
        {u"8:8"_s, PlistValue(u"not an entry"_s)},
        {u"6:6"_s, entry(u"000"_s, u"Broad"_s)},
    };
}

class ProductTableLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        useBundle(u"2.0"_s, productTable());
    }

    // A bundle whose Info.plist names the version (none when null) and whose table is given.
    void useBundle(const QString& version, const std::optional<PlistDict>& table)
    {
        // A new folder for each call keeps the cases of one test apart. SetUp takes Launcher1.app,
        // so a test's first own call writes to Launcher2.app.
        const QString bundle = m_dir.filePath(u"Launcher%1.app"_s.arg(++m_bundles));
        ASSERT_TRUE(QDir().mkpath(bundle + u"/Contents/Resources"_s));
        PlistDict info{{u"CFBundleName"_s, u"FernHarbour"_s}};
        if (!version.isNull())
            info.insert(u"CFBundleShortVersionString"_s, version);
        ASSERT_TRUE(Platform::PropertyList::writeFile(bundle + u"/Contents/Info.plist"_s, info));
        // The path is kept even when no table is written, so that a test can later put a broken
        // file in that place, or change or remove the one there.
        m_tablePath = bundle + u"/Contents/Resources/iotTypes.plist"_s;
        if (table) {
            ASSERT_TRUE(Platform::PropertyList::writeFile(m_tablePath, *table));
        }
        // The switch comes last, once the files of the new bundle are in place. From here on the
        // lookups read this bundle.
        Platform::Bundle::setMainBundlePath(bundle);
    }

    // Type and subtype together form the key of the table: 3 and 1 find "3:1". A subtype of 0 is
    // written out as well, so 12 and 0 do not find "12:".
    static DestinationInfo withDevice(int type, int subType)
    {
        DestinationInfo info;
        info.setIotType(type);
        info.setIotSubType(subType);
        return info;
    }

    QTemporaryDir m_dir;
    QString m_tablePath;
    int m_bundles = 0;
};

} // namespace

TEST_F(ProductTableLookups, TheDeviceTypeComesFromTheFirstEntryInFileOrderWhosePrefixBeginsTheName)
{
    // The name has to begin with the prefix, not the other way round: "0001" is itself the start
    // of "00012", yet it falls through to "000" and gives 6 and 6. The first match also ends the
    // search when its key yields no numbers: "00005Printer" stays at 0 and 0, although the later
    // "000" would have matched it too.
    struct Case {
        QString object;
        int type, subType;
    } const cases[] = {
        {u"00001PrinterA"_s, 3, 1},
        {u"00012Printer"_s, 12, 0}, // nothing after the colon
        {u"00005Printer"_s, 0, 0},  // nothing before it
        {u"00007Printer"_s, 0, 0},  // no colon
        {u"00090Printer"_s, 9, 1},  // the earlier, shorter prefix wins
        {u"00088Printer"_s, 6, 6},
        {u"0001"_s, 6, 6},
        {u"99999Printer"_s, 0, 0},
        // An empty prefix names no product.
        {u""_s, 0, 0},
        {u"Printer"_s, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object.toStdString());
        // No entry has the numbers 42 and 43, so a result of 0 shows that a name without a match
        // overwrites the old device type and does not leave it standing.
        DestinationInfo info = withDevice(42, 43);
        info.setNbpObject(c.object);
        info.setupIotType();
        EXPECT_EQ(info.iotType(), c.type);
        EXPECT_EQ(info.iotSubType(), c.subType);
        // The static form must agree with the record. Its flag picks the side of the colon: for
        // "00090Printer" false gives 9 and true gives 1.
        EXPECT_EQ(DestinationInfo::_stringToIotType(c.object, false), c.type);
        EXPECT_EQ(DestinationInfo::_stringToIotType(c.object, true), c.subType);
    }
}

TEST_F(ProductTableLookups, AnEntryValueIsAStringOrTheLaunchersVersionInADictionary)
{
    struct Case {
        const char* name;
        QString version; // of the launcher; null for none
        int type, subType;
        QString key;
        QString value;
    } const cases[] = {
        {"String", u"2.0"_s, 3, 1, u"ppdFileName"_s, u"VessaryT10.ppd"_s},
        {"VersionHit", u"2.0"_s, 3, 1, u"panesTreeFileName"_s, u"panes-2.0.plist"_s},
        {"OtherVersionHit", u"1.0"_s, 3, 1, u"panesTreeFileName"_s, u"panes-1.0.plist"_s},
        {"VersionMiss", u"3.0"_s, 3, 1, u"panesTreeFileName"_s, u""_s},
        {"NoVersion", QString(), 3, 1, u"panesTreeFileName"_s, u""_s},
        {"Number", u"2.0"_s, 3, 1, u"convertTableFileName"_s, u""_s},
        {"MissingKey", u"2.0"_s, 3, 1, u"noSuchKey"_s, u""_s},
        {"NoEntry", u"2.0"_s, 0, 0, u"iotName"_s, u""_s},
        {"EntryNotADictionary", u"2.0"_s, 8, 8, u"iotName"_s, u""_s},
        {"EntryWithoutSubType", u"2.0"_s, 12, 0, u"iotName"_s, u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version lives in the bundle's Info.plist, so each case needs a bundle of its own. A
        // version that the dictionary lacks, such as 3.0, does not fall back to another one.
        useBundle(c.version, productTable());
        // QString's == takes null and empty as equal, so this pins down that a miss yields no
        // text, not which of the two it returns.
        EXPECT_EQ(withDevice(c.type, c.subType)._iotInfomationForKey(c.key), c.value);
    }
}

TEST_F(ProductTableLookups, EachNamedLookupReadsItsOwnKey)
{
    // The bundle from SetUp has version 2.0, which is why the panes lookup below ends at
    // panes-2.0.plist.
    const DestinationInfo t10 = withDevice(3, 1);
    EXPECT_EQ(t10.iotName(), u"Vessary T10"_s);
    EXPECT_EQ(t10.ppdFileName(), u"VessaryT10.ppd"_s);
    EXPECT_EQ(t10.panesTreeFileName(), u"panes-2.0.plist"_s);
    EXPECT_EQ(t10.convertTableFileName(), u""_s);
    // The whole entry is handed out, including keys that have no named lookup checked here, such
    // as matchProduct.
    const std::optional<PlistDict> found = t10._infomationsForIot();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(u"matchProduct"_s).toString(), u"T10"_s);
    EXPECT_FALSE(withDevice(0, 0)._infomationsForIot());
    EXPECT_EQ(withDevice(0, 0).iotName(), u""_s);
}

TEST_F(ProductTableLookups, TheTableIsReadAfreshOnEveryCall)
{
    // The same record is asked before and after each change to the file. A table cached in the
    // record or the process would still answer "Vessary T10".
    const DestinationInfo t10 = withDevice(3, 1);
    EXPECT_EQ(t10.iotName(), u"Vessary T10"_s);
    PlistDict changed{{u"3:1"_s, entry(u"00003"_s, u"Vessary T40"_s)}};
    ASSERT_TRUE(Platform::PropertyList::writeFile(m_tablePath, changed));
    EXPECT_EQ(t10.iotName(), u"Vessary T40"_s);
    EXPECT_EQ(DestinationInfo::_stringToIotType(u"00003X"_s, false), 3);
    ASSERT_TRUE(QFile::remove(m_tablePath));
    EXPECT_EQ(t10.iotName(), u""_s);
}

TEST_F(ProductTableLookups, AMissingOrBrokenTableGivesNothing)
{
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "missing");
        useBundle(u"2.0"_s, std::nullopt);
        if (broken) {
            QFile file(m_tablePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The text breaks off after the key "3:1", so the file exists and even names the
            // wanted entry but cannot be parsed. It has to count the same as no file.
            file.write("<plist><dict><key>3:1</key>");
        }
        DestinationInfo info = withDevice(3, 1);
        info.setNbpObject(u"00001PrinterA"_s);
        EXPECT_FALSE(info._infomationsForIot());
        EXPECT_EQ(info.iotName(), u""_s);
        // The record starts with 3 and 1. Without a readable table the object name matches
        // nothing, and both numbers go back to 0.
        info.setupIotType();
        EXPECT_EQ(info.iotType(), 0);
        EXPECT_EQ(info.iotSubType(), 0);
    }
}

TEST(DestinationInfoIotNumberTest, IsThePartBetweenTheFirstTwoSlashes)
{
    struct Case {
        QString object;
        QString number; // null for none
    } const cases[] = {
        {u"PrinterA/12/tray"_s, u"12"_s}, {u"PrinterA/12/tray/3"_s, u"12"_s}, {u"/x/"_s, u"x"_s}, {u"A//B"_s, u""_s},
        {u"PrinterA/12"_s, QString()},    {u"PrinterA"_s, QString()},         {u""_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object.toStdString());
        DestinationInfo info;
        info.setNbpObject(c.object);
        EXPECT_EQ(info.iotNumber(), c.number);
        // The comparison above cannot tell null from empty. This one does: "A//B" has a number
        // that is empty, while "PrinterA/12" lacks the second slash and has none.
        EXPECT_EQ(info.iotNumber().isNull(), c.number.isNull());
    }
}
