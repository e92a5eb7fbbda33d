/*
 * Covers the paper size lookup and the two imposition conversions: from the pane settings to the
 * layout keys, and from the layout keys back to the panes. The forward direction combines the
 * mode, the pages per sheet, the document orientation and the paper size into repeats and finished
 * sizes. The reverse direction recovers the pane values from the repeats, the layout file and the
 * margin, with defaults where they give no match. Both edit the dictionary in place and remove the
 * keys they replace.
 */
#include "FernQuill/Conversion/PrintOptionConverter.h"

#include "LogCapture.h"
#include "OptionStrings.h"
#include "Platform/Log.h"
#include "PrintOptionConverterTest.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// ---------------- paper and imposition ----------------

TEST(PrintOptionConverterPaperTest, LooksUpPaperSizes)
{
    // Sizes are returned as strings, typeNum included, ready to be placed in an option dictionary.
    const auto hagaki = Converter::getCepSizeFromPaperSizeType(u"Hagaki"_s);
    // Fatal, because the optional is dereferenced on the next line.
    ASSERT_TRUE(hagaki);
    EXPECT_EQ(*hagaki, strings({{u"width", u"56693"}, {u"height", u"83906"}, {u"typeNum", u"19"}}));
    const auto odd = Converter::getCepSizeFromPaperSizeType(u"126x192"_s);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->value(u"height"_s), PlistValue(u"276332"_s));
    // Unknown names give an empty optional and not a default size. The lookup is case-sensitive:
    // "a3" is refused, while the booklet row below gets a finished size for "A3".
    EXPECT_FALSE(Converter::getCepSizeFromPaperSizeType(u"Letter"_s));
    EXPECT_FALSE(Converter::getCepSizeFromPaperSizeType(u"a3"_s));

    EXPECT_EQ(Converter::getImpositionFinishedSheetDirection(u"A4LEF"_s), u"Landscape"_s);
    EXPECT_EQ(Converter::getImpositionFinishedSheetDirection(u"Envkaku3LEF"_s), u"Landscape"_s);
    EXPECT_EQ(Converter::getImpositionFinishedSheetDirection(u"A4SEF"_s), u"Portrait"_s);
    // The name contains LEF and is still Portrait, so a search for that text within the name would
    // give the wrong direction.
    EXPECT_EQ(Converter::getImpositionFinishedSheetDirection(u"16KaiLEFC"_s), u"Portrait"_s);
}

