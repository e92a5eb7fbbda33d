/*
 * Pins down how a destination record turns into text and back, which names it refuses and how it
 * stores its values. The text form has six TAB-separated fields: zone, type, object, two numbers
 * and display name. Behind the record stands a dictionary that setters write and getters convert
 * on reading. Parsing applies the name rule, so a refused name gives no record at all. The later
 * tests look at copies, comparison, display names and the masked password.
 */
#include "FernLoft/DestinationInfo.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One text and the six values it should parse to; name labels the case in the test's name and
// output.
struct TextFormCase {
    const char* name;
    QString text;
    QString zone, type, object;
    int iotType, iotSubType;
    QString displayName;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const TextFormCase& c, std::ostream* os)
{
    *os << c.name;
}

class DestinationTextForm : public testing::TestWithParam<TextFormCase> {};

TEST_P(DestinationTextForm, ParsesFieldsInOrderSkippingEmptyOnes)
{
    const TextFormCase& c = GetParam();
    const std::optional<DestinationInfo> info = DestinationInfo::destinationInfoWithString(c.text);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nbpZone(), c.zone);
    EXPECT_EQ(info->nbpType(), c.type);
    EXPECT_EQ(info->nbpObject(), c.object);
    EXPECT_EQ(info->iotType(), c.iotType);
    EXPECT_EQ(info->iotSubType(), c.iotSubType);
    EXPECT_EQ(info->httpDestinationName(), c.displayName);
}

// Leading blanks are skipped and empty fields take no place. In the second case http thus becomes
// the zone, prn the type and the first 0 the object; the next 0 is the first number, Name read as
// a number gives 0, and the display name stays empty. Numbers are read up to the first character
// that does not fit, so 7x is 7 and abc is 0, and values outside int stop at its limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationTextForm,
    testing::Values(
        TextFormCase{"AllSixFields", u"srv\thttp\tprn\t3\t1\tName"_s, u"srv"_s, u"http"_s, u"prn"_s, 3, 1, u"Name"_s},
        // An empty field does not count: every later field moves up one place.
        TextFormCase{"EmptyFirstFieldShiftsTheRest", u"\thttp\tprn\t0\t0\tName"_s, u"http"_s, u"prn"_s, u"0"_s, 0, 0,
                     u""_s},
        TextFormCase{"LeadingBlankDropped", u" srv\thttp"_s, u"srv"_s, u"http"_s, u""_s, 0, 0, u""_s},
        TextFormCase{"TrailingBlankKept", u"srv \thttp"_s, u"srv "_s, u"http"_s, u""_s, 0, 0, u""_s},
        TextFormCase{"SeventhFieldIgnored", u"a\tb\tc\t1\t2\tN\tseventh\teighth"_s, u"a"_s, u"b"_s, u"c"_s, 1, 2,
                     u"N"_s},
        TextFormCase{"EmptyTextGivesDefaults", u""_s, u""_s, u""_s, u""_s, 0, 0, u""_s},
        TextFormCase{"OnlySkipCharacters", u" \t\t\r\n "_s, u""_s, u""_s, u""_s, 0, 0, u""_s},
        TextFormCase{"NonNumericTypeIsZero", u"s\th\tp\tabc\t7x\tN"_s, u"s"_s, u"h"_s, u"p"_s, 0, 7, u"N"_s},
        TextFormCase{"SignedTypes", u"s\th\tp\t-12\t+5\tN"_s, u"s"_s, u"h"_s, u"p"_s, -12, 5, u"N"_s},
        TextFormCase{"HugeTypeSaturates", u"s\th\tp\t99999999999\t-99999999999\tN"_s, u"s"_s, u"h"_s, u"p"_s,
                     2147483647, -2147483647 - 1, u"N"_s},
        TextFormCase{"BlanksInsideAFieldKept", u"my host\thttp\tmy printer\t1\t2\tMy Name"_s, u"my host"_s, u"http"_s,
                     u"my printer"_s, 1, 2, u"My Name"_s},
        // One trailing line end is not part of the display name.
        TextFormCase{"TrailingLineFeedIgnored", u"srv\thttp\tprn\t3\t1\tName\n"_s, u"srv"_s, u"http"_s, u"prn"_s, 3, 1,
                     u"Name"_s},
        TextFormCase{"TrailingCrLfIgnored", u"srv\thttp\tprn\t3\t1\tName\r\n"_s, u"srv"_s, u"http"_s, u"prn"_s, 3, 1,
                     u"Name"_s},
        TextFormCase{"TrailingCarriageReturnIgnored", u"srv\thttp\tprn\t3\t1\tName\r"_s, u"srv"_s, u"http"_s, u"prn"_s,
                     3, 1, u"Name"_s},
        TextFormCase{"TrailingBlankOfTheDisplayNameKept", u"srv\thttp\tprn\t3\t1\tName "_s, u"srv"_s, u"http"_s,
                     u"prn"_s, 3, 1, u"Name "_s}),
    [](const testing::TestParamInfo<TextFormCase>& instance) { return std::string(instance.param.name); });

