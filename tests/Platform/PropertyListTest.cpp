#include "Platform/PropertyList.h"

#include "GermanLocale.h"
#include "PlistListSteps.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;
using Platform::PropertyList;
using Format = Platform::PropertyList::Format;

namespace {

QByteArray xmlDocument(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QDateTime utc(int year, int month, int day, int h, int m, int s)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s), Qt::UTC);
}

// Keys in the order a dictionary holds them, at every level.
QStringList keyOrder(const PlistValue& value)
{
    QStringList order;
    if (value.isDict()) {
        for (const auto& [key, item] : value.toDict())
            order << key << keyOrder(item);
    } else if (value.isArray()) {
        for (const PlistValue& item : value.toArray())
            order << keyOrder(item);
    }
    return order;
}

struct RoundTrip {
    const char* name;
    PlistValue value;
};

// Enough objects for two-byte references and container counts past the one-nibble form.
PlistValue longArray()
{
    PlistArray array;
    for (int i = 0; i < 300; ++i)
        array.emplace_back(PlistDict{{u"index"_s, PlistValue(i)}, {u"same"_s, PlistValue(u"shared"_s)}});
    return PlistValue(array);
}

PlistValue dictOfTwenty()
{
    PlistDict dict;
    for (int i = 0; i < 20; ++i)
        dict.insert(u"key"_s + QString::number(i), PlistValue(i % 3 == 0));
    return PlistValue(dict);
}

std::vector<RoundTrip> roundTrips()
{
    constexpr qint64 max64 = std::numeric_limits<qint64>::max();
    constexpr qint64 min64 = std::numeric_limits<qint64>::min();
    return {
        {"longArray", longArray()},
        {"dictOfTwenty", dictOfTwenty()},
        {"true", PlistValue(true)},
        {"false", PlistValue(false)},
        {"one", PlistValue(1)},
        {"zero", PlistValue(0)},
        {"minusOne", PlistValue(-1)},
        {"int64Max", PlistValue(max64)},
        {"int64Min", PlistValue(min64)},
        {"twoToThe40", PlistValue(qint64(1) << 40)},
        {"negative64", PlistValue(-(qint64(1) << 40) - 7)},
        {"real", PlistValue(1.5)},
        {"realTenth", PlistValue(0.1)},
        {"realNegativeTiny", PlistValue(-1e-300)},
        {"realWhole", PlistValue(2.0)},
        {"realInfinity", PlistValue(-std::numeric_limits<double>::infinity())},
        {"string", PlistValue(u"Grüße, 日本 & <tags> \"q\""_s)},
        {"emptyString", PlistValue(u""_s)},
        // An XML reader turns a raw carriage return into a line feed.
        {"lineEndsAndTabs", PlistValue(u"a\r\nb\rc\td\n"_s)},
        {"data", PlistValue(QByteArray("\x00\xff\x01<&>", 6))},
        {"emptyData", PlistValue(QByteArray())},
        {"date", PlistValue::fromDate(utc(2024, 2, 29, 23, 59, 58))},
        {"dateBefore2001", PlistValue::fromDate(utc(1999, 12, 31, 12, 0, 0))},
        {"emptyArray", PlistValue(PlistArray{})},
        {"emptyDict", PlistValue(PlistDict{})},
        {"mixedArray", PlistValue(PlistArray{PlistValue(1), PlistValue(true), PlistValue(1.0), PlistValue(u"1"_s),
                                             PlistValue(QByteArray("1"))})},
        {"orderedNested", PlistValue(PlistDict{
                              {u"zeta"_s, PlistValue(true)},
                              {u"alpha"_s, PlistValue(1)},
                              {u"mid"_s, PlistValue(PlistDict{
                                             {u"y"_s, PlistValue(2)},
                                             {u"b"_s, PlistValue(PlistArray{PlistValue(PlistDict{
                                                          {u"q"_s, PlistValue(0)}, {u"p"_s, PlistValue(1)}})})},
                                         })},
                              {u"key with spaces"_s, PlistValue(u"v"_s)},
                          })},
    };
}

class PropertyListRoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(PropertyListRoundTrip, KeepsKindsValuesAndOrder)
{
    for (const RoundTrip& c : roundTrips()) {
        const QByteArray bytes = PropertyList::write(c.value, GetParam());
        ASSERT_FALSE(bytes.isEmpty()) << c.name;
        const std::optional<PlistValue> back = PropertyList::read(bytes);
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(back->type(), c.value.type()) << c.name;
        EXPECT_EQ(*back, c.value) << c.name;
        EXPECT_EQ(keyOrder(*back), keyOrder(c.value)) << c.name;
    }
}

TEST_P(PropertyListRoundTrip, LeavesNilValuesOutOfContainers)
{
    const PlistValue value(PlistDict{{u"kept"_s, PlistValue(1)},
                                     {u"nil"_s, PlistValue()},
                                     {u"list"_s, PlistValue(PlistArray{PlistValue(), PlistValue(2)})}});
    const std::optional<PlistValue> back = PropertyList::read(PropertyList::write(value, GetParam()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toDict().keys(), (QStringList{u"kept"_s, u"list"_s}));
    EXPECT_EQ(back->toDict().value(u"list"_s), PlistValue(PlistArray{PlistValue(2)}));
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListRoundTrip, ::testing::Values(Format::Xml, Format::Binary),
                         [](const auto& instance) { return instance.param == Format::Xml ? "Xml" : "Binary"; });

// Containers of many items come back whole and in order, and reading them moves one step along
// libplist's child list per item: asking for every item by index would walk about N^2 / 2 steps.
TEST(PropertyListTest, BinaryContainersOfManyItemsAreReadInOneStepPerItem)
{
    constexpr int kItems = 20'000;
    PlistArray array;
    PlistDict dict;
    PlistArray dicts;
    for (int i = 0; i < kItems; ++i) {
        array.push_back(i % 2 ? PlistValue(i) : PlistValue(u"item "_s + QString::number(i)));
        // Keys in falling order, so that an order kept by sorting would show.
        dict.insert(u"key "_s + QString::number(kItems - i), PlistValue(i));
    }
    for (int i = 0; i < 100; ++i) {
        PlistDict inner;
        for (int k = 0; k < 200; ++k)
            inner.insert(QString::number(k * 7 % 200), PlistValue(i * 200 + k));
        dicts.push_back(PlistValue(std::move(inner)));
    }
    struct Case {
        const char* name;
        PlistValue value;
        quint64 items; // in every container, at every level
    };
    const Case cases[] = {
        {"array", PlistValue(array), kItems},
        {"dictionary", PlistValue(dict), kItems},
        {"arrayOfDictionaries", PlistValue(dicts), 100 + 100 * 200},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = PropertyList::write(c.value, Format::Binary);
        ASSERT_FALSE(bytes.isEmpty()) << c.name;
        const quint64 before = PlistListSteps::count();
        const std::optional<PlistValue> back = PropertyList::read(bytes);
        const quint64 steps = PlistListSteps::count() - before;
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_TRUE(*back == c.value) << c.name;
        EXPECT_TRUE(keyOrder(*back) == keyOrder(c.value)) << c.name;
        // One step per item and one more per container, where its iterator says it is done.
        EXPECT_LE(steps, 2 * c.items) << c.name;
    }
}

TEST(PropertyListTest, BinaryKeepsMillisecondsOfDates)
{
    // Most millisecond fractions have no exact binary form: they must come back whole, not cut short.
    for (const QDateTime& time : {QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9, 250), Qt::UTC),
                                  QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9, 187), Qt::UTC),
                                  QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9, 999), Qt::UTC),
                                  QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 1), Qt::UTC),
                                  QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), Qt::UTC)}) {
        const PlistValue date = PlistValue::fromDate(time);
        EXPECT_EQ(PropertyList::read(PropertyList::write(date, Format::Binary)), date) << time.toString().toStdString();
    }
    // Within the last second before 2001 the store cannot keep the date's side: refused, not moved.
    const PlistValue lastSecond = PlistValue::fromDate(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 500), Qt::UTC));
    EXPECT_TRUE(PropertyList::write(lastSecond, Format::Binary).isEmpty());
}

