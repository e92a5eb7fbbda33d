/*
 * Converts print options in two independent ways. toInputMgrFormat and toPpdKeywordFormat build a
 * new dictionary, translating between main keywords and tags through a ConvertTable, and then
 * adjust the values that do not map one to one. convertToCanonicalPpdKeyword and
 * convertToInternalPpdKeyword rewrite the caller's dictionary in place, between an internal form
 * with joined keys, millimetres and percentages and a canonical form with split keys and integer
 * units. The in-place steps read keys that other steps write, convert or remove, so their order
 * matters. The dictionary carries all state between steps.
 */
#include "FernQuill/PrintOptionConverter.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/DecimalCommaLanguage.h"
#include "Common/StringExtensions.h"
#include "FernQuill/DecimalText.h"
#include "FernQuill/EncDec.h"
#include "FernQuill/PaperSizeTable.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/SystemInfo.h"

#include <QStringList>
#include <QtNumeric>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// ---- reading option dictionaries ----

QString text(const PlistDict& options, const QString& key)
{
    return options.value(key).toString();
}

bool has(const PlistDict& options, const QString& key)
{
    // Presence alone counts here: a key with an empty string passes, unlike in nonEmpty.
    return options.contains(key);
}

// Present and, when a string, not empty: the scaling, unit and password steps skip the rest.
bool nonEmpty(const PlistDict& options, const QString& key)
{
    const PlistValue* value = options.find(key);
    return value && !(value->isString() && value->toString().isEmpty());
}

bool isString(const PlistDict& options, const QString& key, const QString& expected)
{
    // The value has to be a string: a boolean true does not equal "True" here.
    const PlistValue* value = options.find(key);
    return value && value->isString() && value->toString() == expected;
}

void set(PlistDict& options, const QString& key, const QString& value)
{
    options.insert(key, PlistValue(value));
}

QString trueOrFalse(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

// A string as it is; any other value as "True" or "False" by its boolean value.
QString stringOrBoolText(const PlistValue& value)
{
    return value.isString() ? value.toString() : trueOrFalse(value.toBool());
}

// Rewrites the listed keys in place and skips absent or empty ones. A unit conversion must run
// only once per direction, since nothing in the value tells which unit it is in.
void convertEach(PlistDict& options, const QStringList& keys, QString (*convert)(const QString&))
{
    for (const QString& key : keys) {
        if (nonEmpty(options, key))
            set(options, key, convert(text(options, key)));
    }
}

// ---- key tables ----

const QString kPaperTypeTwo = u"PaperType_MediaTypeTabbed"_s;
// The underscores separate key names for splitKeyword and joinKeyword, so a single key in such a
// name cannot contain one. The order of the names is also the order of the parts in the joined
// value.
const QString kPaperTypeSix =
    u"PaperType_MediaTypeTabbed_MediaTypeCoatingMaterial_MediaTypePreprinted_MediaTypeDrilled_PaperTypeCustomNumber"_s;
const QString kPaperTypeBypass =
    u"PaperTypeBypass_MediaTypeTabbedBypass_MediaTypeCoatingMaterialBypass_MediaTypePreprintedBypass_"
    u"MediaTypeDrilledBypass_PaperTypeCustomNumberBypass"_s;
const QString kSpTonerFront = u"SpTonerSpecifyColorFront_SpTonerColorFront"_s;
const QString kSpTonerBack = u"SpTonerSpecifyColorBack_SpTonerColorBack"_s;
const QString kImpositionJoinedMode = u"ImpositionMode_ImpositionCustomMode"_s;

const QStringList kPasswordKeys = {u"SecPrintPassword"_s, u"RscPassword"_s, u"AuthJobPassword"_s};
const QStringList kPaperSizeKeys = {u"ChgPrintPaperSizeLength"_s, u"ChgPrintPaperSizeWidth"_s};
const QStringList kFormPositionKeys = {u"ImpositionFormPositionWidth"_s, u"ImpositionFormPositionLength"_s,
                                       u"FormPositionWidth"_s, u"FormPositionLength"_s};
const QStringList kCreasePositionKeys = {u"CreasePosition1"_s, u"CreasePosition2"_s, u"CreasePosition3"_s,
                                         u"CreasePosition4"_s, u"CreasePosition5"_s};
const QStringList kTrimKeys = {u"TopAndTailTrimFinishSize"_s, u"TopAndTailTrimRearCutSize"_s,
                               u"TopAndTailTrimFrontCutSize"_s, u"TrimmerFinishedSize"_s, u"TrimmerCutSize"_s};
const QStringList kPrintPositionKeys = {u"PrintPositionFrontWidth"_s, u"PrintPositionFrontLength"_s,
                                        u"PrintPositionBackWidth"_s, u"PrintPositionBackLength"_s};
const QStringList kPrintPositionMagKeys = {u"PrintPositionFrontWidthMag"_s, u"PrintPositionFrontLengthMag"_s,
                                           u"PrintPositionBackWidthMag"_s, u"PrintPositionBackLengthMag"_s};
const QStringList kLineWidthKeys = {u"HairLineWarningPoint"_s, u"MinimumLineWidthValue"_s};
const QStringList kColorReplaceKeys = {u"SpTonerColorReplaceCyanFront"_s,   u"SpTonerColorReplaceMagentaFront"_s,
                                       u"SpTonerColorReplaceYellowFront"_s, u"SpTonerColorReplaceBlackFront"_s,
                                       u"SpTonerColorReplaceCyanBack"_s,    u"SpTonerColorReplaceMagentaBack"_s,
                                       u"SpTonerColorReplaceYellowBack"_s,  u"SpTonerColorReplaceBlackBack"_s};
const QString kSpotNameList = u"TwoColorPressSimulationSpotSpotName"_s;
const QStringList kSpotNameKeys = {u"TwoColorPressSimulationCSpotName"_s, u"TwoColorPressSimulationMSpotName"_s,
                                   u"TwoColorPressSimulationYSpotName"_s, u"TwoColorPressSimulationKSpotName"_s};

// Pairs a tray option with the key that setStackTypes derives from it.
struct TrayKeys {
    const char16_t* tray;
    const char16_t* stackType;
};
constexpr TrayKeys kTrayKeys[] = {
    {u"VKInputSlot", u"StkType"},
    {u"BlankPapersFrontTray", u"BlankPapersFrontStkType"},
    {u"BlankPapersBackTray", u"BlankPapersBackStkType"},
    {u"SeparatorsTray", u"SeparatorsStkType"},
    {u"Imposition1stTray", u"Imposition1stStkType"},
    {u"CoverPageTray", u"CoverPageStkType"},
};

const QStringList kPunchSides = {u"Left"_s, u"Right"_s, u"Top"_s, u"Bottom"_s};
const QStringList kPunchHoles = {u"Holes2"_s, u"Holes3"_s, u"Holes4"_s, u"HolesMulti"_s};
const QStringList kMixSizeHoles = {u"Holes2"_s, u"Holes3"_s, u"Holes4"_s};

// The bits of the flags do not overlap (48, 3 and 12), so they can be combined with OR and tested
// one by one.
struct OverlayFlag {
    const char16_t* name;
    int bits;
};
constexpr OverlayFlag kOverlayFlags[] = {{u"Photo", 48}, {u"Text", 3}, {u"Drawing", 12}};
const QStringList kOverlaySides = {u"Front"_s, u"Back"_s};

// The position in this list is the value of the "CL_RGBMD" tag, so the order must not change: 0
// gives "None" and 3 gives "AdobeRGB".
const QStringList kRgbColorCorrections = {
    u"None"_s,           u"sRGB"_s,           u"RGB"_s,           u"AdobeRGB"_s,
    u"sRGBAutoAdjust"_s, u"sRGBAutoPerson"_s, u"sRGBAutoScene"_s, u"sRGBAutoOnSitePhoto"_s};
constexpr int kDefaultSaveFileResolution = 600;
const QString kSaveFileKeyword = u"QZSaveFile"_s;
const QString kSaveFileTag = u"SP_SAVEFT"_s;
const QString kSaveFileResolutionTag = u"SP_TFDPI"_s;

// ---- numbers ----

// The leading number of a text, as the platform's string objects read it.
double doubleOf(const QString& value)
{
    return PlistValue(value).toDouble();
}

qint64 integerOf(const PlistValue& value)
{
    return value.toInt64();
}

QString scaledToInteger(const QString& value, float factor)
{
    // Rounds rather than truncates, because a decimal text is seldom exact in binary: "0.29" times
    // 100 comes out just below 29 and must still give "29".
    return QString::number(std::lround(PlistValue(value).toDouble() * double(factor)));
}

// ---- imposition tables ----

struct NupRow {
    // A layout holds LayoutRepeatX, LayoutRepeatY and SheetDirection joined by underscores.
    // Portrait and landscape in the field names mean the direction of the finished page, not of
    // the sheet: a portrait "2up" lies on a landscape sheet.
    const char16_t* pages;
    const char16_t* portraitLayout;
    const char16_t* landscapeLayout;
    // Finished height and width from the paper's short side S and long side L.
    quint32 (*height)(quint32 s, quint32 l);
    quint32 (*width)(quint32 s, quint32 l);
};
// With S = 1000 and L = 1400 the finished height and width are 1000 x 700 for "2up", 700 x 500 for
// "4up", 500 x 350 for "8up", 350 x 250 for "16up" and 250 x 175 for "32up"; the divisions drop
// remainders. No layout text occurs twice in the table, which lets
// convertToInternalImpositionKeyword find the page count from the layout alone.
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

const NupRow* nupRow(const QString& pages)
{
    for (const NupRow& row : kNupRows) {
        if (pages == QStringView(row.pages))
            return &row;
    }
    return nullptr;
}

// convertBookletToCanonical writes these names, and the way back compares against the
// right-binding one to recover the side, so the texts must stay the same in both directions.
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
    // Custom sides are taken as they stand, so they must already be in 1/14400 inch.
    // convertToCanonicalPpdKeyword converts them before the imposition step when convertCustomFlg
    // is set; otherwise the caller has to supply them in that unit.
    if (type == u"Custom"_s) {
        if (!nonEmpty(options, u"ChgPrintPaperSizeLength"_s) || !nonEmpty(options, u"ChgPrintPaperSizeWidth"_s))
            return std::nullopt;
        height = quint32(options.value(u"ChgPrintPaperSizeLength"_s).toInt64());
        width = quint32(options.value(u"ChgPrintPaperSizeWidth"_s).toInt64());
    } else if (const std::optional<PaperSizeTable::Row> row = PaperSizeTable::find(type)) {
        height = row->height;
        width = row->width;
    } else {
        Platform::Log::line(u"###### unknown paper size \"%1\""_s.arg(type));
        return std::nullopt;
    }
    // Sorting the sides makes the result independent of which one was called the length, as the
    // imposition tables expect.
    return PaperSides{qMin(height, width), qMax(height, width)};
}