TEST(DestinationInfo, NameRule)
{
    // An empty name passes, and so does a blank at the end; a blank at the start does not, because
    // the text form would drop it on reading. The NUL case gives its length of 8, as the text
    // would otherwise end after Bad. A surrogate pair is a character, but half of one is refused.
    const struct {
        const char* name;
        QString text;
        bool valid;
    } cases[] = {
        {"plain", u"Printer 1"_s, true},
        {"empty", u""_s, true},
        {"trailing blank", u"Printer "_s, true},
        {"letters of other scripts", u"\u30d7\u30ea\u30f3\u30bf"_s, true},
        {"a pair of surrogates", u"P\U0001F5A8"_s, true},
        {"leading blank", u" Printer"_s, false},
        {"leading no-break space", u"\u00a0Printer"_s, false},
        {"TAB", u"Prin\tter"_s, false},
        {"line feed", u"Prin\nter"_s, false},
        {"carriage return", u"Printer\r"_s, false},
        {"SOH", u"Bad\u0001Name"_s, false},
        {"NUL", QString::fromUtf16(u"Bad\0Name", 8), false},
        {"DEL", u"Bad\u007fName"_s, false},
        {"C1 next line", u"Bad\u0085Name"_s, false},
        {"C1 last", u"Bad\u009fName"_s, false},
        {"line separator", u"Bad\u2028Name"_s, false},
        {"paragraph separator", u"Bad\u2029Name"_s, false},
        {"noncharacter", u"Bad\uffffName"_s, false},
        {"unpaired surrogate", u"Bad"_s + QChar(0xD800) + u"Name"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DestinationInfo::isValidName(c.text), c.valid) << c.name;
}

TEST(DestinationInfo, TextFormWithARefusedNameGivesNoRecord)
{
    // The bad character sits in the object, the display name or the zone. Name with two line feeds
    // fails because just one line end is taken off, so the other stays in the name.
    for (const QString& text : {u"srv\thttp\tBad\u0001Name\t0\t0\tName"_s, u"srv\thttp\tprn\t0\t0\tTwo\nLines"_s,
                                u"srv\thttp\tprn\t0\t0\tName\n\n"_s, u"srv\u2028\thttp\tprn\t0\t0\tName"_s,
                                u"srv\thttp\tprn\t0\t0\tName\u0085"_s})
        EXPECT_FALSE(DestinationInfo::destinationInfoWithString(text)) << text.toStdString();

    DestinationInfo record;
    record.setNbpZone(u"srv"_s);
    record.setNbpObject(u"prn"_s);
    // The object and the zone pass here, so the false further down comes from the host name alone.
    EXPECT_TRUE(record.hasValidNames());
    record.setHostName(u"host\u0001"_s);
    EXPECT_FALSE(record.hasValidNames()) << "the host name is a name too";
}

TEST(DestinationInfo, NullTextOrNonDictionaryGivesNoRecord)
{
    // A null string is not an empty one: the empty text in the cases above gives a record with
    // defaults. The last value is a string that names a key, not a dictionary.
    EXPECT_FALSE(DestinationInfo::destinationInfoWithString(QString()));
    EXPECT_FALSE(DestinationInfo::destinationInfoWithDictionary(Platform::PlistValue()));
    EXPECT_FALSE(DestinationInfo::destinationInfoWithDictionary(Platform::PlistValue(u"nbpZone"_s)));
}

TEST(DestinationInfo, TextFormRoundTrips)
{
    // In the third case the two zeros become zone and type. Object, numbers and display name then
    // have nothing left to read and are written as their defaults, so the result holds four zeros
    // instead of two.
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {u"srv\thttp\tprn\t3\t1\tName"_s, u"srv\thttp\tprn\t3\t1\tName"_s},
        {u"10.0.0.1:8080\thttp\tQ 1\t-4\t0\tName "_s, u"10.0.0.1:8080\thttp\tQ 1\t-4\t0\tName "_s},
        // The text form of a new record: its empty strings are skipped when read back, so the
        // zeros move up into the string fields.
        {u"\t\t\t0\t0\t"_s, u"0\t0\t\t0\t0\t"_s},
        // A display name of blanks only is skipped too.
        {u"srv\thttp\tprn\t3\t1\t "_s, u"srv\thttp\tprn\t3\t1\t"_s},
    };
    for (const auto& c : cases) {
        const std::optional<DestinationInfo> info = DestinationInfo::destinationInfoWithString(c.text);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->toString(), c.written);
    }
}