TEST(PropertyListTest, FormatIsDetectedByContent)
{
    const PlistValue value(PlistDict{{u"a"_s, PlistValue(1)}});
    const QByteArray binary = PropertyList::write(value, Format::Binary);
    const QByteArray xml = PropertyList::write(value, Format::Xml);
    EXPECT_TRUE(binary.startsWith("bplist00"));
    EXPECT_TRUE(xml.startsWith("<?xml"));
    EXPECT_EQ(PropertyList::read(binary), value);
    EXPECT_EQ(PropertyList::read(xml), value);
}

TEST(PropertyListTest, ReadsDocumentsAsWritten)
{
    struct Case {
        const char* name;
        QByteArray body;
        PlistValue expected;
    };
    const Case cases[] = {
        {"integerOneIsNotTrue", "<array><integer>1</integer><true/><real>1</real></array>",
         PlistValue(PlistArray{PlistValue(1), PlistValue(true), PlistValue(1.0)})},
        {"negativeInteger", "<integer>-42</integer>", PlistValue(-42)},
        {"int64Min", "<integer>-9223372036854775808</integer>", PlistValue(std::numeric_limits<qint64>::min())},
        {"unsignedAboveInt64Saturates", "<integer>18446744073709551615</integer>",
         PlistValue(std::numeric_limits<qint64>::max())},
        {"date", "<date>2003-04-05T06:07:08Z</date>", PlistValue::fromDate(utc(2003, 4, 5, 6, 7, 8))},
        {"data", "<data>AAEC</data>", PlistValue(QByteArray("\x00\x01\x02", 3))},
        {"entities", "<string>a &lt; b &amp; c</string>", PlistValue(u"a < b & c"_s)},
        {"utf8", "<string>\xe6\x97\xa5\xe6\x9c\xac</string>", PlistValue(u"日本"_s)},
        {"characterReference", "<string>&#13;&#x65E5;</string>", PlistValue(u"\r日"_s)},
        {"cdata", "<string><![CDATA[<a> & b]]><!-- c --></string>", PlistValue(u"<a> & b"_s)},
        {"dateYear9999", "<date>9999-12-31T23:59:59Z</date>", PlistValue::fromDate(utc(9999, 12, 31, 23, 59, 59))},
        {"dateBefore1901", "<date>1850-06-01T12:00:00Z</date>", PlistValue::fromDate(utc(1850, 6, 1, 12, 0, 0))},
        {"integerWithBlanks", "<integer> 12 </integer>", PlistValue(12)},
        {"hexInteger", "<integer>0x1F</integer>", PlistValue(31)},
        {"dataOverLines", "<data>\n\tAAEC\n\tAw==\n</data>", PlistValue(QByteArray("\x00\x01\x02\x03", 4))},
        {"realExponent", "<real>-2.5E-3</real>", PlistValue(-0.0025)},
        {"emptyElements", "<dict><key></key><string></string><key>a</key><array></array></dict>",
         PlistValue(PlistDict{{u""_s, PlistValue(u""_s)}, {u"a"_s, PlistValue(PlistArray{})}})},
        {"laterKeyReplacesInPlace", "<dict><key>a</key><true/><key>b</key><true/><key>a</key><false/></dict>",
         PlistValue(PlistDict{{u"a"_s, PlistValue(false)}, {u"b"_s, PlistValue(true)}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropertyList::read(xmlDocument(c.body)), c.expected) << c.name;

    const std::optional<PlistValue> dict = PropertyList::read(
        xmlDocument("<dict><key>second</key><true/><key>first</key><false/><key>third</key><string/></dict>"));
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->toDict().keys(), (QStringList{u"second"_s, u"first"_s, u"third"_s}));
}

TEST(PropertyListTest, RefusesWhatIsNoPropertyList)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("plain text"),
        QByteArray("bplist00 but not really"),
        QByteArray("bplist"),
        QByteArray("<?xml version=\"1.0\"?><html></html>"),
        QByteArray("\x00\x00\x00", 3),
        // Below the 64-bit range (once read with its sign flipped), and above what 64 bits hold.
        xmlDocument("<integer>-9223372036854775809</integer>"),
        xmlDocument("<integer>18446744073709551616</integer>"),
        xmlDocument("<integer>12abc</integer>"),
        xmlDocument("<integer></integer>"),
        xmlDocument("<real>1,5</real>"),
        xmlDocument("<real>1e999</real>"),
        xmlDocument("<date>2003-04-05T06:07:08</date>"),
        xmlDocument("<date>yesterday</date>"),
        xmlDocument("<data>AA=A</data>"),
        xmlDocument("<true>yes</true>"),
        xmlDocument("<string>a<b/></string>"),
        xmlDocument("<dict><key>a</key></dict>"),
        xmlDocument("<dict><true/></dict>"),
        xmlDocument("<dict><key>a</key><key>b</key><true/></dict>"),
        xmlDocument("<array><key>a</key></array>"),
        xmlDocument("<true/><false/>"),
        xmlDocument("<unknown/>"),
        xmlDocument("text<true/>"),
        xmlDocument(""),
        QByteArray("<dict><key>a</key><true/></dict>"),
        QByteArray("<plist><array><true/></plist>"),
        // Entities of the document's own are never expanded, nor is anything fetched.
        QByteArray("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                   "<plist><string>&b;&b;&b;</string></plist>"),
        QByteArray("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                   "<plist><string>&e;</string></plist>"),
        xmlDocument("<string>&undeclared;</string>"),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_FALSE(PropertyList::read(bytes).has_value()) << bytes.toStdString();
    EXPECT_TRUE(PropertyList::write(PlistValue()).isEmpty());
    // A date libplist cannot hold (seconds from 2001 beyond 32 bits) is not written as another date.
    EXPECT_TRUE(PropertyList::write(PlistValue::fromDate(utc(2100, 1, 1, 0, 0, 0)), Format::Binary).isEmpty());
    // Nor is a year XML dates cannot hold.
    EXPECT_TRUE(
        PropertyList::write(PlistValue::fromDate(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC))).isEmpty());
}

// XML holds the dates of years 1 to 9999 in full.
TEST(PropertyListTest, XmlKeepsDatesBeyond32BitSeconds)
{
    for (const QDateTime& date : {utc(2100, 1, 1, 0, 0, 0), utc(9999, 12, 31, 23, 59, 59), utc(1900, 1, 1, 0, 0, 0)}) {
        const PlistValue value = PlistValue::fromDate(date);
        EXPECT_EQ(PropertyList::read(PropertyList::write(value, Format::Xml)), value)
            << date.toString(Qt::ISODate).toStdString();
    }
}

// A string is written whole or not at all: libplist takes C strings, and XML holds no NUL or
// other C0 control character but tab and line ends.
TEST(PropertyListTest, RefusesToWriteTextTheFormatCannotHold)
{
    const struct {
        const char* name;
        PlistValue value;
        bool binaryHolds;
    } cases[] = {
        {"nulInString", PlistValue(QString(u"a\0b"_s)), false},
        {"nulInKey", PlistValue(PlistDict{{QString(u"a\0b"_s), PlistValue(1)}}), false},
        {"nulDeepInArray", PlistValue(PlistArray{PlistValue(PlistArray{PlistValue(u"x\0"_s)})}), false},
        {"controlCharacter", PlistValue(u"bell\x07"_s), true},
        {"controlInKey", PlistValue(PlistDict{{u"\x1b"_s, PlistValue(true)}}), true},
        {"unpairedSurrogate", PlistValue(QString(QChar(0xD800))), false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PropertyList::write(c.value, Format::Xml).isEmpty()) << c.name;
        const QByteArray binary = PropertyList::write(c.value, Format::Binary);
        if (c.binaryHolds)
            EXPECT_EQ(PropertyList::read(binary), c.value) << c.name;
        else
            EXPECT_TRUE(binary.isEmpty()) << c.name;
    }
}

TEST(PropertyListTest, RefusesNestingDeeperThanItCanConvert)
{
    const auto nested = [](int depth, const QByteArray& inner = {}) {
        return xmlDocument(QByteArray("<array>").repeated(depth) + inner + QByteArray("</array>").repeated(depth));
    };
    EXPECT_TRUE(PropertyList::read(nested(100)).has_value());
    EXPECT_TRUE(PropertyList::read(nested(100, "<array/><dict/><!-- <array> -->")).has_value());
    EXPECT_FALSE(PropertyList::read(nested(600)).has_value());
    // Deep enough to overflow the parser's stack if it were ever handed to it.
    EXPECT_FALSE(PropertyList::read(nested(1000000)).has_value());
    // Closing tags inside comments do not hide the nesting.
    EXPECT_FALSE(PropertyList::read(xmlDocument(QByteArray("<array><!-- </array> -->").repeated(600) +
                                                QByteArray("</array>").repeated(600)))
                     .has_value());

    // Nor do closing tags in processing instructions or the document type, or a "/>" in an attribute
    // value, in a
    // document deep enough to overflow the stack of a recursive reader or of freeing its tree.
    constexpr int kDeep = 200000;
    const QByteArray deepCases[] = {
        xmlDocument(QByteArray("<array><?x </array> ?>").repeated(kDeep) + QByteArray("</array>").repeated(kDeep)),
        xmlDocument(QByteArray("<array a=\"/>\">").repeated(kDeep) + QByteArray("</array>").repeated(kDeep)),
        QByteArray("<!DOCTYPE plist SYSTEM \"") + QByteArray("</array>").repeated(kDeep) + "\"><plist>" +
            QByteArray("<array>").repeated(kDeep) + QByteArray("</array>").repeated(kDeep) + "</plist>",
    };
    for (const QByteArray& bytes : deepCases)
        EXPECT_FALSE(PropertyList::read(bytes).has_value()) << bytes.left(80).toStdString();
    EXPECT_TRUE(PropertyList::read(xmlDocument("<array><?x </array> ?><array a=\"/>\"></array></array>")).has_value());
}

// A binary property list whose objects are given by the objects each refers to: a container
// (array) with references, or, with none, the integer 1. References and offsets take four bytes,
// so that long chains can be written.
QByteArray binaryDocument(const std::vector<std::vector<quint32>>& objects)
{
    const auto appendBigEndian = [](QByteArray& out, quint64 value, int size) {
        for (int i = size - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    QByteArray bytes("bplist00");
    std::vector<quint64> offsets;
    for (const std::vector<quint32>& refs : objects) {
        offsets.push_back(quint64(bytes.size()));
        if (refs.empty()) {
            bytes.append("\x10\x01", 2);
            continue;
        }
        if (refs.size() < 15) {
            bytes.append(char(0xA0 | refs.size()));
        } else {
            bytes.append("\xAF\x12", 2);
            appendBigEndian(bytes, refs.size(), 4);
        }
        for (quint32 ref : refs)
            appendBigEndian(bytes, ref, 4);
    }
    const quint64 tableOffset = quint64(bytes.size());
    for (quint64 offset : offsets)
        appendBigEndian(bytes, offset, 4);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(4)); // offset size
    bytes.append(char(4)); // reference size
    appendBigEndian(bytes, objects.size(), 8);
    appendBigEndian(bytes, 0, 8); // the top object
    appendBigEndian(bytes, tableOffset, 8);
    return bytes;
}

// Object i refers to object i + 1 `width` times; the last is the leaf.
QByteArray binaryChain(quint32 length, int width)
{
    std::vector<std::vector<quint32>> objects(length);
    for (quint32 i = 0; i + 1 < length; ++i)
        objects[i].assign(size_t(width), i + 1);
    return binaryDocument(objects);
}

// Shared objects are copied into every place that refers to them, so a few hundred bytes could
// stand for billions of nodes; a long chain overflows the parser's stack, and a loop never ends.
TEST(PropertyListTest, RefusesBinaryGraphsTheParserCannotBuild)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {"chainOf100", binaryChain(100, 1), true},
        {"chainOf200000", binaryChain(200000, 1), false},
        {"sharedTwiceTenLevels", binaryChain(11, 2), true},
        // 2^18 - 1 nodes: just within the node limit; one level more is twice over it.
        {"sharedTwiceSeventeenLevels", binaryChain(18, 2), true},
        {"sharedTwiceEighteenLevels", binaryChain(19, 2), false},
        {"sharedTwiceFortyLevels", binaryChain(40, 2), false},
        // About 130 bytes that expand to four million nodes.
        {"sharedTwiceTwentyTwoLevels", binaryChain(22, 2), false},
        {"sharedLeafInALongArray", binaryDocument({std::vector<quint32>(1000, 1), {}}), true},
        {"selfReference", binaryDocument({{0}}), false},
        {"loopThroughAnother", binaryDocument({{1}, {0}}), false},
        {"referenceOutOfRange", binaryDocument({{5}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PropertyList::read(c.bytes).has_value(), c.readable) << c.name;

    const std::optional<PlistValue> shared = PropertyList::read(binaryChain(11, 2));
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->toArray().size(), 2u);
    EXPECT_EQ(shared->toArray().at(1).toArray().at(0).toArray().size(), 2u);
}

// A binary document with the top object given as its bytes and the objects after it.
QByteArray binaryObjects(const std::vector<QByteArray>& objects)
{
    QByteArray bytes("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        table.append(char(bytes.size()));
        bytes.append(object);
    }
    const qsizetype tableOffset = bytes.size();
    bytes.append(table);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(1)); // offset size
    bytes.append(char(1)); // reference size
    bytes.append(QByteArray(7, '\0')).append(char(objects.size()));
    bytes.append(QByteArray(8, '\0'));
    bytes.append(QByteArray(7, '\0')).append(char(tableOffset));
    return bytes;
}

// A dictionary of one key (object 1) for the integer 1 (object 2).
QByteArray binaryDictWithKey(const QByteArray& keyObject)
{
    return binaryObjects({QByteArray("\xd1\x01\x02", 3), keyObject, QByteArray("\x10\x01", 2)});
}

// libplist aborts the process on a key it cannot hold as a C string, so such keys are refused
// before it sees them.
TEST(PropertyListTest, RefusesBinaryKeysACStringCannotHold)
{
    // {"a\0b": 1} with the key in UTF-16.
    const QByteArray reported = QByteArray::fromHex(
        "62706c6973743030d10102630061000000621001080b1200000000000001010000000000000003000000000000000000000000"
        "00000014");
    EXPECT_EQ(binaryDictWithKey(QByteArray("\x63\x00\x61\x00\x00\x00\x62", 7)), reported);
    const struct {
        const char* name;
        QByteArray key;
        std::optional<QString> readAs;
    } cases[] = {
        {"utf16WithNul", QByteArray("\x63\x00\x61\x00\x00\x00\x62", 7), std::nullopt},
        {"asciiWithNul", QByteArray("\x53\x61\x00\x62", 4), std::nullopt},
        {"unpairedHighSurrogate", QByteArray("\x62\xd8\x00\x00\x61", 5), std::nullopt},
        {"unpairedLowSurrogate", QByteArray("\x61\xdc\x00", 3), std::nullopt},
        {"integerKey", QByteArray("\x10\x05", 2), std::nullopt},
        {"keyPastTheObjects", QByteArray("\x5e", 1), std::nullopt},
        {"ascii", QByteArray("\x53\x61\x62\x63", 4), u"abc"_s},
        {"utf16", QByteArray("\x62\x65\xe5\x67\x2c", 5), u"日本"_s},
        {"utf16Pair", QByteArray("\x62\xd8\x3d\xde\x00", 5), u"\U0001F600"_s},
        {"empty", QByteArray("\x50", 1), u""_s},
    };
    for (const auto& c : cases) {
        const std::optional<PlistValue> read = PropertyList::read(binaryDictWithKey(c.key));
        if (!c.readAs)
            EXPECT_FALSE(read.has_value()) << c.name;
        else
            EXPECT_EQ(read, PlistValue(PlistDict{{*c.readAs, PlistValue(1)}})) << c.name;
    }
}

// libplist keeps binary dates as 32-bit seconds from 2001: a later or earlier one is refused
// rather than read as another date.
TEST(PropertyListTest, RefusesBinaryDatesBeyond32BitSeconds)
{
    const auto dateObject = [](double seconds) {
        QByteArray object("\x33");
        const quint64 bits = std::bit_cast<quint64>(seconds);
        for (int i = 7; i >= 0; --i)
            object.append(char((bits >> (8 * i)) & 0xFF));
        return binaryObjects({object});
    };
    EXPECT_EQ(PropertyList::read(dateObject(86400.0)), PlistValue::fromDate(utc(2001, 1, 2, 0, 0, 0)));
    EXPECT_FALSE(PropertyList::read(dateObject(252423993599.0)).has_value()); // 9999-12-31
    EXPECT_FALSE(PropertyList::read(dateObject(-3e9)).has_value());
    EXPECT_FALSE(PropertyList::read(dateObject(std::numeric_limits<double>::quiet_NaN())).has_value());
    EXPECT_FALSE(PropertyList::read(dateObject(-0.5)).has_value()) << "its side of 2001 is lost in libplist";
    EXPECT_EQ(PropertyList::read(dateObject(-1.25)),
              PlistValue::fromDate(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 750), Qt::UTC)));
}

