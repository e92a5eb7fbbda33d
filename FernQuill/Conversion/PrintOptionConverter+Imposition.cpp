// The imposition options: the panes' N-up and booklet choices and the server's layout, both ways.
#include "FernQuill/Conversion/PrintOptionConverter.h"

#include "FernQuill/Conversion/PaperSizeTable.h"
#include "FernQuill/Conversion/PrintOptionConverter+Private.h"
#include "Platform/Log.h"

#include <optional>

using namespace Qt::StringLiterals;
using namespace PrintOptionConverterPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

// ================= imposition =================

namespace {

// ---- imposition tables ----

struct NupRow {
    // The two layout strings hold the repeat count across, the repeat count down and the sheet
    // direction, joined by underscores. The converter splits them at the underscores and the way
    // back rebuilds them, so the three-part form must be kept.
    const char16_t* pages;
    const char16_t* portraitLayout;
    const char16_t* landscapeLayout;
    // Finished height and width from the paper's short side S and long side L.
    quint32 (*height)(quint32 s, quint32 l);
    quint32 (*width)(quint32 s, quint32 l);
};
// The two repeat counts multiply to the page count, as in 4_2 for 8up. For a sheet of 122400 by
// 158400, 2up gives a finished height of 122400 and a width of 79200, and 4up gives 79200 by
// 61200. Integer division drops any remainder. No layout string occurs twice, so a layout leads
// back to one page count.
const NupRow kNupRows[] = {
    {u"2up", u"2_1_Landscape", u"1_2_Portrait", [](quint32 s, quint32) { return s; },
     [](quint32, quint32 l) { return l / 2; }},
    {u"4up", u"2_2_Portrait", u"2_2_Landscape", [](quint32, quint32 l) { return l / 2; },
     [](quint32 s, quint32) { return s / 2; }},
    {u"8up", u"4_2_Landscape", u"2_4_Portrait", [](quint32 s, quint32) { return s / 2; },
     [](quint32, quint32 l) { return l / 4; }},
    {u"16up", u"4_4_Portrait", u"4_4_Landscape", [](quint32, quint32 l) { return l / 4; },
     [](quint32 s, quint32) { return s / 4; }},
    {u"32up", u"8_4_Landscape", u"4_8_Portrait", [](quint32 s, quint32) { return s / 4; },
     [](quint32, quint32 l) { return l / 8; }},
};

// Returns null for a page count outside the table; the caller then leaves the layout and the
// finished size unset.
const NupRow* nupRow(const QString& pages)
{
    for (const NupRow& row : kNupRows) {
        if (pages == QStringView(row.pages))
            return &row;
    }
    return nullptr;
}

// These names are also compared on the way back to recognise right binding, so the spelling has to
// match what stored options contain.
const QString kRightBindingFile = u"SaddleStiching2x1(RightBinding).json"_s;
const QString kLeftBindingFile = u"SaddleStiching2x1(LeftBinding).json"_s;

struct PaperSides {
    quint32 shortSide;
    quint32 longSide;
};

// The paper's short and long sides in 1/14400 inch: the custom size, or the table's row.
std::optional<PaperSides> paperSides(const PlistDict& options)
{
    const QString type = text(options, u"ChgPrintPaperSizeType"_s);
    quint32 height = 0;
    quint32 width = 0;
    if (type == u"Custom"_s) {
        // One missing dimension makes the paper unknown, since a zero side would otherwise produce
        // a zero finished size.
        if (!nonEmpty(options, u"ChgPrintPaperSizeLength"_s) || !nonEmpty(options, u"ChgPrintPaperSizeWidth"_s))
            return std::nullopt;
        // Expects lengths already converted from millimetres, which the canonical conversion does
        // before it reaches imposition.
        height = quint32(options.value(u"ChgPrintPaperSizeLength"_s).toInt64());
        width = quint32(options.value(u"ChgPrintPaperSizeWidth"_s).toInt64());
    } else if (const std::optional<PaperSizeTable::Row> row = PaperSizeTable::find(type)) {
        height = row->height;
        width = row->width;
    } else {
        Platform::Log::line(u"###### unknown paper size \"%1\""_s.arg(type));
        return std::nullopt;
    }
    // Sorting the sides makes the result independent of how the paper is fed or entered: 158400 by
    // 122400 and 122400 by 158400 give the same pair.
    return PaperSides{qMin(height, width), qMax(height, width)};
}

} // namespace