TEST(DestinationInfo, NewRecordHasDefaults)
{
    const DestinationInfo info;
    for (const QString& value : {info.nbpZone(), info.nbpType(), info.nbpObject(), info.httpDestinationName(),
                                 info.proxyHost(), info.userName(), info.password(), info.hostName()}) {
        EXPECT_TRUE(value.isEmpty());
        // Getters answer with an empty string rather than a null one, also for a key that was not
        // set.
        EXPECT_FALSE(value.isNull());
    }
    EXPECT_EQ(info.iotType(), 0);
    EXPECT_EQ(info.iotSubType(), 0);
    EXPECT_EQ(info.proxyPort(), 0);
    EXPECT_FALSE(info.isUseProxy());
    EXPECT_FALSE(info.isUseAuthentication());
    // Reading the defaults above has stored nothing.
    EXPECT_TRUE(info.toDictionary().isEmpty());
    EXPECT_EQ(info.toString(), u"\t\t\t0\t0\t"_s);
}

TEST(DestinationInfo, NullStringSetterKeepsValueAndNumbersStoreIntegers)
{
    DestinationInfo info;
    info.setNbpZone(u"srv"_s);
    // A null string is ignored, but an empty one is a value and overwrites.
    info.setNbpZone(QString());
    EXPECT_EQ(info.nbpZone(), u"srv"_s);
    info.setNbpZone(u""_s);
    EXPECT_EQ(info.nbpZone(), u""_s);

    info.setIsUseProxy(true);
    info.setProxyPort(8080);
    // Held by reference, so the check after setIsUseProxy(false) sees the new 0 without asking for
    // the dictionary again.
    const Platform::PlistDict& dictionary = info.toDictionary();
    // A flag is stored as the number 1, not as a boolean.
    EXPECT_TRUE(dictionary.value(u"isUseProxy"_s).isInteger());
    EXPECT_EQ(dictionary.value(u"isUseProxy"_s).toInt(), 1);
    EXPECT_EQ(dictionary.value(u"proxyPort"_s), Platform::PlistValue(8080));
    info.setIsUseProxy(false);
    EXPECT_EQ(dictionary.value(u"isUseProxy"_s), Platform::PlistValue(0));
}

TEST(DestinationInfo, GettersConvertStoredValuesOfOtherKinds)
{
    // A dictionary from elsewhere can hold other kinds of values than the setters store. Reading
    // turns 42 into text and an array into an empty string, takes the leading digits of 12abc,
    // accepts true and the text 1 as set flags, and cuts 3128.9 down to 3128 without rounding up.
    const std::optional<DestinationInfo> info = DestinationInfo::destinationInfoWithDictionary(Platform::PlistDict{
        {u"nbpZone"_s, Platform::PlistValue(42)},
        {u"nbpType"_s, Platform::PlistValue(Platform::PlistArray{Platform::PlistValue(u"x"_s)})},
        {u"iotType"_s, Platform::PlistValue(u"12abc"_s)},
        {u"isUseProxy"_s, Platform::PlistValue(true)},
        {u"isUseAuthentication"_s, Platform::PlistValue(u"1"_s)},
        {u"proxyPort"_s, Platform::PlistValue(3128.9)},
    });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nbpZone(), u"42"_s);
    EXPECT_EQ(info->nbpType(), u""_s);
    EXPECT_EQ(info->iotType(), 12);
    EXPECT_TRUE(info->isUseProxy());
    EXPECT_TRUE(info->isUseAuthentication());
    EXPECT_EQ(info->proxyPort(), 3128);
}