// libplist reads <real> through the C library's locale; under a German locale an unguarded parse
// stops at the "." and reads 1.
TEST(PropertyListTest, ReadsRealsUnderAGermanLocale)
{
    std::optional<PlistValue> xml;
    QByteArray written;
    std::optional<PlistValue> binary;
    {
        const GermanLocale german;
        ASSERT_TRUE(german.isSet()) << "de_DE.UTF-8 is not installed";
        xml = PropertyList::read(xmlDocument("<array><real>1.5</real><real>-2.25e3</real></array>"));
        written = PropertyList::write(PlistValue(0.75));
        binary = PropertyList::read(PropertyList::write(PlistValue(1.5), Format::Binary));
    }

    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(*xml, PlistValue(PlistArray{PlistValue(1.5), PlistValue(-2250.0)}));
    EXPECT_TRUE(written.contains("<real>0.75</real>")) << written.toStdString();
    EXPECT_EQ(binary, PlistValue(1.5));
}

class PropertyListFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(PropertyListFileTest, WriteFileReplacesAtomically)
{
    ASSERT_TRUE(m_dir.isValid());
    const QString file = path(u"settings.plist"_s);
    ASSERT_TRUE(PropertyList::writeFile(file, PlistValue(PlistDict{{u"v"_s, PlistValue(1)}})));
    ASSERT_TRUE(PropertyList::writeFile(file, PlistValue(PlistDict{{u"v"_s, PlistValue(2)}}), Format::Binary));