void setNumber(PlistDict& options, const QString& key, qint64 number)
{
    set(options, key, QString::number(number));
}

// The choice of an "items" entry for a tag value: the first "%d" pattern filled with the tag value
// less the item's, or an earlier plain choice whose tag value is the same integer.
PlistValue choiceForTagValue(const ConvertTable::Entry& entry, const PlistValue& tagValue)
{
    const qint64 number = integerOf(tagValue);
    for (const ConvertTable::Item& item : entry.items) {
        // A pattern accepts whatever number arrives, so items after it are not reached and plain
        // choices must stand before it. With the pattern "Tray%d" and an item value of 10, the tag
        // value 13 gives "Tray3"; _inputMgrTagValue adds the 10 again on the way out.
        if (item.isPattern) {
            // Filled as text: the pattern is never a printf format. A difference outside the
            // integer range names no choice.
            qint64 difference = 0;
            if (qSubOverflow(number, item.tagInteger, &difference))
                return {};
            // The 2 skips the "%d" itself, so text behind it is kept.
            return PlistValue(item.patternPrefix + QString::number(difference) +
                              item.optionKeyword.mid(item.patternPrefix.size() + 2));
        }
        if (item.tagInteger == number)
            return PlistValue(item.optionKeyword);
    }
    return {};
}

// The decimal text of a tag value with the magnification divided out; none when no finite number
// comes of it.
PlistValue numberForTagValue(const ConvertTable::Entry& entry, const PlistValue& tagValue)
{
    double number = doubleOf(tagValue.toString());
    // Dividing by a magnification of zero gives infinity or NaN, which the check below turns into
    // a nil value.
    if (entry.magnification)
        number /= *entry.magnification;
    if (!std::isfinite(number))
        return {};
    return PlistValue(entry.format ? DecimalText::withPattern(number, *entry.format) : DecimalText::plain(number));
}

// The resolution of a saved-file choice "TIFF<dpi>dpi" or "PDF<dpi>dpi"; none for another choice.
std::optional<qint64> saveFileResolution(const QString& choice)
{
    QStringView rest(choice);
    // For "TIFF300dpi" the suffix is cut first, then the kind, which leaves "300". A choice such
    // as "None" has no such suffix and ends here.
    if (!rest.endsWith(u"dpi"_s))
        return std::nullopt;
    rest.chop(3);
    if (rest.startsWith(u"TIFF"_s))
        rest = rest.mid(4);
    else if (rest.startsWith(u"PDF"_s))
        rest = rest.mid(3);
    else
        return std::nullopt;
    // The digits are checked by hand because toLongLong would also take a sign or surrounding
    // spaces. A number too large for 64 bits passes this check and is refused by the ok flag
    // below.
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 resolution = rest.toLongLong(&ok);
    return ok ? std::optional<qint64>(resolution) : std::nullopt;
}

} // namespace

// ================= tags =================

PrintOptionConverter& PrintOptionConverter::sharedInstance()
{
    // Created at the first call; the language makes that initialisation happen once even with
    // several threads.
    static PrintOptionConverter instance;
    return instance;
}

PrintOptionConverter::PrintOptionConverter() : m_convertTables(&ConvertTable::readFile) {}