TEST(DestinationInfo, CopyIsIndependentAndToDictionaryIsLive)
{
    DestinationInfo original;
    original.setNbpObject(u"first"_s);
    DestinationInfo copy = original;
    copy.setNbpObject(u"second"_s);
    EXPECT_EQ(original.nbpObject(), u"first"_s);
    EXPECT_EQ(copy.nbpObject(), u"second"_s);

    // toDictionary gives the record's own storage here, so an insert shows in the getter, while
    // the copy made before it is untouched.
    original.toDictionary().insert(u"nbpZone"_s, Platform::PlistValue(u"live"_s));
    EXPECT_EQ(original.nbpZone(), u"live"_s);
    EXPECT_EQ(copy.nbpZone(), u""_s);

    Platform::PlistDict source{{u"nbpObject"_s, Platform::PlistValue(u"stored"_s)}};
    std::optional<DestinationInfo> fromDictionary = DestinationInfo::destinationInfoWithDictionary(source);
    ASSERT_TRUE(fromDictionary);
    // The record made from a dictionary has its own contents; changing it leaves the source as it
    // was.
    fromDictionary->setNbpObject(u"changed"_s);
    EXPECT_EQ(source.value(u"nbpObject"_s).toString(), u"stored"_s);
}

TEST(DestinationInfo, NbpTupleComparesObjectTypeAndZoneOnly)
{
    DestinationInfo a;
    a.setNbpObject(u"prn"_s);
    a.setNbpType(u"http"_s);
    a.setNbpZone(u"srv"_s);
    // The copy is changed in four fields outside the tuple, and none of them may count.
    DestinationInfo b = a;
    b.setHttpDestinationName(u"Other name"_s);
    b.setIotType(9);
    b.setIsUseProxy(true);
    b.setProxyHost(u"proxy"_s);
    EXPECT_TRUE(a.isEqualTonNbpTuple(&b));
    EXPECT_FALSE(a.isEqualTonNbpTuple(nullptr));

    // Setters held as member pointers let one loop change one field at a time, starting from a
    // fresh copy. PRN shows that upper and lower case differ, and http with a blank at the end
    // shows that nothing is trimmed.
    const struct {
        void (DestinationInfo::*set)(const QString&);
        QString value;
    } changes[] = {
        {&DestinationInfo::setNbpObject, u"PRN"_s},
        {&DestinationInfo::setNbpType, u"http "_s},
        {&DestinationInfo::setNbpZone, u"srv2"_s},
    };
    for (const auto& change : changes) {
        DestinationInfo c = a;
        (c.*change.set)(change.value);
        EXPECT_FALSE(a.isEqualTonNbpTuple(&c)) << change.value.toStdString();
    }
}

TEST(DestinationInfo, NamesForDisplayAreTheDisplayNameWhateverTheType)
{
    DestinationInfo info;
    info.setNbpType(u"LaserWriter"_s);
    info.setNbpObject(u"prn"_s);
    info.setHttpDestinationName(u"Office"_s);
    // This holds although the type is LaserWriter; the stored type is kept all the same, as the
    // text form below shows.
    EXPECT_TRUE(info.isHttpType());
    EXPECT_EQ(info.objectNameForDisplay(), u"Office"_s);
    EXPECT_EQ(info.popupName(), u"Office"_s);
    EXPECT_EQ(info.toString(), u"\tLaserWriter\tprn\t0\t0\tOffice"_s);
}

TEST(DestinationInfo, PasswordIsHeldButNeverShownInTheDescription)
{
    DestinationInfo info;
    info.setUserName(u"alice"_s);
    info.setPassword(u"s3cret-Word"_s);
    EXPECT_EQ(info.password(), u"s3cret-Word"_s);
    const QString description = info.description();
    EXPECT_TRUE(description.startsWith(u"DestinationInfo: "_s)) << description.toStdString();
    EXPECT_FALSE(description.contains(u"s3cret"_s)) << description.toStdString();
    EXPECT_TRUE(description.contains(u"********"_s)) << description.toStdString();
    EXPECT_TRUE(description.contains(u"alice"_s)) << description.toStdString();
    // Masking works on a copy: the record keeps its password.
    EXPECT_EQ(info.toDictionary().value(u"password"_s).toString(), u"s3cret-Word"_s);
    // The text form never carries the password.
    EXPECT_FALSE(info.toString().contains(u"s3cret"_s));
}

} // namespace
