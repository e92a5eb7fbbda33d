/*
 * Looks up paper sizes by name and tells which names count as landscape finished sheets. Each
 * question is answered by a linear search of its own constant table with an exact, case-sensitive
 * comparison, so no state or order of calls is involved. The two tables are independent: a name
 * added to the rows does not enter the landscape list by itself. Sizes repeat under different
 * names (A4LEF and A4Booklet are both 168378 by 119056), so a size does not lead back to one name.
 */
#include "FernQuill/Conversion/PaperSizeTable.h"

namespace {

// Widths and heights are the integer part of the size in inches times 14400, plus 1.
constexpr PaperSizeTable::Row kRows[] = {
    {u"A3", 1, 168378, 238111},
    {u"A4LEF", 2, 168378, 119056},
    {u"A4SEF", 3, 119056, 168378},
    {u"A5", 4, 83906, 119056},
    {u"B4", 5, 145701, 206363},
    {u"B5LEF", 6, 145701, 103182},
    {u"B5SEF", 7, 103182, 145701},
    {u"B6", 8, 72567, 103182},
    {u"80x100LEF", 10, 144001, 115201},
    {u"80x100SEF", 11, 115201, 144001},
    {u"85x110LEF", 12, 158401, 122401},
    {u"85x110SEF", 13, 122401, 158401},
    {u"85x130", 14, 122401, 187201},
    {u"85x140", 15, 122401, 201601},
    {u"110x170", 16, 158401, 244801},
    {u"120x180", 17, 172801, 259201},
    {u"126x177", 18, 181418, 255119},
    {u"Hagaki", 19, 56693, 83906},
    {u"DoublePostcardSEF", 22, 83906, 113386},
    {u"A2LEF", 30, 336756, 238111},
    {u"B3LEF", 38, 291969, 206363},
    {u"A4Booklet", 49, 168378, 119056},
    {u"B5Booklet", 50, 145701, 103182},
    {u"A5Booklet", 51, 119056, 83906},
    {u"85x110Booklet", 52, 158401, 122401},
    {u"A5LEF", 53, 119056, 83906},
    {u"130x180", 57, 187201, 259201},
    {u"A6", 62, 59528, 83906},
    {u"126x192", 65, 181418, 276332},
    {u"260x180", 66, 374401, 259201},
    {u"130x190", 67, 187201, 273601},
    {u"Envchou3SEF", 68, 68032, 133229},
    {u"A6Booklet", 71, 83906, 59528},
    {u"B6Booklet", 72, 103182, 72567},
    {u"8Kai", 76, 151371, 219969},
    {u"16KaiLEF", 77, 151371, 109985},
    {u"Envkaku2SEF", 78, 136063, 188221},
    {u"16Kai", 79, 109985, 151371},
    {u"8KaiC", 82, 153071, 221103},
    {u"16KaiC", 83, 110552, 153071},
    {u"16KaiLEFC", 84, 153071, 110552},
    {u"Envkaku20", 88, 129827, 183686},
    {u"Envkaku6", 89, 91843, 129827},
    {u"260x190", 104, 374401, 273601},
    {u"Kikuban16LEF", 106, 132662, 90142},
    {u"Kikuban16SEF", 107, 90142, 132662},
    {u"Kikuban8LEF", 108, 180284, 132662},
    {u"Kikuban8SEF", 109, 132662, 180284},
    {u"Kikuban4SEF", 110, 180284, 265890},
    {u"Shirokuban16LEF", 111, 154205, 111686},
    {u"Shirokuban16SEF", 112, 111686, 154205},
    {u"Shirokuban8SEF", 113, 154205, 223371},
    {u"Envkaku1SEF", 114, 153071, 216567},
    {u"Envkaku3LEF", 115, 157040, 122457},
    {u"Envkaku3SEF", 116, 122457, 157040},
    {u"Envyou2SEF", 117, 64630, 91843},
    {u"Envyou3SEF", 118, 55560, 83906},
    {u"Envyou4SEF", 119, 59528, 133229},
    {u"Envyouchou3LEF", 120, 133229, 68032},
    {u"Envyouchou3SEF", 121, 68032, 133229},
    {u"Envkaku7SEF", 129, 80504, 116221},
    {u"Envkaku8SEF", 130, 67465, 111686},
    {u"Envyou6SEF", 131, 55560, 107717},
    {u"Envchou1SEF", 133, 80504, 188221},
    {u"Envchou2SEF", 134, 67465, 157040},
};

// Membership is set by name, not worked out from the rows: the names here all have a row wider
// than high, but 16KaiLEFC (153071 by 110552) and Envyouchou3LEF (133229 by 68032) are wider than
// high and not listed.
constexpr const char16_t* kLandscapeFinishedSheets[] = {
    u"A4LEF",     u"B5LEF",     u"80x100LEF",     u"85x110LEF",   u"A2LEF",           u"B3LEF",       u"A4Booklet",
    u"B5Booklet", u"A5Booklet", u"85x110Booklet", u"A5LEF",       u"260x180",         u"A6Booklet",   u"B6Booklet",
    u"16KaiLEF",  u"260x190",   u"Kikuban16LEF",  u"Kikuban8LEF", u"Shirokuban16LEF", u"Envkaku3LEF",
};

} // namespace

// The row comes back with its sizes as stored: 85x110SEF, 8.5 by 11 inches, has 8.5 * 14400 + 1 =
// 122401 and 11 * 14400 + 1 = 158401. The number in a row is not its position, as the ninth row,
// 80x100LEF, has 10.
std::optional<PaperSizeTable::Row> PaperSizeTable::find(const QString& name)
{
    for (const Row& row : kRows) {
        if (name == QStringView(row.name))
            return row;
    }
    return std::nullopt;
}

bool PaperSizeTable::isLandscapeFinishedSheet(const QString& name)
{
    for (const char16_t* landscape : kLandscapeFinishedSheets) {
        if (name == QStringView(landscape))
            return true;
    }
    // A name without a row ends here too, so false does not prove that the sheet is a known
    // portrait one.
    return false;
}