std::shared_ptr<const ConvertTable> PrintOptionConverter::convertTable() const
{
    // The table's name and path are asked for anew at each call. Callers must hold the returned
    // pointer for as long as they use an entry, because entries are raw pointers into the table.
    const QString name = AppPreference::sharedInstance().convertTableFileNameWithAppName();
    const QString path = name.isEmpty() ? QString() : BSPrincipalBundle().pathForResource(name, u"plist"_s);
    std::shared_ptr<const ConvertTable> table = m_convertTables.valueForPath(path);
    if (!table)
        Platform::Log::line(u"###### convert table \"%1\" missing or unreadable"_s.arg(name));
    return table;
}

PlistDict PrintOptionConverter::toInputMgrFormat(const PlistDict& options) const
{
    PlistDict tags;
    const std::shared_ptr<const ConvertTable> table = convertTable();
    if (!table)
        return tags;
    // A keyword that the table does not know is dropped, and so is a value without a tag form;
    // neither is reported.
    for (const auto& [keyword, value] : options) {
        const ConvertTable::Entry* entry = table->entryForMainKeyword(keyword);
        if (!entry)
            continue;
        const PlistValue tagValue = _inputMgrTagValue(*entry, value);
        if (!tagValue.isNull())
            tags.insert(entry->tagKey, tagValue);
    }
    // Runs after the loop because it looks at the tags already produced.
    _extraProcessToInputMgrFormat(options, *table, tags);
    return tags;
}

PlistDict PrintOptionConverter::toPpdKeywordFormat(const PlistDict& tags) const
{
    PlistDict options;
    const std::shared_ptr<const ConvertTable> table = convertTable();
    if (!table)
        return options;
    for (const auto& [tag, tagValue] : tags) {
        const ConvertTable::Entry* entry = table->entryForTag(tag);
        if (!entry)
            continue;
        const PlistValue value = _optionKeyword(*entry, tagValue);
        if (!value.isNull())
            options.insert(entry->mainKeyword, value);
    }
    // Runs last so that its values replace what the table gave for the same keywords.
    _extraProcessToPpdKeywordFormat(tags, *table, options);
    return options;
}

PlistValue PrintOptionConverter::inputMgrTagValue(const QString& mainKeyword, const PlistValue& value) const
{
    const std::shared_ptr<const ConvertTable> table = convertTable();
    const ConvertTable::Entry* entry = table ? table->entryForMainKeyword(mainKeyword) : nullptr;
    return entry ? _inputMgrTagValue(*entry, value) : PlistValue();
}

std::optional<qint64> PrintOptionConverter::_suffixNumber(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // isDigit also accepts digits of other scripts, hence the limit to ASCII. Reading starts
        // at the first digit: "Tray12" gives 12, and a minus sign before the digits is not seen.
        if (text.at(i).isDigit() && text.at(i).unicode() < 128)
            return PlistValue(text.mid(i)).toInt64();
    }
    return std::nullopt;
}

std::optional<qint64> PrintOptionConverter::_addNumber(qint64 number, qint64 addend)
{
    qint64 sum = 0;
    // An overflowing sum gives no number, so no wrapped tag value is produced.
    if (qAddOverflow(number, addend, &sum))
        return std::nullopt;
    return sum;
}

PlistValue PrintOptionConverter::_inputMgrTagValue(const ConvertTable::Entry& entry, const PlistValue& value)
{
    switch (entry.kind) {
    case ConvertTable::Kind::Items: {
        // Booleans are matched by text, so the table's items have to spell them "True" and
        // "False".
        const QString choice = stringOrBoolText(value);
        for (const ConvertTable::Item& item : entry.items) {
            if (item.isPattern) {
                // Items are tried in table order. A pattern with an empty prefix takes whatever
                // choice reaches it, while one with another prefix passes the choice on to the
                // next item.
                if (!item.patternPrefix.isEmpty() && !choice.startsWith(item.patternPrefix))
                    continue;
                const std::optional<qint64> number = _suffixNumber(choice);
                const std::optional<qint64> sum = number ? _addNumber(*number, item.tagInteger) : std::nullopt;
                // Once a pattern's prefix fits, the search ends here: a choice without a number,
                // or a sum that overflows, gives nil and later items are not tried.
                return sum ? PlistValue(*sum) : PlistValue();
            }
            if (choice == item.optionKeyword)
                return item.tagValue;
        }
        return {};
    }
    case ConvertTable::Kind::Boolean:
        return PlistValue(boolValueIfString(value));
    case ConvertTable::Kind::Number:
    case ConvertTable::Kind::Plain:
        break;
    }
    if (!value.isString())
        return PlistValue(boolValueIfString(value));
    if (!entry.magnification)
        return value;
    // A product beyond the range of numbers has no decimal form to send.
    const double product = doubleOf(value.toString()) * *entry.magnification;
    return std::isfinite(product) ? PlistValue(DecimalText::plain(product)) : PlistValue();
}

PlistValue PrintOptionConverter::_optionKeyword(const ConvertTable::Entry& entry, const PlistValue& tagValue)
{
    PlistValue result;
    switch (entry.kind) {
    case ConvertTable::Kind::Items:
        result = choiceForTagValue(entry, tagValue);
        break;
    case ConvertTable::Kind::Boolean:
        // Only the integer 1 counts as true; 2, for example, gives false.
        result = PlistValue(integerOf(tagValue) == 1);
        break;
    case ConvertTable::Kind::Number:
        result = numberForTagValue(entry, tagValue);
        break;
    case ConvertTable::Kind::Plain:
        result = tagValue;
        break;
    }
    // In Japanese single-byte text the yen sign takes the code of the backslash, so a yen sign in
    // a string result is written as a backslash. This applies to results of each kind, plain ones
    // included.
    if (result.isString())
        result = PlistValue(result.toString().replace(QChar(0x00A5), u'\\'));
    return result;
}

void PrintOptionConverter::_extraProcessToInputMgrFormat(const PlistDict& source, const ConvertTable&,
                                                         PlistDict& inputMgrFormat)
{
    // A saved file's resolution is part of its choice ("TIFF300dpi"); the server takes it as a tag
    // of its own, the one the way back reads.
    if (!inputMgrFormat.contains(kSaveFileTag))
        return;
    // The resolution comes from the option's text, not from the tag: "PDF600dpi" adds the tag
    // value 600, while "None" adds nothing.
    if (const std::optional<qint64> resolution = saveFileResolution(source.value(kSaveFileKeyword).toString()))
        inputMgrFormat.insert(kSaveFileResolutionTag, PlistValue(*resolution));
}

