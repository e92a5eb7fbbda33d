/*
 * Checks the value type behind property lists: its kinds, the conversions between them, its
 * printed description, and the copying, order and equality of its containers. Most tests are
 * tables of cases run through one loop, with the case's text as the failure label. Conversions do
 * not fail: what cannot be converted gives zero, false or something empty, and numbers too large
 * for an integer stop at its limit.
 */
#include "Platform/PlistValue.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;
using Type = Platform::PlistValue::Type;

namespace {

// Fixed to UTC so that the expected dates and texts do not depend on the time zone of the machine.
QDateTime utc(int year, int month, int day, int h, int m, int s)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s), Qt::UTC);
}

TEST(PlistValueTest, KindsStayApart)
{
    struct Case {
        PlistValue value;
        Type type;
    };
    // The static type of the argument picks the kind: true, 1 and 1.0 give three different ones,
    // while the integer types of several widths all end up as Integer.
    const Case cases[] = {
        {PlistValue(), Type::Null},
        {PlistValue(true), Type::Boolean},
        {PlistValue(1), Type::Integer},
        {PlistValue(qint64(1) << 40), Type::Integer},
        {PlistValue(qsizetype(3)), Type::Integer},
        {PlistValue(3u), Type::Integer},
        {PlistValue(1.0), Type::Real},
        {PlistValue(u"1"_s), Type::String},
        {PlistValue(QByteArray("\x01", 1)), Type::Data},
        {PlistValue::fromDate(utc(2020, 1, 2, 3, 4, 5)), Type::Date},
        {PlistValue(PlistArray{}), Type::Array},
        {PlistValue(PlistDict{}), Type::Dict},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.type(), c.type) << c.value.description().toStdString();

    // The same number in three kinds is three different values.
    EXPECT_NE(PlistValue(true), PlistValue(1));
    EXPECT_NE(PlistValue(1), PlistValue(1.0));
    EXPECT_NE(PlistValue(1), PlistValue(u"1"_s));
    EXPECT_EQ(PlistValue(1), PlistValue(qint64(1)));
}

TEST(PlistValueTest, StringToBoolFollowsThePlatformRule)
{
    struct Case {
        QString text;
        bool expected;
    };
    // Leading blanks are skipped. A first letter of y or t in either case means true, and so does
    // a nonzero digit after an optional sign and zeros: "+01" passes the sign and the zero and
    // meets the 1. "0x1" stops at the x with only a zero read, so it is false.
    const Case cases[] = {
        {u"YES"_s, true},  {u"yes"_s, true},    {u"true"_s, true}, {u"T"_s, true},    {u"  y"_s, true},
        {u"\t7"_s, true},  {u"1"_s, true},      {u"+01"_s, true},  {u"-5"_s, true},   {u"0009"_s, true},
        {u"NO"_s, false},  {u"false"_s, false}, {u""_s, false},    {u"   "_s, false}, {u"0"_s, false},
        {u"000"_s, false}, {u"-0"_s, false},    {u"0x1"_s, false}, {u"abc"_s, false}, {u"+"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlistValue(c.text).toBool(), c.expected) << c.text.toStdString();
}

TEST(PlistValueTest, StringToNumberReadsTheLeadingNumber)
{
    constexpr qint64 max64 = std::numeric_limits<qint64>::max();
    constexpr qint64 min64 = std::numeric_limits<qint64>::min();
    constexpr int maxInt = std::numeric_limits<int>::max();
    struct Case {
        QString text;
        qint64 int64;
        int int32;
        double real;
    };
    // The integer and real readings stop at different places. In " -2.5e2x" the integer ends at
    // the point and gives -2, while the real takes the exponent too and gives -250. "1e" has no
    // exponent digits, so just the 1 counts. Each width has its own limit: 99999999999 fits 64
    // bits but gives the largest int.
    const Case cases[] = {
        {u"12abc"_s, 12, 12, 12.0},
        {u""_s, 0, 0, 0.0},
        {u"abc"_s, 0, 0, 0.0},
        {u"  -42"_s, -42, -42, -42.0},
        {u"+7"_s, 7, 7, 7.0},
        {u"1.5abc"_s, 1, 1, 1.5},
        {u" -2.5e2x"_s, -2, -2, -250.0},
        {u".5"_s, 0, 0, 0.5},
        {u"1e"_s, 1, 1, 1.0},
        {u"1,5"_s, 1, 1, 1.0}, // never the user's decimal comma
        {u"99999999999"_s, 99999999999, maxInt, 99999999999.0},
        {u"99999999999999999999"_s, max64, maxInt, 1e20},
        {u"-9223372036854775808"_s, min64, std::numeric_limits<int>::min(), -9223372036854775808.0},
        {u"1e400"_s, 1, 1, std::numeric_limits<double>::infinity()},
        {u"1e-400"_s, 1, 1, 0.0},
    };
    for (const Case& c : cases) {
        const PlistValue v(c.text);
        EXPECT_EQ(v.toInt64(), c.int64) << c.text.toStdString();
        EXPECT_EQ(v.toInt(), c.int32) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(v.toDouble(), c.real) << c.text.toStdString();
    }
}

TEST(PlistValueTest, NumbersConvertAmongThemselves)
{
    struct Case {
        PlistValue value;
        bool boolean;
        int int32;
        qint64 int64;
        double real;
        QString text;
    };
    constexpr qint64 max64 = std::numeric_limits<qint64>::max();
    // Reals are cut towards zero, so -2.9 gives -2, and stop at the integer's limits, as 1e300
    // does. Truth is taken from the real itself: 0.5 is true although its integer is 0.
    const Case cases[] = {
        {PlistValue(true), true, 1, 1, 1.0, u"1"_s},
        {PlistValue(false), false, 0, 0, 0.0, u"0"_s},
        {PlistValue(-3), true, -3, -3, -3.0, u"-3"_s},
        {PlistValue(qint64(1) << 40), true, std::numeric_limits<int>::max(), qint64(1) << 40, 1099511627776.0,
         u"1099511627776"_s},
        {PlistValue(2.9), true, 2, 2, 2.9, u"2.9"_s},
        {PlistValue(-2.9), true, -2, -2, -2.9, u"-2.9"_s},
        {PlistValue(0.5), true, 0, 0, 0.5, u"0.5"_s},
        {PlistValue(0.1), true, 0, 0, 0.1, u"0.1"_s},
        {PlistValue(1e300), true, std::numeric_limits<int>::max(), max64, 1e300, u"1e+300"_s},
        {PlistValue(0.0), false, 0, 0, 0.0, u"0"_s},
    };
    for (const Case& c : cases) {
        const std::string label = c.value.description().toStdString();
        EXPECT_EQ(c.value.toBool(), c.boolean) << label;
        EXPECT_EQ(c.value.toInt(), c.int32) << label;
        EXPECT_EQ(c.value.toInt64(), c.int64) << label;
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.real) << label;
        EXPECT_EQ(c.value.toString(), c.text) << label;
    }
}

