// The internal form of the panes and the canonical form of the PPD options, both ways.
#include "FernQuill/Conversion/PrintOptionConverter.h"

#include "Common/DecimalCommaLanguage.h"
#include "FernQuill/Conversion/EncDec.h"
#include "FernQuill/Conversion/PrintOptionConverter+Private.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/SystemInfo.h"

using namespace Qt::StringLiterals;
using namespace PrintOptionConverterPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

// ================= internal <-> canonical =================

namespace {

// ---- key tables ----

const QString kPaperTypeTwo = u"PaperType_MediaTypeTabbed"_s;
// The key is the six option names run together with underscores. The shorter key above holds the
// first two of them, and convertToInternalPpdKeyword picks between the two forms.
const QString kPaperTypeSix =
    u"PaperType_MediaTypeTabbed_MediaTypeCoatingMaterial_MediaTypePreprinted_MediaTypeDrilled_PaperTypeCustomNumber"_s;
// The same six options for the bypass tray, each name ending in Bypass. There is no short form, so
// this key is joined unconditionally.
const QString kPaperTypeBypass =
    u"PaperTypeBypass_MediaTypeTabbedBypass_MediaTypeCoatingMaterialBypass_MediaTypePreprintedBypass_"
    u"MediaTypeDrilledBypass_PaperTypeCustomNumberBypass"_s;
const QString kSpTonerFront = u"SpTonerSpecifyColorFront_SpTonerColorFront"_s;
const QString kSpTonerBack = u"SpTonerSpecifyColorBack_SpTonerColorBack"_s;

// Encoded on the way to canonical form and decoded on the way back; a password option missing from
// this list would pass through both conversions unchanged.
const QStringList kPasswordKeys = {u"SecPrintPassword"_s, u"RscPassword"_s, u"AuthJobPassword"_s};
// Custom paper sizes are also inputs of the imposition conversion, which reads them as integers in
// 1/14400 inch.
const QStringList kPaperSizeKeys = {u"ChgPrintPaperSizeLength"_s, u"ChgPrintPaperSizeWidth"_s};
const QStringList kFormPositionKeys = {u"ImpositionFormPositionWidth"_s, u"ImpositionFormPositionLength"_s,
                                       u"FormPositionWidth"_s, u"FormPositionLength"_s};
const QStringList kTrimKeys = {u"TopAndTailTrimFinishSize"_s, u"TopAndTailTrimRearCutSize"_s,
                               u"TopAndTailTrimFrontCutSize"_s, u"TrimmerFinishedSize"_s, u"TrimmerCutSize"_s};
const QStringList kPrintPositionKeys = {u"PrintPositionFrontWidth"_s, u"PrintPositionFrontLength"_s,
                                        u"PrintPositionBackWidth"_s, u"PrintPositionBackLength"_s};
const QStringList kPrintPositionMagKeys = {u"PrintPositionFrontWidthMag"_s, u"PrintPositionFrontLengthMag"_s,
                                           u"PrintPositionBackWidthMag"_s, u"PrintPositionBackLengthMag"_s};
// Carried as thousandths in canonical form and shown with three decimals; the factor and the
// divisor at the two call sites must stay equal.
const QStringList kLineWidthKeys = {u"HairLineWarningPoint"_s, u"MinimumLineWidthValue"_s};
// Carried as hundredths in canonical form and shown with two decimals.
const QStringList kColorReplaceKeys = {u"SpTonerColorReplaceCyanFront"_s,   u"SpTonerColorReplaceMagentaFront"_s,
                                       u"SpTonerColorReplaceYellowFront"_s, u"SpTonerColorReplaceBlackFront"_s,
                                       u"SpTonerColorReplaceCyanBack"_s,    u"SpTonerColorReplaceMagentaBack"_s,
                                       u"SpTonerColorReplaceYellowBack"_s,  u"SpTonerColorReplaceBlackBack"_s};
const QString kSpotNameList = u"TwoColorPressSimulationSpotSpotName"_s;
const QStringList kSpotNameKeys = {u"TwoColorPressSimulationCSpotName"_s, u"TwoColorPressSimulationMSpotName"_s,
                                   u"TwoColorPressSimulationYSpotName"_s, u"TwoColorPressSimulationKSpotName"_s};

// Pairs a tray option with the option that tells how a stack in that tray is chosen.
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
// HolesMulti is allowed for the four plain sides but not for MixSize, which has its own shorter
// list below.
const QStringList kPunchHoles = {u"Holes2"_s, u"Holes3"_s, u"Holes4"_s, u"HolesMulti"_s};
const QStringList kMixSizeHoles = {u"Holes2"_s, u"Holes3"_s, u"Holes4"_s};

// Swaps decimal commas and points in the spot values. Nothing is touched, the four single keys
// included, unless the list key is present and the language writes decimals with a comma.
void convertSpotNames(PlistDict& options, bool toCanonical)
{
    if (!has(options, kSpotNameList) || !isDecimalCommaLanguage())
        return;
    QString list = text(options, kSpotNameList);
    // The order of the two replacements matters. "12,5;30" becomes "12.5;30" and then "12.5,30";
    // turning the semicolons into commas first would make the separators into points as well. The
    // way back frees the comma first for the same reason.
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

// Cuts a joined value into side and holes: "LeftHoles2" gives Punch Left and PunchHoles Holes2. A
// value that fits no allowed pair, such as "MixSizeHolesMulti", gives None for both.
void splitPunch(PlistDict& options)
{
    const QString key = u"Punch_PunchHoles"_s;
    if (!has(options, key))
        return;
    const QString value = text(options, key);
    QString side = u"None"_s;
    QString holes = u"None"_s;
    for (const QString& s : kPunchSides + QStringList{u"MixSize"_s}) {
        const QString suffix = value.mid(s.size());
        const QStringList& allowed = s == u"MixSize"_s ? kMixSizeHoles : kPunchHoles;
        // The remainder was cut by length alone, so it means something only together with the
        // prefix test. No side is a prefix of another, hence at most one pass matches and the loop
        // needs no break.
        if (value.startsWith(s) && allowed.contains(suffix)) {
            side = s;
            holes = suffix;
        }
    }
    set(options, u"Punch"_s, side);
    set(options, u"PunchHoles"_s, holes);
    options.remove(key);
}

// The reverse of splitPunch. With only one of the two keys present it leaves the dictionary alone;
// a pair that is not allowed, such as Left with None, joins to plain "None".
void joinPunch(PlistDict& options)
{
    if (!has(options, u"Punch"_s) || !has(options, u"PunchHoles"_s))
        return;
    const QString side = text(options, u"Punch"_s);
    const QString holes = text(options, u"PunchHoles"_s);
    const bool valid = (kPunchSides.contains(side) && kPunchHoles.contains(holes)) ||
                       (side == u"MixSize"_s && kMixSizeHoles.contains(holes));
    set(options, u"Punch_PunchHoles"_s, valid ? side + holes : u"None"_s);
    options.remove(u"Punch"_s);
    options.remove(u"PunchHoles"_s);
}

// The panes' joined page order and the two options it stands for; read both ways.
struct PageOrder {
    const char16_t* joined;
    const char16_t* order;
    const char16_t* outputMode;
};
// Every joined name and every pair of order and output mode occurs once, so a search in either
// direction finds at most one row. A new row has to keep both unique.
constexpr PageOrder kPageOrders[] = {
    {u"FaceDown", u"Normal", u"FaceDown"},
    {u"FaceUp", u"Normal", u"FaceUp"},
    {u"FaceUpReverse", u"Reverse", u"FaceUp"},
    {u"FaceDownReverse", u"Reverse", u"FaceDown"},
};

// "FaceUpReverse" becomes PageOrder Reverse and OutputMode FaceUp. A value outside the table keeps
// the starting pair, Normal and FaceUp.
void splitPageOrder(PlistDict& options)
{
    if (!has(options, u"PageOrder_new"_s))
        return;
    const QString value = text(options, u"PageOrder_new"_s);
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

// Needs both keys; with one missing, nothing is joined or removed.
void joinPageOrder(PlistDict& options)
{
    if (!has(options, u"PageOrder"_s) || !has(options, u"OutputMode"_s))
        return;
    const QString order = text(options, u"PageOrder"_s);
    const QString mode = text(options, u"OutputMode"_s);
    // A pair the table does not hold joins as face down.
    QString value = u"FaceDown"_s;
    for (const PageOrder& row : kPageOrders) {
        if (order == QStringView(row.order) && mode == QStringView(row.outputMode))
            value = QString::fromUtf16(row.joined);
    }
    set(options, u"PageOrder_new"_s, value);
    options.remove(u"PageOrder"_s);
    options.remove(u"OutputMode"_s);
}

// Replaces each non-empty password by its encoded text in place. A failure throws, which ends the
// whole conversion: the dictionary then keeps the steps already done, so a caller that catches the
// exception should not go on using it as canonical options.
void encodePasswords(PlistDict& options)
{
    for (const QString& key : kPasswordKeys) {
        if (!nonEmpty(options, key))
            continue;
        // A fresh zeroed buffer for each key keeps one password's bytes from trailing into the
        // next.
        char buffer[kEncDecBufferSize] = {};
        if (encode(text(options, key).toUtf8().constData(), buffer) != 0) {
            Platform::Log::line(u"###### encode error"_s);
            throw Platform::Exception(u"Error"_s, u"msgFailToEncodePassword"_s);
        }
        set(options, key, QString::fromUtf8(buffer));
    }
}

// Unlike encoding, a failure here does not throw, so one unreadable password does not stop the
// other options from being converted.
void decodePasswords(PlistDict& options)
{
    for (const QString& key : kPasswordKeys) {
        if (!nonEmpty(options, key))
            continue;
        char buffer[kEncDecBufferSize] = {};
        if (decode(text(options, key).toUtf8().constData(), buffer) != 0) {
            // The stored text is never shown; the field comes back empty.
            Platform::Log::line(u"###### decode error"_s);
            // Drops whatever the failed call may have left in the buffer, making the value set
            // below an empty string.
            buffer[0] = '\0';
        }
        set(options, key, QString::fromUtf8(buffer));
    }
}

// TrayStk means the stack is picked by name; any other non-empty tray gives Property. An unset
// tray leaves its stack type as it was.
void setStackTypes(PlistDict& options)
{
    for (const TrayKeys& keys : kTrayKeys) {
        const QString tray = QString::fromUtf16(keys.tray);
        if (nonEmpty(options, tray))
            set(options, QString::fromUtf16(keys.stackType),
                text(options, tray) == u"TrayStk"_s ? u"Name"_s : u"Property"_s);
    }
}

// Folds the RenderingProfile switch into RenderingProfileType and removes it. When the switch is
// not True, no profile name is given and the type still says PrinterStandard, the type becomes
// ICC; the consistency check then sees a type that needs a name and asks for RenderingProfileName.
void convertRenderingProfileToCanonical(PlistDict& options)
{
    if (!has(options, u"RenderingProfile"_s))
        return;
    if (isString(options, u"RenderingProfile"_s, u"True"_s))
        set(options, u"RenderingProfileType"_s, u"PrinterStandard"_s);
    else if (!nonEmpty(options, u"RenderingProfileName"_s) &&
             text(options, u"RenderingProfileType"_s) == u"PrinterStandard"_s)
        set(options, u"RenderingProfileType"_s, u"ICC"_s);
    options.remove(u"RenderingProfile"_s);
}

void convertScaled(PlistDict& options, const QStringList& keys, float factor)
{
    for (const QString& key : keys) {
        if (nonEmpty(options, key))
            set(options, key, scaledToInteger(text(options, key), factor));
    }
}

// Divides as double, so no fraction is lost before formatting: 250 with divisor 1000 and three
// decimals gives "0.250", and 55 with divisor 100 and two decimals gives "0.55". Empty values stay
// empty instead of becoming zero.
void convertUnscaled(PlistDict& options, const QStringList& keys, int divisor, int decimals)
{
    for (const QString& key : keys) {
        if (nonEmpty(options, key))
            set(options, key, QString::number(double(options.value(key).toInt64()) / divisor, 'f', decimals));
    }
}

} // namespace

// Rewrites the dictionary in place, step by step. With convertCustomFlg false, passwords, custom
// paper sizes, form positions and print positions keep the text they came with, while crease and
// trim lengths are still converted. The steps are not meant to be repeated on their own result, as
// lengths would be scaled twice.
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
    for (const QString& key : {kPaperTypeTwo, kPaperTypeSix, kPaperTypeBypass})
        splitKeyword(options, key);
    // The type does not survive into canonical form. Login is therefore resolved to the actual
    // login name now; for other types the user id already in the dictionary stands.
    if (has(options, u"AuthJobUserIdType"_s)) {
        if (text(options, u"AuthJobUserIdType"_s) == u"Login"_s)
            set(options, u"AuthJobUserId"_s, Platform::SystemInfo::shared().loginName());
        options.remove(u"AuthJobUserIdType"_s);
    }
    splitKeyword(options, kSpTonerFront);
    splitKeyword(options, kSpTonerBack);
    // Must precede the imposition step, which computes finished sizes from these values and copies
    // them into the sheet size.
    if (convertCustomFlg)
        convertEach(options, kPaperSizeKeys + kFormPositionKeys, convertMmToCep);
    convertEach(options, kCreasePositionKeys + kTrimKeys, convertMmToCep);
    if (convertCustomFlg) {
        convertEach(options, kPrintPositionKeys, convertMmToCep);
        convertEach(options, kPrintPositionMagKeys, convertMagToQORA);
    }
    convertScaled(options, kLineWidthKeys, 1000);
    convertScaled(options, kColorReplaceKeys, 100);
    convertToCanonicalImpositionKeyword(options);
    // Runs after the crease lengths are converted, and the way back runs it before converting them
    // again, so both calls see canonical lengths.
    swapCreaseKeyword(options);
}

// Undoes the canonical form for the panes. There is no flag here: passwords are decoded and custom
// lengths converted on every call.
void PrintOptionConverter::convertToInternalPpdKeyword(PlistDict& options)
{
    swapCreaseKeyword(options);
    // ICC and Measurement switch RenderingProfile to False; any other type, an empty one included,
    // gives True.
    if (has(options, u"RenderingProfileType"_s)) {
        const QString type = text(options, u"RenderingProfileType"_s);
        set(options, u"RenderingProfile"_s, trueOrFalse(type != u"ICC"_s && type != u"Measurement"_s));
    }
    convertSpotNames(options, false);
    joinPunch(options);
    joinPageOrder(options);
    decodePasswords(options);
    // The way to canonical form tries both joined keys, but only one may be produced here, and the
    // presence of media weight values decides which.
    joinKeyword(options, mediaTypeWeightValueExist(options) ? kPaperTypeSix : kPaperTypeTwo);
    joinKeyword(options, kPaperTypeBypass);
    convertEach(options, kPaperSizeKeys, convertCepToMm);
    joinKeyword(options, kSpTonerFront);
    joinKeyword(options, kSpTonerBack);
    convertEach(options, kFormPositionKeys + kCreasePositionKeys + kTrimKeys + kPrintPositionKeys, convertCepToMm);
    convertEach(options, kPrintPositionMagKeys, convertQORAToMag);
    convertUnscaled(options, kLineWidthKeys, 1000, 3);
    convertUnscaled(options, kColorReplaceKeys, 100, 2);
    // Converts BackMargin to millimetres itself, which is why that key is in none of the length
    // lists above.
    convertToInternalImpositionKeyword(options);
    setupScaleToFitValue(options);
    convertToInternalGraphicsTreatmentEx(options);
    convertToInternalMagnification(options);
    convertToInternalSpecifiedObject(options);
}