void PrintOptionConverter::_extraProcessToPpdKeywordFormat(const PlistDict& source, const ConvertTable&,
                                                           PlistDict& ppdKeywordFormat)
{
    // This one index also covers the automatic corrections, so the two separate "QZSRGBAuto" keys
    // are removed, even when the index is outside the list. In that case "QZRGBColorCorrect" keeps
    // what the table gave it.
    if (const PlistValue* colour = source.find(u"CL_RGBMD"_s)) {
        const qint64 index = integerOf(*colour);
        if (index >= 0 && index < kRgbColorCorrections.size())
            set(ppdKeywordFormat, u"QZRGBColorCorrect"_s, kRgbColorCorrections.at(index));
        ppdKeywordFormat.remove(u"QZSRGBAuto"_s);
        ppdKeywordFormat.remove(u"QZSRGBAutoType"_s);
    }
    if (const PlistValue* saveFile = source.find(kSaveFileTag)) {
        const QString kind = saveFile->toString();
        const qint64 dpi =
            source.contains(kSaveFileResolutionTag) ? integerOf(source.value(kSaveFileResolutionTag)) : 0;
        // A missing resolution or one below 1 becomes 600, so kind "1" alone gives "TIFF600dpi",
        // and with a resolution of 300 it gives "TIFF300dpi". A kind other than "0", "1" and "2"
        // leaves the keyword untouched.
        const QString resolution = QString::number(dpi < 1 ? kDefaultSaveFileResolution : dpi);
        if (kind == u"0"_s)
            set(ppdKeywordFormat, kSaveFileKeyword, u"None"_s);
        else if (kind == u"1"_s)
            set(ppdKeywordFormat, kSaveFileKeyword, u"TIFF"_s + resolution + u"dpi"_s);
        else if (kind == u"2"_s)
            set(ppdKeywordFormat, kSaveFileKeyword, u"PDF"_s + resolution + u"dpi"_s);
    }
}

// ================= units =================

QString PrintOptionConverter::convertMmToCep(const QString& value)
{
    // An inch is 25.4 mm or 14400 units, so "210" gives 119055.118 and is rounded to 119055.
    return DecimalText::roundedPlain(doubleOf(value) * 14400 / 25.4, 0);
}

QString PrintOptionConverter::convertCepToMm(const QString& value)
{
    // One unit is about 0.0018 mm, far finer than the two decimals kept here, so a length with two
    // decimals survives the way there and back: 119055 gives 209.9998, which rounds to 210.
    return DecimalText::roundedPlain(doubleOf(value) * 25.4 / 14400, 2);
}

QString PrintOptionConverter::convertMagToQORA(const QString& value)
{
    // The result counts tenths of a percent away from 100: "100.5" gives 5 and "99.5" gives -5.
    // Rounding has to come before the cut to an integer, because 100.3 - 100 is slightly less than
    // 0.3 in binary and would otherwise give 2 instead of 3.
    const QString rounded = DecimalText::roundedPlain((doubleOf(value) - 100) * 10, 1);
    // The integer part, towards zero.
    return QString::number(PlistValue(rounded).toInt64());
}

QString PrintOptionConverter::convertQORAToMag(const QString& value)
{
    // The inverse of convertMagToQORA: 5 gives 100.5 and -5 gives 99.5.
    return DecimalText::roundedPlain(double(PlistValue(value).toInt64()) / 10 + 100, 1);
}

// ================= keys =================

void PrintOptionConverter::splitKeyword(PlistDict& options, const QString& joinedMainKeyword)
{
    if (!nonEmpty(options, joinedMainKeyword))
        return;
    const QStringList keys = joinedMainKeyword.split(u'_');
    const QStringList values = text(options, joinedMainKeyword).split(u'_');
    // The parts are matched by position alone, so a value with an underscore of its own gives too
    // many parts. The joined key then stays as it was, and no single key is written.
    if (keys.size() != values.size()) {
        Platform::Log::line(u"###### cannot split %1: %2 parts for %3 keys"_s.arg(
            joinedMainKeyword, QString::number(values.size()), QString::number(keys.size())));
        return;
    }
    for (qsizetype i = 0; i < keys.size(); ++i)
        set(options, keys.at(i), values.at(i));
    options.remove(joinedMainKeyword);
}

void PrintOptionConverter::joinKeyword(PlistDict& options, const QString& joinedMainKeyword)
{
    const QStringList keys = joinedMainKeyword.split(u'_');
    QStringList values;
    // All or nothing: values are collected first, and one absent or empty key returns before the
    // dictionary is changed. Removing keys inside this loop would lose the earlier ones on such a
    // return.
    for (const QString& key : keys) {
        if (!nonEmpty(options, key))
            return;
        values.append(stringOrBoolText(options.value(key)));
    }
    for (const QString& key : keys)
        options.remove(key);
    set(options, joinedMainKeyword, values.join(u'_'));
}

void PrintOptionConverter::swapKeywordValue(PlistDict& options, const QString& key1, const QString& key2)
{
    const PlistValue* first = options.find(key1);
    const PlistValue* second = options.find(key2);
    if (!first || !second)
        return;
    // Copies are needed because find returns pointers into the dictionary, and the first insert
    // overwrites the value that one of them refers to.
    const PlistValue value1 = *first;
    const PlistValue value2 = *second;
    options.insert(key1, value2);
    options.insert(key2, value1);
}

// Turns the creases around so that they count from the opposite edge. With a length of 1000,
// positions 100 and 300 are first exchanged to 300 and 100 and then mirrored to 700 and 900, so
// they still ascend. Doing it twice restores the start, which is why both directions call it.
// Length and positions must be in the same unit, so it runs after the unit conversion on the way
// to canonical and before it on the way back.
void PrintOptionConverter::swapCreaseKeyword(PlistDict& options)
{
    if (!nonEmpty(options, u"CreaseNum"_s))
        return;
    const qint64 count = options.value(u"CreaseNum"_s).toInt64();
    // With a count of 3, creases 1 and 3 change places and 2 stays. A count of 1 needs no
    // exchange, and one outside 2 to 5 is ignored, though the positions are still mirrored below.
    if (count >= 2 && count <= 5) {
        // Reverse the order of the first `count` creases: 1 <-> count, 2 <-> count - 1.
        for (qint64 low = 1, high = count; low < high; ++low, --high) {
            for (const QString& name : {u"CreasePosition"_s, u"CreaseDirection"_s, u"CreasePressureLevel"_s})
                swapKeywordValue(options, name + QString::number(low), name + QString::number(high));
        }
    }
    if (!nonEmpty(options, u"ChgPrintPaperSizeLength"_s))
        return;
    const qint64 length = options.value(u"ChgPrintPaperSizeLength"_s).toInt64();
    for (const QString& key : kCreasePositionKeys) {
        // A difference outside the integer range leaves the position as it is: off the paper
        // either way, so the consistency check refuses it.
        qint64 mirrored = 0;
        if (nonEmpty(options, key) && !qSubOverflow(length, options.value(key).toInt64(), &mirrored))
            setNumber(options, key, mirrored);
    }
}

// Folds the fitting choices of the two modes into one "Fitting" key, "False" when the mode has
// none. It depends on the joined mode key, so it must run before
// convertToCanonicalImpositionKeyword removes that key; afterwards it would overwrite the choice
// with "False".
void PrintOptionConverter::saveScaleToFitValue(PlistDict& options)
{
    const QString mode = text(options, kImpositionJoinedMode);
    const bool hasMode = has(options, kImpositionJoinedMode);
    PlistValue fitting(u"False"_s);
    if (hasMode && mode == u"Nup"_s && has(options, u"ImpositionNup_Fitting"_s))
        fitting = options.value(u"ImpositionNup_Fitting"_s);
    else if (hasMode && mode == u"Booklet"_s && has(options, u"ImpositionBooklet_Fitting"_s))
        fitting = options.value(u"ImpositionBooklet_Fitting"_s);
    options.insert(u"Fitting"_s, fitting);
}