TEST(PlistValueTest, OtherKindsGiveEmptyConversions)
{
    // The bytes spell a number, but data is not text, so it still converts to 0.
    const PlistValue data(QByteArray("12"));
    const PlistValue date = PlistValue::fromDate(utc(2021, 6, 30, 12, 0, 1));
    const PlistValue array(PlistArray{PlistValue(1)});
    for (const PlistValue& v : {PlistValue(), data, date, array}) {
        EXPECT_FALSE(v.toBool());
        EXPECT_EQ(v.toInt64(), 0);
        EXPECT_EQ(v.toDouble(), 0.0);
        EXPECT_TRUE(v.toDict().isEmpty());
        // The loop variable is const, so the pointer is asked of a temporary copy. It is null for
        // a value that is not a dictionary.
        EXPECT_EQ(PlistValue(v).dictPtr(), nullptr);
    }
    EXPECT_EQ(data.toString(), QString());
    EXPECT_EQ(array.toString(), QString());
    // A date is the exception here: it has a text form, with milliseconds, yet its number is 0.
    EXPECT_EQ(date.toString(), u"2021-06-30T12:00:01.000Z"_s);
    EXPECT_EQ(date.toDate(), utc(2021, 6, 30, 12, 0, 1));
    EXPECT_FALSE(data.toDate().isValid());
    EXPECT_TRUE(PlistValue(u"x"_s).toArray().empty());
    EXPECT_TRUE(PlistValue(u"x"_s).toData().isEmpty());
}