QString PrintOptionConverter::getImpositionFinishedSheetDirection(const QString& paperSizeType)
{
    return PaperSizeTable::isLandscapeFinishedSheet(paperSizeType) ? u"Landscape"_s : u"Portrait"_s;
}

// Numbers are handed out as decimal strings, like the other option values. An unknown name gives
// no dictionary at all, not one with zeros.
std::optional<PlistDict> PrintOptionConverter::getCepSizeFromPaperSizeType(const QString& paperSizeType)
{
    const std::optional<PaperSizeTable::Row> row = PaperSizeTable::find(paperSizeType);
    if (!row)
        return std::nullopt;
    return PlistDict{{u"width"_s, PlistValue(QString::number(row->width))},
                     {u"height"_s, PlistValue(QString::number(row->height))},
                     {u"typeNum"_s, PlistValue(QString::number(row->typeNum))}};
}

// Sets what the chosen mode does not let the user decide. It shares no key with the mode
// converters, so it overwrites nothing they computed; for Booklet it is the step that supplies the
// 1 by 1 repeat. Other modes are left alone.
void PrintOptionConverter::restoreDefaultSettigImposition(PlistDict& options, const QString& impositionMode)
{
    if (impositionMode == u"Nup"_s) {
        set(options, u"FascicleMode"_s, u"None"_s);
        set(options, u"NumberOfFascicle"_s, u"16"_s);
        set(options, u"RotationAngle"_s, u"Rotate0"_s);
    } else if (impositionMode == u"Booklet"_s) {
        set(options, u"ImpositionAutoDuplex"_s, u"True"_s);
        set(options, u"NupLayout"_s, u"Z"_s);
        set(options, u"LayoutRepeatX"_s, u"1"_s);
        set(options, u"LayoutRepeatY"_s, u"1"_s);
    }
}

// An absent type or NoChange leaves the sheet keys untouched. A named size travels by name alone
// with blank dimensions, and only Custom fills in height and width, taken from length and width in
// that order.
void PrintOptionConverter::convertImpositionSheetSize(PlistDict& options)
{
    if (!has(options, u"ChgPrintPaperSizeType"_s))
        return;
    const QString type = text(options, u"ChgPrintPaperSizeType"_s);
    if (type == u"NoChange"_s)
        return;
    const bool custom = type == u"Custom"_s;
    set(options, u"FixedForm"_s, type);
    set(options, u"SheetSizeName"_s, QString());
    set(options, u"SheetSizeHeight"_s, custom ? text(options, u"ChgPrintPaperSizeLength"_s) : QString());
    set(options, u"SheetSizeWidth"_s, custom ? text(options, u"ChgPrintPaperSizeWidth"_s) : QString());
}