    EXPECT_EQ(PropertyList::readFile(file), PlistValue(PlistDict{{u"v"_s, PlistValue(2)}}));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"settings.plist"_s});

    // A failed write leaves the file as it was.
    EXPECT_FALSE(PropertyList::writeFile(file, PlistValue()));
    EXPECT_EQ(PropertyList::readFile(file), PlistValue(PlistDict{{u"v"_s, PlistValue(2)}}));
}

TEST_F(PropertyListFileTest, WriteFileReportsFailure)
{
    ASSERT_TRUE(m_dir.isValid());
    EXPECT_FALSE(PropertyList::writeFile(path(u"missing/folder/x.plist"_s), PlistValue(1)));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"aFolder"_s));
    EXPECT_FALSE(PropertyList::writeFile(path(u"aFolder"_s), PlistValue(1)));
}

TEST_F(PropertyListFileTest, ReadFileRefusesMissingOversizedAndOddFiles)
{
    ASSERT_TRUE(m_dir.isValid());
    const QByteArray bytes = PropertyList::write(PlistValue(u"some text in a string"_s));
    const QString file = path(u"small.plist"_s);
    ASSERT_TRUE(writeBytes(file, bytes));

    EXPECT_EQ(PropertyList::readFile(file, bytes.size()), PlistValue(u"some text in a string"_s));
    EXPECT_FALSE(PropertyList::readFile(file, bytes.size() - 1).has_value());
    EXPECT_FALSE(PropertyList::readFile(path(u"absent.plist"_s)).has_value());
    EXPECT_FALSE(PropertyList::readFile(m_dir.path()).has_value());
    ASSERT_TRUE(writeBytes(path(u"broken.plist"_s), bytes.left(bytes.size() / 2)));
    EXPECT_FALSE(PropertyList::readFile(path(u"broken.plist"_s)).has_value());
}

} // namespace
