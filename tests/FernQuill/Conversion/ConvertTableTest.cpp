/*
 * Checks how a property list dictionary is turned into a table that links main keywords to tags.
 * fromDictionary() sorts each entry into a kind, leaves out entries that break the rules and logs
 * their names. The table is then searched by main keyword or by tag. The tests build small
 * dictionaries in memory and look at the entries, their order and the log.
 */
#include "FernQuill/Conversion/ConvertTable.h"

#include "LogCapture.h"
#include "PrintTo.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

PlistValue entry(std::initializer_list<PlistDict::Entry> keys)
{
    return PlistValue(PlistDict(keys));
}

PlistValue tag(const QString& name)
{
    return PlistValue(name);
}

// Keeps the order of the table, so comparing the result checks the order as well as the content.
QStringList mainKeywords(const ConvertTable& table)
{
    QStringList keywords;
    for (const ConvertTable::Entry& e : table.entries())
        keywords.append(e.mainKeyword);
    return keywords;
}

TEST(ConvertTableTest, ReadsEachKindOfEntry)
{
    // One item with a fixed keyword and an integer, one with a pattern and its number given as
    // text.
    const PlistArray items = {
        PlistValue(PlistDict{{u"optionKeyword"_s, PlistValue(u"Manual"_s)}, {u"tagValue"_s, PlistValue(5)}}),
        PlistValue(PlistDict{{u"optionKeyword"_s, PlistValue(u"Tray%d"_s)}, {u"tagValue"_s, PlistValue(u"2"_s)}}),
    };
    // Some entries carry more than they need, to show which key decides. InputSlot has items and a
    // Boolean type. Collate has a magnification of 0, which would rule out a numeric entry but is
    // not looked at for a Boolean one.
    const ConvertTable table = ConvertTable::fromDictionary(PlistDict{
        {u"InputSlot"_s, entry({{u"tagKey"_s, tag(u"IN_TRAY"_s)},
                                {u"items"_s, PlistValue(items)},
                                {u"tagValueType"_s, PlistValue(u"Boolean"_s)}})},
        {u"Collate"_s, entry({{u"tagKey"_s, tag(u"OT_COLLT"_s)},
                              {u"tagValueType"_s, PlistValue(u"Boolean"_s)},
                              {u"magnification"_s, PlistValue(0)}})},
        {u"Gamma"_s, entry({{u"tagKey"_s, tag(u"CL_GAMMA"_s)},
                            {u"magnification"_s, PlistValue(0.5)},
                            {u"format"_s, PlistValue(u"0.0"_s)}})},
        {u"Density"_s, entry({{u"tagKey"_s, tag(u"CL_DENS"_s)}, {u"format"_s, PlistValue(u"0.00"_s)}})},
        {u"JobName"_s, entry({{u"tagKey"_s, tag(u"JJN"_s)}, {u"tagValueType"_s, PlistValue(u"Text"_s)}})},
    });
    // The entries keep the order of the dictionary and are not sorted; by name, Collate would come
    // first.
    ASSERT_EQ(mainKeywords(table), QStringList({u"InputSlot"_s, u"Collate"_s, u"Gamma"_s, u"Density"_s, u"JobName"_s}));

    const ConvertTable::Entry* slot = table.entryForMainKeyword(u"InputSlot"_s);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->kind, ConvertTable::Kind::Items) << "items come first";
    ASSERT_EQ(slot->items.size(), 2u);
    EXPECT_FALSE(slot->items[0].isPattern);
    EXPECT_EQ(slot->items[0].tagValue, PlistValue(5));
    // "Tray%d" is split at the placeholder, which leaves the prefix "Tray". The text "2" also
    // becomes the integer 2, while the stored value remains a text.
    EXPECT_TRUE(slot->items[1].isPattern);
    EXPECT_EQ(slot->items[1].patternPrefix, u"Tray"_s);
    EXPECT_EQ(slot->items[1].tagInteger, 2);
    EXPECT_EQ(slot->items[1].tagValue, PlistValue(u"2"_s)) << "the stored value is kept as it is";

    EXPECT_EQ(table.entryForMainKeyword(u"Collate"_s)->kind, ConvertTable::Kind::Boolean)
        << "an unused magnification does not matter";
    const ConvertTable::Entry* gamma = table.entryForTag(u"CL_GAMMA"_s);
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->mainKeyword, u"Gamma"_s);
    EXPECT_EQ(gamma->kind, ConvertTable::Kind::Number);
    EXPECT_EQ(gamma->magnification, 0.5);
    EXPECT_EQ(gamma->format, u"0.0"_s);
    // An absent magnification stays absent and is not replaced by 1, so users of the table can
    // tell the two apart.
    EXPECT_EQ(table.entryForMainKeyword(u"Density"_s)->magnification, std::nullopt);
    // With no items, no Boolean type, no magnification and no format, the entry is plain.
    EXPECT_EQ(table.entryForMainKeyword(u"JobName"_s)->kind, ConvertTable::Kind::Plain);
}