// Hands "Fitting" back to the key of the current mode. It needs the joined mode key, which
// convertToInternalImpositionKeyword writes, so it has to follow that call.
void PrintOptionConverter::setupScaleToFitValue(PlistDict& options)
{
    if (!has(options, kImpositionJoinedMode) || !has(options, u"Fitting"_s))
        return;
    const QString mode = text(options, kImpositionJoinedMode);
    if (mode == u"Nup"_s)
        options.insert(u"ImpositionNup_Fitting"_s, options.value(u"Fitting"_s));
    else if (mode == u"Booklet"_s)
        options.insert(u"ImpositionBooklet_Fitting"_s, options.value(u"Fitting"_s));
}

void PrintOptionConverter::convertToCanonicalGraphicsTreatmentEx(PlistDict& options)
{
    if (!has(options, u"GraphicsTreatmentEx"_s))
        return;
    const QString value = text(options, u"GraphicsTreatmentEx"_s);
    // "JobText" becomes Job and Text, "JobImage" becomes Job and Image, and other values become
    // System and Image. "GraphicsTreatmentEx" itself stays in the dictionary.
    const bool isJob = value == u"JobImage"_s || value == u"JobText"_s;
    set(options, u"GraphicsTreatmentBase"_s, isJob ? u"Job"_s : u"System"_s);
    set(options, u"GraphicsTreatmentMode"_s, value == u"JobText"_s ? u"Text"_s : u"Image"_s);
}

void PrintOptionConverter::convertToInternalGraphicsTreatmentEx(PlistDict& options)
{
    if (!has(options, u"GraphicsTreatmentBase"_s) || !has(options, u"GraphicsTreatmentMode"_s))
        return;
    // The base "System" decides alone, whatever the mode says. With another base, only the mode
    // "Text" gives "JobText" and the rest give "JobImage".
    QString value = u"JobImage"_s;
    if (text(options, u"GraphicsTreatmentBase"_s) == u"System"_s)
        value = u"System"_s;
    else if (text(options, u"GraphicsTreatmentMode"_s) == u"Text"_s)
        value = u"JobText"_s;
    set(options, u"GraphicsTreatmentEx"_s, value);
}

void PrintOptionConverter::convertToCanonicalMagnification(PlistDict& options)
{
    // Tenths of a percent as an integer: "70.7" becomes "707", and convertToInternalMagnification
    // makes "70.7" of it again.
    if (nonEmpty(options, u"Magnification"_s))
        set(options, u"Magnification"_s, scaledToInteger(text(options, u"Magnification"_s), 10));
}

void PrintOptionConverter::convertToInternalMagnification(PlistDict& options)
{
    if (nonEmpty(options, u"Magnification"_s))
        set(options, u"Magnification"_s,
            QString::number(double(options.value(u"Magnification"_s).toInt64()) / 10, 'f', 1));
}

void PrintOptionConverter::convertToCanonicalSpecifiedObject(PlistDict& options)
{
    // Both masks are written even if no flag is set, giving 0. Photo and Text together give 48 + 3
    // = 51. The single flags are left in place.
    for (const QString& side : kOverlaySides) {
        const QString mask = u"SpTonerOverlayObject"_s + side;
        int bits = 0;
        for (const OverlayFlag& flag : kOverlayFlags) {
            if (isString(options, mask + QString::fromUtf16(flag.name), u"True"_s))
                bits |= flag.bits;
        }
        setNumber(options, mask, bits);
    }
}

void PrintOptionConverter::convertToInternalSpecifiedObject(PlistDict& options)
{
    // Both sides are required: with one mask absent or empty, neither side's flags are touched.
    if (!nonEmpty(options, u"SpTonerOverlayObjectFront"_s) || !nonEmpty(options, u"SpTonerOverlayObjectBack"_s))
        return;
    for (const QString& side : kOverlaySides) {
        const QString mask = u"SpTonerOverlayObject"_s + side;
        // Only the low byte counts, and an object is on only if both of its bits are set. For 51,
        // Photo and Text are "True" and Drawing is "False", since 51 & 12 is 0.
        const int bits = int(options.value(mask).toInt64() & 0xFF);
        for (const OverlayFlag& flag : kOverlayFlags)
            set(options, mask + QString::fromUtf16(flag.name), trueOrFalse((bits & flag.bits) == flag.bits));
    }
}

bool PrintOptionConverter::mediaTypeWeightValueExist(const PlistDict& options)
{
    // Answers true when the key is absent. convertToInternalPpdKeyword relies on this sense:
    // without the key it joins the long set of paper keys, with it only the paper type and the
    // tabbed flag.
    return !has(options, u"MediaTypeWeightValue"_s);
}

// ================= internal <-> canonical =================

