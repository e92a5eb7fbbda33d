#include "Platform/TextDecoder.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::StringEncoding;
using Platform::TextDecoder;

namespace {

// One decoder serves many pieces; what is wrong with one piece never reaches the next.
TEST(TextDecoder, EachPieceStandsAlone)
{
    TextDecoder decoder(StringEncoding::ShiftJIS);
    EXPECT_EQ(decoder.decode("\x83\x41"), std::optional<QString>(u"\u30a2"_s));
    EXPECT_EQ(decoder.decode("\x83"), std::nullopt) << "a lead byte cut off at the end is an error";
    EXPECT_EQ(decoder.decode("A"), std::optional<QString>(u"A"_s)) << "and not kept for the next piece";
    EXPECT_EQ(decoder.decode(""), std::optional<QString>(u""_s));

    TextDecoder utf8(StringEncoding::UTF8);
    EXPECT_EQ(utf8.decode("\xff"), std::nullopt);
    EXPECT_EQ(utf8.decode("\xc3\xa9"), std::optional<QString>(u"\u00e9"_s));
}

} // namespace