TEST(ConvertTableTest, LeavesOutAndLogsEntriesThatBreakTheSchema)
{
    // The first item is not a dictionary and the second has no keyword; only the third can be
    // used.
    const PlistArray mixedItems = {
        PlistValue(u"Tray1"_s),
        PlistValue(PlistDict{{u"tagValue"_s, PlistValue(1)}}),
        PlistValue(PlistDict{{u"optionKeyword"_s, PlistValue(u"Tray2"_s)}, {u"tagValue"_s, PlistValue(2)}}),
    };
    // Has to exist before the table is built, since the messages are logged during the building.
    Platform::LogCapture log;
    // Each entry breaks one rule. Those from ItemsNotAnArray on have a valid tag, so the tag
    // cannot be the reason they are left out. A number written as text, such as "10", does not
    // count as a magnification.
    const ConvertTable table = ConvertTable::fromDictionary(PlistDict{
        {u"NotADictionary"_s, PlistValue(u"CL_X"_s)},
        {u"NoTag"_s, entry({{u"format"_s, PlistValue(u"0"_s)}})},
        {u"EmptyTag"_s, entry({{u"tagKey"_s, tag(QString())}})},
        {u"NumericTag"_s, entry({{u"tagKey"_s, PlistValue(7)}})},
        {u"ItemsNotAnArray"_s, entry({{u"tagKey"_s, tag(u"CL_A"_s)}, {u"items"_s, PlistValue(u"x"_s)}})},
        {u"ZeroMagnification"_s, entry({{u"tagKey"_s, tag(u"CL_B"_s)}, {u"magnification"_s, PlistValue(0.0)}})},
        {u"InfiniteMagnification"_s,
         entry({{u"tagKey"_s, tag(u"CL_C"_s)}, {u"magnification"_s, PlistValue(HUGE_VAL)}})},
        {u"TextMagnification"_s, entry({{u"tagKey"_s, tag(u"CL_D"_s)}, {u"magnification"_s, PlistValue(u"10"_s)}})},
        {u"NumericFormat"_s, entry({{u"tagKey"_s, tag(u"CL_E"_s)}, {u"format"_s, PlistValue(2)}})},
        {u"MixedItems"_s, entry({{u"tagKey"_s, tag(u"IN_TRAY"_s)}, {u"items"_s, PlistValue(mixedItems)}})},
    });
    // A bad item costs only itself: the entry stays, with the one item that is left.
    EXPECT_EQ(mainKeywords(table), QStringList({u"MixedItems"_s}));
    ASSERT_EQ(table.entries().front().items.size(), 1u);
    EXPECT_EQ(table.entries().front().items.front().optionKeyword, u"Tray2"_s);
    // MixedItems is in this list too, because dropped items are logged under their entry's name
    // even though the entry is kept. The quotes make sure the whole name is matched.
    for (const QString& keyword :
         {u"NotADictionary"_s, u"NoTag"_s, u"EmptyTag"_s, u"NumericTag"_s, u"ItemsNotAnArray"_s, u"ZeroMagnification"_s,
          u"InfiniteMagnification"_s, u"TextMagnification"_s, u"NumericFormat"_s, u"MixedItems"_s})
        EXPECT_TRUE(log.contains(u'"' + keyword + u'"')) << keyword.toStdString();
}

// The first entry met names a shared tag; an empty tag names none.
TEST(ConvertTableTest, FindsEntriesByTag)
{
    // Two entries with the same tag in a known order, and one without a tag.
    const ConvertTable table = ConvertTable::fromDictionary(PlistDict{
        {u"First"_s, entry({{u"tagKey"_s, tag(u"CL_SAME"_s)}})},
        {u"Second"_s, entry({{u"tagKey"_s, tag(u"CL_SAME"_s)}})},
        {u"Untagged"_s, entry({})},
    });
    ASSERT_TRUE(table.entryForTag(u"CL_SAME"_s));
    EXPECT_EQ(table.entryForTag(u"CL_SAME"_s)->mainKeyword, u"First"_s);
    // The second entry is hidden only from the search by tag; it is still found by its keyword.
    EXPECT_EQ(table.entryForMainKeyword(u"Second"_s)->tagKey, u"CL_SAME"_s);
    EXPECT_FALSE(table.entryForTag(QString()));
    // Tags are compared with case respected.
    EXPECT_FALSE(table.entryForTag(u"cl_same"_s));
    // An entry without a tag does not enter the table at all.
    EXPECT_FALSE(table.entryForMainKeyword(u"Untagged"_s));
}

} // namespace