TEST(PrintOptionConverterImpositionTest, ConvertsModesToTheServerLayout)
{
    // Keys outside expected and absent are not checked, so a row can concentrate on the values
    // that matter to it.
    struct Case {
        const char* name;
        PlistDict input;
        PlistDict expected; // keys that must hold these values
        QStringList absent;
    };
    // The first row divides an A4 sheet by 2 both ways: 119055 / 2 is rounded to 59528, and 168378
    // / 2 is 84189. On the custom size, 8up for portrait pages means 4 by 2 on a landscape sheet,
    // so 200000 / 4 and 100000 / 2 both give 50000. The booklet halves the long side of A3, and
    // its offset of 1.00 becomes a BackMargin of 567 while the creep values stay at 0. Off still
    // writes a neutral 1 by 1 layout, and NoChange keeps the repeats but writes no sizes.
    const Case cases[] = {
        {"Nup 4up portrait A4SEF",
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Nup"},
                  {u"ImpositionNup_NumOfPages", u"4up"},
                  {u"DocumentOrientation", u"Portrait"},
                  {u"ChgPrintPaperSizeType", u"A4SEF"},
                  {u"ImpositionNup_Fitting", u"True"}}),
         strings({{u"ImpositionMode", u"Job"},
                  {u"ImpositionCustomMode", u"Nup"},
                  {u"Fitting", u"True"},
                  {u"LayoutRepeatX", u"2"},
                  {u"LayoutRepeatY", u"2"},
                  {u"SheetDirection", u"Portrait"},
                  {u"FinishedSizeHeight", u"84189"},
                  {u"FinishedSizeWidth", u"59528"},
                  {u"FinishSheetDirection", u"Portrait"},
                  {u"FinishFixedForm", u"Custom"},
                  {u"FinishedSizeName", u""},
                  {u"LayoutBaseFile", u"NUp-1side.json"},
                  {u"ImpositionAutoDuplex", u"False"},
                  {u"FixedForm", u"A4SEF"},
                  {u"SheetSizeName", u""},
                  {u"SheetSizeHeight", u""},
                  {u"SheetSizeWidth", u""},
                  {u"FascicleMode", u"None"},
                  {u"NumberOfFascicle", u"16"},
                  {u"RotationAngle", u"Rotate0"}}),
         {u"ImpositionMode_ImpositionCustomMode"_s, u"ImpositionNup_NumOfPages"_s, u"ImpositionNup_Fitting"_s}},
        {"Nup 2up direction from the landscape list",
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Nup"},
                  {u"ImpositionNup_NumOfPages", u"2up"},
                  {u"DocumentOrientation", u"Auto"},
                  {u"ChgPrintPaperSizeType", u"A4LEF"}}),
         strings({{u"LayoutRepeatX", u"1"},
                  {u"LayoutRepeatY", u"2"},
                  {u"SheetDirection", u"Portrait"},
                  {u"FinishSheetDirection", u"Landscape"},
                  {u"Fitting", u"False"}}),
         {}},
        {"Nup on a custom size",
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Nup"},
                  {u"ImpositionNup_NumOfPages", u"8up"},
                  {u"DocumentOrientation", u"Portrait"},
                  {u"ChgPrintPaperSizeType", u"Custom"},
                  {u"ChgPrintPaperSizeLength", u"200000"},
                  {u"ChgPrintPaperSizeWidth", u"100000"}}),
         strings({{u"LayoutRepeatX", u"4"},
                  {u"LayoutRepeatY", u"2"},
                  {u"SheetDirection", u"Landscape"},
                  {u"FinishedSizeHeight", u"50000"},
                  {u"FinishedSizeWidth", u"50000"},
                  {u"FixedForm", u"Custom"},
                  {u"SheetSizeHeight", u"200000"},
                  {u"SheetSizeWidth", u"100000"}}),
         {}},
        {"Booklet right binding on A3",
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Booklet"},
                  {u"ImpositionBooklet_LayoutBaseFile", u"Right"},
                  {u"ImpositionBooklet_CreepTotalOffset", u"1.00"},
                  {u"DocumentOrientation", u"Landscape"},
                  {u"ChgPrintPaperSizeType", u"A3"},
                  {u"ImpositionBooklet_Fitting", u"False"}}),
         strings({{u"ImpositionMode", u"Job"},
                  {u"ImpositionCustomMode", u"Booklet"},
                  {u"LayoutBaseFile", u"SaddleStiching2x1(RightBinding).json"},
                  {u"BackMargin", u"567"},
                  {u"CreepSetting", u"False"},
                  {u"CreepTotalOffset", u"0"},
                  {u"CreepInitialOffsetX", u"0"},
                  {u"FinishedSizeHeight", u"168378"},
                  {u"FinishedSizeWidth", u"119055"},
                  {u"RotationAngle", u"Rotate90"},
                  {u"ImpositionAutoDuplex", u"True"},
                  {u"NupLayout", u"Z"},
                  {u"LayoutRepeatX", u"1"},
                  {u"LayoutRepeatY", u"1"},
                  {u"SheetDirection", u"Landscape"},
                  {u"FinishSheetDirection", u"Portrait"},
                  {u"Fitting", u"False"}}),
         {u"ImpositionBooklet_CreepTotalOffset"_s, u"ImpositionBooklet_LayoutBaseFile"_s}},
        {"Off",
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Off"}, {u"ChgPrintPaperSizeType", u"A3"}}),
         strings({{u"ImpositionMode", u"Off"},
                  {u"ImpositionCustomMode", u"Advanced"},
                  {u"LayoutBaseFile", u"Normal-1side.json"},
                  {u"LayoutRepeatX", u"1"},
                  {u"LayoutRepeatY", u"1"},
                  {u"SheetDirection", u"Landscape"},
                  {u"CreepTotalOffset", u"0"},
                  {u"BackMargin", u"0"}}),
         {u"FinishedSizeHeight"_s, u"FixedForm"_s}},
        {"sheet size kept for NoChange",
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Nup"},
                  {u"ImpositionNup_NumOfPages", u"2up"},
                  {u"DocumentOrientation", u"Portrait"},
                  {u"ChgPrintPaperSizeType", u"NoChange"}}),
         strings({{u"LayoutRepeatX", u"2"}}),
         {u"FixedForm"_s, u"FinishedSizeHeight"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion changes its argument and the table row is const, so it works on a copy.
        PlistDict options = c.input;
        Converter::convertToCanonicalImpositionKeyword(options);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(options.value(key), value) << key.toStdString();
        // Pane keys must be gone after the conversion, and sizes must not appear when there is
        // nothing to derive them from.
        for (const QString& key : c.absent)
            EXPECT_FALSE(options.contains(key)) << key.toStdString();
    }
}