namespace {

// Height comes first. Both arguments have the same type, so the compiler would not notice them
// swapped.
void setFinishedSize(PlistDict& options, quint32 height, quint32 width)
{
    setNumber(options, u"FinishedSizeHeight"_s, height);
    setNumber(options, u"FinishedSizeWidth"_s, width);
}

void setCustomFinish(PlistDict& options, const QString& direction)
{
    set(options, u"FinishSheetDirection"_s, direction);
    set(options, u"FinishFixedForm"_s, u"Custom"_s);
    set(options, u"FinishedSizeName"_s, QString());
}

void convertNupToCanonical(PlistDict& options)
{
    const QString orientation = text(options, u"DocumentOrientation"_s);
    // An explicit document orientation wins; anything else falls back on the direction the paper
    // table gives for the finished sheet.
    const QString direction =
        orientation == u"Portrait"_s || orientation == u"Landscape"_s
            ? orientation
            : PrintOptionConverter::getImpositionFinishedSheetDirection(text(options, u"ChgPrintPaperSizeType"_s));
    const std::optional<PaperSides> sides = paperSides(options);
    if (const NupRow* row = nupRow(text(options, u"ImpositionNup_NumOfPages"_s))) {
        // Portrait pages at 2up take "2_1_Landscape", two side by side on a landscape sheet, which
        // splits into repeat X 2, repeat Y 1 and direction Landscape.
        const QStringList layout =
            QString::fromUtf16(direction == u"Landscape"_s ? row->landscapeLayout : row->portraitLayout).split(u'_');
        set(options, u"LayoutRepeatX"_s, layout.at(0));
        set(options, u"LayoutRepeatY"_s, layout.at(1));
        set(options, u"SheetDirection"_s, layout.at(2));
        // With unknown paper the layout is still written, but no finished size is.
        if (sides)
            setFinishedSize(options, row->height(sides->shortSide, sides->longSide),
                            row->width(sides->shortSide, sides->longSide));
    }
    setCustomFinish(options, direction);
    set(options, u"LayoutBaseFile"_s, u"NUp-1side.json"_s);
    set(options, u"ImpositionAutoDuplex"_s, u"False"_s);
}

// Lays two pages side by side on a landscape sheet, so each finished page has the paper's short
// side as height and half its long side as width: 122400 by 79200 for a sheet of 122400 by 158400.
void convertBookletToCanonical(PlistDict& options)
{
    const bool right = text(options, u"ImpositionBooklet_LayoutBaseFile"_s) == u"Right"_s;
    set(options, u"LayoutBaseFile"_s, right ? kRightBindingFile : kLeftBindingFile);
    const QString creep = u"ImpositionBooklet_CreepTotalOffset"_s;
    // The pane's creep value travels as BackMargin, with the creep offsets themselves set to zero.
    // The way back reads BackMargin for that reason. An empty value leaves all four keys as they
    // were.
    if (nonEmpty(options, creep)) {
        set(options, u"CreepSetting"_s, u"False"_s);
        set(options, u"BackMargin"_s, PrintOptionConverter::convertMmToCep(text(options, creep)));
        set(options, u"CreepTotalOffset"_s, u"0"_s);
        set(options, u"CreepInitialOffsetX"_s, u"0"_s);
    }
    options.remove(creep);
    if (const std::optional<PaperSides> sides = paperSides(options))
        setFinishedSize(options, sides->shortSide, sides->longSide / 2);
    // Any other orientation keeps the rotation already in the dictionary.
    const QString orientation = text(options, u"DocumentOrientation"_s);
    if (orientation == u"Portrait"_s)
        set(options, u"RotationAngle"_s, u"Rotate0"_s);
    else if (orientation == u"Landscape"_s)
        set(options, u"RotationAngle"_s, u"Rotate90"_s);
    setCustomFinish(options, u"Portrait"_s);
    set(options, u"SheetDirection"_s, u"Landscape"_s);
}

struct ModeMapping {
    const char16_t* internal;
    const char16_t* mode;
    const char16_t* customMode;
};
// Nup and Booklet share the mode Job and differ only in the custom mode, so both columns are
// needed to tell them apart on the way back.
constexpr ModeMapping kModes[] = {
    {u"Off", u"Off", u"Advanced"},
    {u"Template", u"Template", u"Advanced"},
    {u"Nup", u"Job", u"Nup"},
    {u"Booklet", u"Job", u"Booklet"},
};

} // namespace