namespace {

void convertSpotNames(PlistDict& options, bool toCanonical)
{
    // Without the list, the single spot names are left alone too. The language is asked for at
    // each call, so a dictionary has to be converted back under the same kind of language as
    // before.
    if (!has(options, kSpotNameList) || !isDecimalCommaLanguage())
        return;
    // In a decimal-comma language "1,5;2,5" becomes "1.5,2.5". The decimal commas must go first:
    // replacing the semicolons first would make both kinds of comma alike. The way back frees the
    // comma in the same manner, and leaves a list without a point as it is.
    QString list = text(options, kSpotNameList);
    if (toCanonical)
        list.replace(u',', u'.').replace(u';', u',');
    else if (list.contains(u'.'))
        list.replace(u',', u';').replace(u'.', u',');
    set(options, kSpotNameList, list);
    for (const QString& key : kSpotNameKeys) {
        if (has(options, key))
            set(options, key,
                toCanonical ? text(options, key).replace(u',', u'.') : text(options, key).replace(u'.', u','));
    }
}

void splitPunch(PlistDict& options)
{
    const QString key = u"Punch_PunchHoles"_s;
    if (!has(options, key))
        return;
    const QString value = text(options, key);
    QString side = u"None"_s;
    QString holes = u"None"_s;
    // "LeftHoles2" splits into "Left" and "Holes2". No side name begins with another, so at most
    // one round matches; a value that fits none gives "None" for both keys. "MixSize" does not
    // accept "HolesMulti".
    for (const QString& s : kPunchSides + QStringList{u"MixSize"_s}) {
        const QString suffix = value.mid(s.size());
        const QStringList& allowed = s == u"MixSize"_s ? kMixSizeHoles : kPunchHoles;
        if (value.startsWith(s) && allowed.contains(suffix)) {
            side = s;
            holes = suffix;
        }
    }
    set(options, u"Punch"_s, side);
    set(options, u"PunchHoles"_s, holes);
    options.remove(key);
}

void joinPunch(PlistDict& options)
{
    if (!has(options, u"Punch"_s) || !has(options, u"PunchHoles"_s))
        return;
    const QString side = text(options, u"Punch"_s);
    const QString holes = text(options, u"PunchHoles"_s);
    // The same pairs are accepted as in splitPunch, so an impossible combination such as "MixSize"
    // with "HolesMulti" becomes "None".
    const bool valid = (kPunchSides.contains(side) && kPunchHoles.contains(holes)) ||
                       (side == u"MixSize"_s && kMixSizeHoles.contains(holes));
    set(options, u"Punch_PunchHoles"_s, valid ? side + holes : u"None"_s);
    options.remove(u"Punch"_s);
    options.remove(u"PunchHoles"_s);
}

void splitPageOrder(PlistDict& options)
{
    if (!has(options, u"PageOrder_new"_s))
        return;
    struct PageOrder {
        const char16_t* joined;
        const char16_t* order;
        const char16_t* outputMode;
    };
    static constexpr PageOrder kPageOrders[] = {
        {u"FaceDown", u"Normal", u"FaceDown"},
        {u"FaceUp", u"Normal", u"FaceUp"},
        {u"FaceUpReverse", u"Reverse", u"FaceUp"},
        {u"FaceDownReverse", u"Reverse", u"FaceDown"},
    };
    const QString value = text(options, u"PageOrder_new"_s);
    // A value outside the table is treated as "FaceUp". joinPageOrder falls back to "FaceDown"
    // instead, so an unknown value does not come back as the same default.
    QString order = u"Normal"_s;
    QString outputMode = u"FaceUp"_s;
    for (const PageOrder& row : kPageOrders) {
        if (value == QStringView(row.joined)) {
            order = QString::fromUtf16(row.order);
            outputMode = QString::fromUtf16(row.outputMode);
        }
    }
    set(options, u"PageOrder"_s, order);
    set(options, u"OutputMode"_s, outputMode);
    options.remove(u"PageOrder_new"_s);
}

void joinPageOrder(PlistDict& options)
{
    if (!has(options, u"PageOrder"_s) || !has(options, u"OutputMode"_s))
        return;
    const QString order = text(options, u"PageOrder"_s);
    const QString mode = text(options, u"OutputMode"_s);
    QString value = u"FaceDown"_s;
    if (order == u"Normal"_s && mode == u"FaceUp"_s)
        value = u"FaceUp"_s;
    else if (order == u"Reverse"_s && mode == u"FaceDown"_s)
        value = u"FaceDownReverse"_s;
    else if (order == u"Reverse"_s && mode == u"FaceUp"_s)
        value = u"FaceUpReverse"_s;
    set(options, u"PageOrder_new"_s, value);
    options.remove(u"PageOrder"_s);
    options.remove(u"OutputMode"_s);
}

void encodePasswords(PlistDict& options)
{
    // A failure throws out of the whole conversion and leaves the dictionary half converted:
    // passwords handled earlier are already encoded, and the steps before this one have been
    // applied.
    for (const QString& key : kPasswordKeys) {
        if (!nonEmpty(options, key))
            continue;
        // The buffer is fresh and zeroed for each key, so nothing of one password carries over to
        // the next.
        char buffer[kEncDecBufferSize] = {};
        if (encode(text(options, key).toUtf8().constData(), buffer) != 0) {
            Platform::Log::line(u"###### encode error"_s);
            throw Platform::Exception(u"Error"_s, u"msgFailToEncodePassword"_s);
        }
        set(options, key, QString::fromUtf8(buffer));
    }
}

void decodePasswords(PlistDict& options)
{
    // Unlike encodePasswords, a failure does not stop the conversion; the remaining passwords and
    // steps are still handled.
    for (const QString& key : kPasswordKeys) {
        if (!nonEmpty(options, key))
            continue;
        char buffer[kEncDecBufferSize] = {};
        if (decode(text(options, key).toUtf8().constData(), buffer) != 0) {
            // The stored text is never shown; the field comes back empty.
            Platform::Log::line(u"###### decode error"_s);
            buffer[0] = '\0';
        }
        set(options, key, QString::fromUtf8(buffer));
    }
}

void setStackTypes(PlistDict& options)
{
    for (const TrayKeys& keys : kTrayKeys) {
        const QString tray = QString::fromUtf16(keys.tray);
        if (nonEmpty(options, tray))
            set(options, QString::fromUtf16(keys.stackType),
                text(options, tray) == u"TrayStk"_s ? u"Name"_s : u"Property"_s);
    }
}

void convertRenderingProfileToCanonical(PlistDict& options)
{
    if (!has(options, u"RenderingProfile"_s))
        return;
    // The way back derives "RenderingProfile" from the type alone and reads "PrinterStandard" as
    // "True". So when the profile is not "True" and no profile name is given, a type left at
    // "PrinterStandard" is changed to "ICC", which reads back as "False". With a name present the
    // type is kept.
    if (isString(options, u"RenderingProfile"_s, u"True"_s))
        set(options, u"RenderingProfileType"_s, u"PrinterStandard"_s);
    else if (!nonEmpty(options, u"RenderingProfileName"_s) &&
             text(options, u"RenderingProfileType"_s) == u"PrinterStandard"_s)
        set(options, u"RenderingProfileType"_s, u"ICC"_s);
    options.remove(u"RenderingProfile"_s);
}

// Turns decimals into scaled integers: with a factor of 1000, "0.25" becomes "250".
void convertScaled(PlistDict& options, const QStringList& keys, float factor)
{
    for (const QString& key : keys) {
        if (nonEmpty(options, key))
            set(options, key, scaledToInteger(text(options, key), factor));
    }
}

// The inverse of convertScaled with a fixed number of decimals: "250" with divisor 1000 and 3
// decimals gives "0.250".
void convertUnscaled(PlistDict& options, const QStringList& keys, int divisor, int decimals)
{
    for (const QString& key : keys) {
        if (nonEmpty(options, key))
            set(options, key, QString::number(double(options.value(key).toInt64()) / divisor, 'f', decimals));
    }
}

} // namespace