// A paper name missing from the size table is not fatal: the conversion returns without writing a
// finished size, so no made-up size reaches the layout.
TEST(PrintOptionConverterImpositionTest, UnknownPaperLogsAndGivesNoFinishedSize)
{
    Platform::LogCapture log;
    PlistDict options = strings({{u"ImpositionMode_ImpositionCustomMode", u"Booklet"},
                                 {u"ChgPrintPaperSizeType", u"Letter"},
                                 {u"DocumentOrientation", u"Portrait"}});
    Converter::convertToCanonicalImpositionKeyword(options);
    EXPECT_FALSE(options.contains(u"FinishedSizeHeight"_s));
    // One line is expected, so the unknown paper is reported once, and the next check requires its
    // name in the log so that the cause can be found.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains(u"Letter"_s));
}

TEST(PrintOptionConverterImpositionTest, ConvertsTheLayoutBackToPanes)
{
    struct Case {
        const char* name;
        PlistDict input;
        PlistDict expected;
    };
    // 4 by 8 on a portrait sheet matches 32up. 3 by 3 matches no entry and falls back to 2up, the
    // same value the pane gets when the mode is not Nup. Panes of a mode that is not active still
    // receive defaults, such as Left and 0.00 for the booklet in the first row. A Job with a
    // custom mode other than Nup or Booklet, here Advanced, returns as Off, but the mode Template
    // is kept even with Advanced beside it.
    const Case cases[] = {
        {"Nup in the table",
         strings({{u"ImpositionMode", u"Job"},
                  {u"ImpositionCustomMode", u"Nup"},
                  {u"LayoutRepeatX", u"4"},
                  {u"LayoutRepeatY", u"8"},
                  {u"SheetDirection", u"Portrait"}}),
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Nup"},
                  {u"ImpositionNup_NumOfPages", u"32up"},
                  {u"ImpositionBooklet_LayoutBaseFile", u"Left"},
                  {u"ImpositionBooklet_CreepTotalOffset", u"0.00"}})},
        {"Nup outside the table",
         strings({{u"ImpositionMode", u"Job"},
                  {u"ImpositionCustomMode", u"Nup"},
                  {u"LayoutRepeatX", u"3"},
                  {u"LayoutRepeatY", u"3"},
                  {u"SheetDirection", u"Portrait"}}),
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Nup"}, {u"ImpositionNup_NumOfPages", u"2up"}})},
        {"Booklet",
         strings({{u"ImpositionMode", u"Job"},
                  {u"ImpositionCustomMode", u"Booklet"},
                  {u"LayoutBaseFile", u"SaddleStiching2x1(RightBinding).json"},
                  {u"BackMargin", u"567"}}),
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Booklet"},
                  {u"ImpositionBooklet_LayoutBaseFile", u"Right"},
                  {u"ImpositionBooklet_CreepTotalOffset", u"1.00"},
                  {u"ImpositionNup_NumOfPages", u"2up"}})},
        {"Job with another custom mode", strings({{u"ImpositionMode", u"Job"}, {u"ImpositionCustomMode", u"Advanced"}}),
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Off"}, {u"ImpositionNup_NumOfPages", u"2up"}})},
        {"Template", strings({{u"ImpositionMode", u"Template"}, {u"ImpositionCustomMode", u"Advanced"}}),
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Template"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlistDict options = c.input;
        Converter::convertToInternalImpositionKeyword(options);
        // Checked by key, so defaults that a row does not list may be present without failing it.
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(options.value(key), value) << key.toStdString();
        // These layout keys must be gone in each row, whichever mode was converted. Leaving them
        // would mix both forms in one dictionary and could disturb a later forward conversion.
        for (const char16_t* key : {u"ImpositionMode", u"ImpositionCustomMode", u"LayoutRepeatX", u"LayoutBaseFile",
                                    u"BackMargin", u"SheetDirection"})
            EXPECT_FALSE(options.contains(QString::fromUtf16(key)));
    }
    // The defaults are not added to an empty dictionary, so options that say nothing about
    // imposition do not gain settings from the conversion.
    PlistDict empty;
    Converter::convertToInternalImpositionKeyword(empty);
    EXPECT_TRUE(empty.isEmpty());
}
} // namespace