void PrintOptionConverter::convertToCanonicalImpositionKeyword(PlistDict& options)
{
    // Read before the joined key is removed below, because the choice of converter further down
    // still depends on it.
    const QString mode = text(options, kImpositionJoinedMode);
    saveScaleToFitValue(options);
    options.remove(u"ImpositionNup_Fitting"_s);
    options.remove(u"ImpositionBooklet_Fitting"_s);
    if (has(options, kImpositionJoinedMode)) {
        for (const ModeMapping& mapping : kModes) {
            if (mode == QStringView(mapping.internal)) {
                set(options, u"ImpositionMode"_s, QString::fromUtf16(mapping.mode));
                set(options, u"ImpositionCustomMode"_s, QString::fromUtf16(mapping.customMode));
            }
        }
        options.remove(kImpositionJoinedMode);
    }
    // A missing or unknown mode takes the else branch too, and so gets the plain layout of one
    // page per side with zero creep and margin.
    if (mode == u"Nup"_s || mode == u"Booklet"_s) {
        if (mode == u"Nup"_s)
            convertNupToCanonical(options);
        else
            convertBookletToCanonical(options);
        convertImpositionSheetSize(options);
        restoreDefaultSettigImposition(options, mode);
    } else {
        set(options, u"LayoutRepeatX"_s, u"1"_s);
        set(options, u"LayoutRepeatY"_s, u"1"_s);
        set(options, u"LayoutBaseFile"_s, u"Normal-1side.json"_s);
        set(options, u"SheetDirection"_s, u"Landscape"_s);
        set(options, u"CreepTotalOffset"_s, u"0"_s);
        set(options, u"BackMargin"_s, u"0"_s);
    }
    // Removed last, since the mode converters read these pane keys as their input.
    for (const QString& key : {u"ImpositionNup_NumOfPages"_s, u"ImpositionBooklet_LayoutBaseFile"_s,
                               u"ImpositionBooklet_CreepTotalOffset"_s})
        options.remove(key);
}

void PrintOptionConverter::convertToInternalImpositionKeyword(PlistDict& options)
{
    // Without this an empty dictionary would come back holding the pane defaults.
    if (options.isEmpty())
        return;
    QString mode = u"Off"_s;
    // Both keys are needed to name a mode. If either is missing, the joined mode is not written
    // and the pane values below take their defaults as for Off. A Job with any custom mode other
    // than Nup or Booklet also reads as Off.
    if (has(options, u"ImpositionMode"_s) && has(options, u"ImpositionCustomMode"_s)) {
        const QString server = text(options, u"ImpositionMode"_s);
        const QString custom = text(options, u"ImpositionCustomMode"_s);
        if (server == u"Template"_s)
            mode = server;
        else if (server == u"Job"_s && (custom == u"Nup"_s || custom == u"Booklet"_s))
            mode = custom;
        set(options, kImpositionJoinedMode, mode);
        options.remove(u"ImpositionMode"_s);
        options.remove(u"ImpositionCustomMode"_s);
    }
    // The three pane keys are written whatever the mode, so the panes find a value even for a mode
    // that is not in use.
    QString pages = u"2up"_s;
    QString binding = u"Left"_s;
    QString creep = u"0.00"_s;
    if (mode == u"Nup"_s) {
        // Rebuilds the table's layout string from its three parts: 4, 8 and Portrait give
        // "4_8_Portrait", which is 32up. A combination the table lacks stays at 2up.
        const QString layout = text(options, u"LayoutRepeatX"_s) + u'_' + text(options, u"LayoutRepeatY"_s) + u'_' +
                               text(options, u"SheetDirection"_s);
        for (const NupRow& row : kNupRows) {
            if (layout == QStringView(row.portraitLayout) || layout == QStringView(row.landscapeLayout))
                pages = QString::fromUtf16(row.pages);
        }
    } else if (mode == u"Booklet"_s) {
        if (text(options, u"LayoutBaseFile"_s) == kRightBindingFile)
            binding = u"Right"_s;
        creep = convertCepToMm(QString::number(options.value(u"BackMargin"_s).toInt64()));
    }
    set(options, u"ImpositionNup_NumOfPages"_s, pages);
    set(options, u"ImpositionBooklet_LayoutBaseFile"_s, binding);
    set(options, u"ImpositionBooklet_CreepTotalOffset"_s, creep);
    // Drops the server's layout keys, which must wait until the page count, binding and creep have
    // been derived from them. RotationAngle and ImpositionAutoDuplex are not listed and stay in
    // the dictionary.
    for (const char16_t* key :
         {u"LayoutRepeatX", u"LayoutRepeatY", u"LayoutBaseFile", u"CreepSetting", u"BackMargin", u"CreepTotalOffset",
          u"CreepInitialOffsetX", u"FinishSheetDirection", u"FinishFixedForm", u"FinishedSizeName",
          u"FinishedSizeHeight", u"FinishedSizeWidth", u"SheetDirection", u"FixedForm", u"SheetSizeName",
          u"SheetSizeHeight", u"SheetSizeWidth"})
        options.remove(QString::fromUtf16(key));
}