// convertCustomFlg says whether passwords, paper sizes, form positions and print positions are
// still in their internal form and need converting. Crease positions and trim sizes are converted
// regardless of it. Passing true for values that are already canonical would convert them a second
// time.
void PrintOptionConverter::convertToCanonicalPpdKeyword(PlistDict& options, bool convertCustomFlg)
{
    saveScaleToFitValue(options);
    convertToCanonicalGraphicsTreatmentEx(options);
    convertToCanonicalMagnification(options);
    convertToCanonicalSpecifiedObject(options);
    const QString spotProfile = text(options, u"SpotColorCorrectionProfile"_s);
    if (spotProfile == u"Standard"_s || spotProfile == u"UseOther"_s)
        set(options, u"SpotColorCorrectionProfileType"_s, u"PrinterStandard"_s);
    convertRenderingProfileToCanonical(options);
    convertSpotNames(options, true);
    setStackTypes(options);
    splitPunch(options);
    splitPageOrder(options);
    if (convertCustomFlg)
        encodePasswords(options);
    // The first two names are alternatives for the same paper keys. splitKeyword skips a joined
    // key that is absent, so trying all three is harmless.
    for (const QString& key : {kPaperTypeTwo, kPaperTypeSix, kPaperTypeBypass})
        splitKeyword(options, key);
    // "Login" replaces the user ID with the current login name. The type key is then dropped, and
    // convertToInternalPpdKeyword does not bring it back.
    if (has(options, u"AuthJobUserIdType"_s)) {
        if (text(options, u"AuthJobUserIdType"_s) == u"Login"_s)
            set(options, u"AuthJobUserId"_s, Platform::SystemInfo::shared().loginName());
        options.remove(u"AuthJobUserIdType"_s);
    }
    splitKeyword(options, kSpTonerFront);
    splitKeyword(options, kSpTonerBack);
    // Must come before the imposition and crease steps below, which calculate with the paper's
    // length and width in 1/14400 inch.
    if (convertCustomFlg)
        convertEach(options, kPaperSizeKeys + kFormPositionKeys, convertMmToCep);
    convertEach(options, kCreasePositionKeys + kTrimKeys, convertMmToCep);
    if (convertCustomFlg) {
        convertEach(options, kPrintPositionKeys, convertMmToCep);
        convertEach(options, kPrintPositionMagKeys, convertMagToQORA);
    }
    convertScaled(options, kLineWidthKeys, 1000);
    convertScaled(options, kColorReplaceKeys, 100);
    // Calls saveScaleToFitValue again. The keys it reads are unchanged since the first call, so
    // "Fitting" comes out the same.
    convertToCanonicalImpositionKeyword(options);
    // Last, because mirroring subtracts crease positions from the paper length and both must have
    // been converted by now.
    swapCreaseKeyword(options);
}

void PrintOptionConverter::convertToInternalPpdKeyword(PlistDict& options)
{
    // First, while paper length and crease positions are both still in 1/14400 inch.
    swapCreaseKeyword(options);
    if (has(options, u"RenderingProfileType"_s)) {
        // Only "ICC" and "Measurement" mean that the standard profile is off; other types count as
        // "True".
        const QString type = text(options, u"RenderingProfileType"_s);
        set(options, u"RenderingProfile"_s, trueOrFalse(type != u"ICC"_s && type != u"Measurement"_s));
    }
    convertSpotNames(options, false);
    joinPunch(options);
    joinPageOrder(options);
    // There is no flag in this direction: passwords are decoded and lengths converted each time,
    // so the input must be fully canonical.
    decodePasswords(options);
    joinKeyword(options, mediaTypeWeightValueExist(options) ? kPaperTypeSix : kPaperTypeTwo);
    joinKeyword(options, kPaperTypeBypass);
    convertEach(options, kPaperSizeKeys, convertCepToMm);
    joinKeyword(options, kSpTonerFront);
    joinKeyword(options, kSpTonerBack);
    convertEach(options, kFormPositionKeys + kCreasePositionKeys + kTrimKeys + kPrintPositionKeys, convertCepToMm);
    convertEach(options, kPrintPositionMagKeys, convertQORAToMag);
    convertUnscaled(options, kLineWidthKeys, 1000, 3);
    convertUnscaled(options, kColorReplaceKeys, 100, 2);
    // The order of this call and the next is fixed: setupScaleToFitValue needs the joined mode key
    // that is written here.
    convertToInternalImpositionKeyword(options);
    setupScaleToFitValue(options);
    convertToInternalGraphicsTreatmentEx(options);
    convertToInternalMagnification(options);
    convertToInternalSpecifiedObject(options);
}

// ================= imposition =================

QString PrintOptionConverter::getImpositionFinishedSheetDirection(const QString& paperSizeType)
{
    return PaperSizeTable::isLandscapeFinishedSheet(paperSizeType) ? u"Landscape"_s : u"Portrait"_s;
}

std::optional<PlistDict> PrintOptionConverter::getCepSizeFromPaperSizeType(const QString& paperSizeType)
{
    const std::optional<PaperSizeTable::Row> row = PaperSizeTable::find(paperSizeType);
    if (!row)
        return std::nullopt;
    // The numbers are given as decimal strings, the form in which option values are kept here.
    return PlistDict{{u"width"_s, PlistValue(QString::number(row->width))},
                     {u"height"_s, PlistValue(QString::number(row->height))},
                     {u"typeNum"_s, PlistValue(QString::number(row->typeNum))}};
}

// Gives fixed values to keys that the mode's own conversion does not write, so calling it
// afterwards undoes none of that work. A key added here must not be one that convertNupToCanonical
// or convertBookletToCanonical sets.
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

void PrintOptionConverter::convertImpositionSheetSize(PlistDict& options)
{
    if (!has(options, u"ChgPrintPaperSizeType"_s))
        return;
    const QString type = text(options, u"ChgPrintPaperSizeType"_s);
    // With "NoChange" no sheet keys are written, and whatever the dictionary already held for them
    // stays.
    if (type == u"NoChange"_s)
        return;
    // A named form carries its size in "FixedForm", so height and width are emptied. A custom
    // sheet copies its length and width unchanged, which means they must already be in the
    // canonical unit.
    const bool custom = type == u"Custom"_s;
    set(options, u"FixedForm"_s, type);
    set(options, u"SheetSizeName"_s, QString());
    set(options, u"SheetSizeHeight"_s, custom ? text(options, u"ChgPrintPaperSizeLength"_s) : QString());
    set(options, u"SheetSizeWidth"_s, custom ? text(options, u"ChgPrintPaperSizeWidth"_s) : QString());
}