TEST(PlistValueTest, DescriptionInThePlatformStyle)
{
    struct Case {
        PlistValue value;
        QString expected;
    };
    const PlistDict inner{{u"k"_s, PlistValue(u"v"_s)}};
    // Data prints in groups of four bytes. Inside a container a string is quoted when it is empty
    // or holds blanks or quotes, and each quote or backslash in it gets a backslash in front;
    // "plain.name" needs no quotes. Dictionary entries print in the order they were inserted.
    const Case cases[] = {
        {PlistValue(), u"(null)"_s},
        {PlistValue(u"two words"_s), u"two words"_s}, // a string on its own is never quoted
        {PlistValue(true), u"1"_s},
        {PlistValue(1.25), u"1.25"_s},
        {PlistValue(QByteArray::fromHex("0102030405")), u"<01020304 05>"_s},
        {PlistValue(QByteArray()), u"<>"_s},
        {PlistValue::fromDate(utc(2001, 1, 1, 0, 0, 0)), u"2001-01-01 00:00:00 +0000"_s},
        {PlistValue(PlistArray{}), u"()"_s},
        {PlistValue(PlistDict{}), u"{}"_s},
        {PlistValue(
             PlistArray{PlistValue(1), PlistValue(u"two words"_s), PlistValue(u"plain.name"_s), PlistValue(u""_s)}),
         u"( 1, \"two words\", plain.name, \"\" )"_s},
        {PlistValue(PlistDict{{u"b"_s, PlistValue(1)},
                              {u"a key"_s, PlistValue(u"say \"hi\"\\"_s)},
                              {u"nested"_s, PlistValue(inner)},
                              {u"list"_s, PlistValue(PlistArray{PlistValue(false)})}}),
         u"{ b = 1; \"a key\" = \"say \\\"hi\\\"\\\\\"; nested = { k = v; }; list = ( 0 ); }"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.description(), c.expected);
}

TEST(PlistValueTest, CopiesAreDeep)
{
    PlistValue original(PlistDict{{u"list"_s, PlistValue(PlistArray{PlistValue(1)})}});
    PlistValue copy = original;
    // Changes the copy two levels down, through pointers into it. Had the inner list been shared,
    // the original's list would now hold two items as well.
    copy.dictPtr()->find(u"list"_s)->arrayPtr()->push_back(PlistValue(2));
    copy.dictPtr()->insert(u"new"_s, PlistValue(true));

    EXPECT_EQ(original.toDict().value(u"list"_s).toArray().size(), 1u);
    EXPECT_FALSE(original.toDict().contains(u"new"_s));
    EXPECT_NE(original, copy);

    PlistValue assigned;
    assigned = original;
    assigned = assigned; // self-assignment keeps the value
    EXPECT_EQ(assigned, original);

    // The copy is not used after this line, since its value has been moved away. The two entries
    // are the list and the key added above.
    PlistValue moved = std::move(copy);
    EXPECT_EQ(moved.toDict().size(), 2);
}

TEST(PlistValueTest, DictKeepsInsertionOrderAndIndex)
{
    // The keys are out of alphabetical order, so a dictionary that sorted them would be noticed.
    PlistDict dict{{u"z"_s, PlistValue(1)}, {u"a"_s, PlistValue(2)}, {u"m"_s, PlistValue(3)}};
    EXPECT_EQ(dict.keys(), (QStringList{u"z"_s, u"a"_s, u"m"_s}));

    dict.insert(u"a"_s, PlistValue(u"replaced"_s)); // keeps its place
    dict.insert(u"b"_s, PlistValue(4));
    EXPECT_EQ(dict.keys(), (QStringList{u"z"_s, u"a"_s, u"m"_s, u"b"_s}));
    EXPECT_EQ(dict.value(u"a"_s), PlistValue(u"replaced"_s));

    // Removing the first key moves m from place 2 to 1 and b from 3 to 2, so a lookup by the old
    // places would give the wrong value or none.
    dict.remove(u"z"_s); // the keys after it must still be found at their new places
    dict.remove(u"absent"_s);
    EXPECT_EQ(dict.keys(), (QStringList{u"a"_s, u"m"_s, u"b"_s}));
    EXPECT_EQ(dict.value(u"m"_s), PlistValue(3));
    EXPECT_EQ(dict.value(u"b"_s), PlistValue(4));
    EXPECT_EQ(dict.find(u"z"_s), nullptr);
    EXPECT_TRUE(dict.value(u"z"_s).isNull());

    // The pointer leads to the stored value itself, so assigning through it changes the
    // dictionary.
    dict.find(u"m"_s)->operator=(PlistValue(30));
    EXPECT_EQ(dict.value(u"m"_s), PlistValue(30));

    dict.clear();
    EXPECT_TRUE(dict.isEmpty());
    // A key must be gone from the lookup too, not only from the list of items.
    EXPECT_FALSE(dict.contains(u"a"_s));
}

TEST(PlistValueTest, DictEqualityIgnoresOrder)
{
    const PlistDict ab{{u"a"_s, PlistValue(1)}, {u"b"_s, PlistValue(true)}};
    const PlistDict ba{{u"b"_s, PlistValue(true)}, {u"a"_s, PlistValue(1)}};
    // Same keys, but b holds the integer 1 instead of true, which is a different value.
    const PlistDict otherKind{{u"a"_s, PlistValue(1)}, {u"b"_s, PlistValue(1)}};
    const PlistDict fewer{{u"a"_s, PlistValue(1)}};
    const PlistDict otherKey{{u"a"_s, PlistValue(1)}, {u"c"_s, PlistValue(true)}};
    EXPECT_EQ(ab, ba);
    EXPECT_NE(ab, otherKind);
    EXPECT_NE(ab, fewer);
    // Compared both ways round, because a check that only walks the left side's keys would call
    // the smaller dictionary equal.
    EXPECT_NE(fewer, ab);
    EXPECT_NE(ab, otherKey);
}

} // namespace