namespace {

void setFinishedSize(PlistDict& options, quint32 height, quint32 width)
{
    setNumber(options, u"FinishedSizeHeight"_s, height);
    setNumber(options, u"FinishedSizeWidth"_s, width);
}

// The finished form is declared "Custom" in each case, so its size is given by the height and
// width from setFinishedSize and the name stays empty.
void setCustomFinish(PlistDict& options, const QString& direction)
{
    set(options, u"FinishSheetDirection"_s, direction);
    set(options, u"FinishFixedForm"_s, u"Custom"_s);
    set(options, u"FinishedSizeName"_s, QString());
}

void convertNupToCanonical(PlistDict& options)
{
    const QString orientation = text(options, u"DocumentOrientation"_s);
    // The document's own orientation decides if it is one of the two known values; otherwise the
    // paper type does.
    const QString direction =
        orientation == u"Portrait"_s || orientation == u"Landscape"_s
            ? orientation
            : PrintOptionConverter::getImpositionFinishedSheetDirection(text(options, u"ChgPrintPaperSizeType"_s));
    const std::optional<PaperSides> sides = paperSides(options);
    // For "2up" in portrait on paper with sides 1000 and 1400, the row gives repeats 2 and 1, a
    // landscape sheet and a finished size of 1000 x 700. An unknown page count leaves the layout
    // keys and size unset, and an unknown paper leaves out only the size; the keys after this
    // block are written either way.
    if (const NupRow* row = nupRow(text(options, u"ImpositionNup_NumOfPages"_s))) {
        const QStringList layout =
            QString::fromUtf16(direction == u"Landscape"_s ? row->landscapeLayout : row->portraitLayout).split(u'_');
        set(options, u"LayoutRepeatX"_s, layout.at(0));
        set(options, u"LayoutRepeatY"_s, layout.at(1));
        set(options, u"SheetDirection"_s, layout.at(2));
        if (sides)
            setFinishedSize(options, row->height(sides->shortSide, sides->longSide),
                            row->width(sides->shortSide, sides->longSide));
    }
    setCustomFinish(options, direction);
    set(options, u"LayoutBaseFile"_s, u"NUp-1side.json"_s);
    set(options, u"ImpositionAutoDuplex"_s, u"False"_s);
}

void convertBookletToCanonical(PlistDict& options)
{
    // Every value other than "Right" means left binding.
    const bool right = text(options, u"ImpositionBooklet_LayoutBaseFile"_s) == u"Right"_s;
    set(options, u"LayoutBaseFile"_s, right ? kRightBindingFile : kLeftBindingFile);
    const QString creep = u"ImpositionBooklet_CreepTotalOffset"_s;
    // The offset is stored as the back margin in 1/14400 inch, with the creep keys set to off or
    // zero. The way back therefore reads "BackMargin", not a creep key. It is converted from
    // millimetres here regardless of convertCustomFlg.
    if (nonEmpty(options, creep)) {
        set(options, u"CreepSetting"_s, u"False"_s);
        set(options, u"BackMargin"_s, PrintOptionConverter::convertMmToCep(text(options, creep)));
        set(options, u"CreepTotalOffset"_s, u"0"_s);
        set(options, u"CreepInitialOffsetX"_s, u"0"_s);
    }
    options.remove(creep);
    // A booklet page is half a sheet: sides 1000 and 1400 give a height of 1000 and a width of
    // 700.
    if (const std::optional<PaperSides> sides = paperSides(options))
        setFinishedSize(options, sides->shortSide, sides->longSide / 2);
    const QString orientation = text(options, u"DocumentOrientation"_s);
    // With another orientation, "RotationAngle" keeps the value it had.
    if (orientation == u"Portrait"_s)
        set(options, u"RotationAngle"_s, u"Rotate0"_s);
    else if (orientation == u"Landscape"_s)
        set(options, u"RotationAngle"_s, u"Rotate90"_s);
    setCustomFinish(options, u"Portrait"_s);
    set(options, u"SheetDirection"_s, u"Landscape"_s);
}

// Links a value of the joined mode key to the two canonical keys that replace it.
struct ModeMapping {
    const char16_t* internal;
    const char16_t* mode;
    const char16_t* customMode;
};
// "Nup" and "Booklet" share the mode "Job", so only the custom mode tells them apart on the way
// back.
constexpr ModeMapping kModes[] = {
    {u"Off", u"Off", u"Advanced"},
    {u"Template", u"Template", u"Advanced"},
    {u"Nup", u"Job", u"Nup"},
    {u"Booklet", u"Job", u"Booklet"},
};

} // namespace

void PrintOptionConverter::convertToCanonicalImpositionKeyword(PlistDict& options)
{
    // Kept in a local because the key is removed below, while the choice of branch still depends
    // on it.
    const QString mode = text(options, kImpositionJoinedMode);
    saveScaleToFitValue(options);
    // The two fitting keys may go only after saveScaleToFitValue has read them.
    options.remove(u"ImpositionNup_Fitting"_s);
    options.remove(u"ImpositionBooklet_Fitting"_s);
    if (has(options, kImpositionJoinedMode)) {
        for (const ModeMapping& mapping : kModes) {
            // A mode outside the table writes neither canonical key, but the joined key is removed
            // all the same.
            if (mode == QStringView(mapping.internal)) {
                set(options, u"ImpositionMode"_s, QString::fromUtf16(mapping.mode));
                set(options, u"ImpositionCustomMode"_s, QString::fromUtf16(mapping.customMode));
            }
        }
        options.remove(kImpositionJoinedMode);
    }
    if (mode == u"Nup"_s || mode == u"Booklet"_s) {
        if (mode == u"Nup"_s)
            convertNupToCanonical(options);
        else
            convertBookletToCanonical(options);
        // Follows the mode's own conversion, which does not need the sheet keys.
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
    // Removed in both branches, so that no internal key remains in the canonical form.
    for (const QString& key : {u"ImpositionNup_NumOfPages"_s, u"ImpositionBooklet_LayoutBaseFile"_s,
                               u"ImpositionBooklet_CreepTotalOffset"_s})
        options.remove(key);
}

void PrintOptionConverter::convertToInternalImpositionKeyword(PlistDict& options)
{
    // An empty dictionary stays empty; the defaults written below would otherwise turn it into one
    // with settings.
    if (options.isEmpty())
        return;
    // "Off" is also the result for "Job" with a custom mode other than "Nup" or "Booklet". If one
    // of the two mode keys is missing, the joined key is not written at all.
    QString mode = u"Off"_s;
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
    // These defaults are written whatever the mode, so the three internal keys exist after each
    // conversion of a dictionary that is not empty.
    QString pages = u"2up"_s;
    QString binding = u"Left"_s;
    QString creep = u"0.00"_s;
    if (mode == u"Nup"_s) {
        const QString layout = text(options, u"LayoutRepeatX"_s) + u'_' + text(options, u"LayoutRepeatY"_s) + u'_' +
                               text(options, u"SheetDirection"_s);
        // The three canonical keys are put together in the table's own form: 2, 1 and "Landscape"
        // give "2_1_Landscape", which is "2up". A layout that fits no row also stays "2up".
        for (const NupRow& row : kNupRows) {
            if (layout == QStringView(row.portraitLayout) || layout == QStringView(row.landscapeLayout))
                pages = QString::fromUtf16(row.pages);
        }
    } else if (mode == u"Booklet"_s) {
        if (text(options, u"LayoutBaseFile"_s) == kRightBindingFile)
            binding = u"Right"_s;
        // An offset of 5 mm was stored as 2835 units, which is 5.0006 mm and rounds back to 5.
        creep = convertCepToMm(QString::number(options.value(u"BackMargin"_s).toInt64()));
    }
    set(options, u"ImpositionNup_NumOfPages"_s, pages);
    set(options, u"ImpositionBooklet_LayoutBaseFile"_s, binding);
    set(options, u"ImpositionBooklet_CreepTotalOffset"_s, creep);
    // Must stay at the end, since the layout, binding and back margin are read from these keys
    // above. "FascicleMode", "NumberOfFascicle", "RotationAngle", "NupLayout" and
    // "ImpositionAutoDuplex" are not in the list and remain in the dictionary.
    for (const char16_t* key :
         {u"LayoutRepeatX", u"LayoutRepeatY", u"LayoutBaseFile", u"CreepSetting", u"BackMargin", u"CreepTotalOffset",
          u"CreepInitialOffsetX", u"FinishSheetDirection", u"FinishFixedForm", u"FinishedSizeName",
          u"FinishedSizeHeight", u"FinishedSizeWidth", u"SheetDirection", u"FixedForm", u"SheetSizeName",
          u"SheetSizeHeight", u"SheetSizeWidth"})
        options.remove(QString::fromUtf16(key));
}
