// Option dictionaries' keys: joined keys split and joined, creases reversed and mirrored, the
// scale-to-fit value, graphics treatment, magnification and the overlay object masks.
#include "FernQuill/Conversion/PrintOptionConverter.h"

#include "FernQuill/Conversion/PrintOptionConverter+Private.h"
#include "Platform/Log.h"

#include <QtNumeric>

using namespace Qt::StringLiterals;
using namespace PrintOptionConverterPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// Ties the suffix of an option key ("Photo" in "SpTonerOverlayObjectFrontPhoto") to the bits that
// stand for it in the mask of one side.
struct OverlayFlag {
    const char16_t* name;
    int bits;
};
// The bit pairs do not overlap (48 + 3 + 12 = 63), which lets the masks be built with OR and each
// name be tested alone. A new entry must keep to unused bits.
constexpr OverlayFlag kOverlayFlags[] = {{u"Photo", 48}, {u"Text", 3}, {u"Drawing", 12}};
const QStringList kOverlaySides = {u"Front"_s, u"Back"_s};

} // namespace

// ================= keys =================

void PrintOptionConverter::splitKeyword(PlistDict& options, const QString& joinedMainKeyword)
{
    if (!nonEmpty(options, joinedMainKeyword))
        return;
    const QStringList keys = joinedMainKeyword.split(u'_');
    const QStringList values = text(options, joinedMainKeyword).split(u'_');
    // All or nothing: key "A_B" with value "x_y" gives A = x and B = y, while "x_y_z" has three
    // parts for two keys and leaves the dictionary as it was, joined key included.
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
    for (const QString& key : keys) {
        // The parts are all checked before anything is removed, so one missing or empty part
        // leaves the dictionary unchanged.
        if (!nonEmpty(options, key))
            return;
        // A boolean part is joined as "True" or "False"; splitKeyword later gives it back as that
        // text, not as a boolean.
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
    // A value without a partner is not moved; both keys must be present for a swap.
    if (!first || !second)
        return;
    // Both values are copied before the first insert, which replaces what key1 held while key2
    // still needs it.
    const PlistValue value1 = *first;
    const PlistValue value2 = *second;
    options.insert(key1, value2);
    options.insert(key2, value1);
}

void PrintOptionConverter::swapCreaseKeyword(PlistDict& options)
{
    if (!nonEmpty(options, u"CreaseNum"_s))
        return;
    const qint64 count = options.value(u"CreaseNum"_s).toInt64();
    // With a count of 3, crease 1 trades places with 3 and crease 2 stays. A count outside 2 to 5
    // skips the reversal, but the mirroring below still runs.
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
    // Goes over all five positions whatever the count says, skipping absent and empty ones. With a
    // length of 420 a position of 100 becomes 320, and a second run makes it 100 again.
    for (const QString& key : kCreasePositionKeys) {
        // A difference outside the integer range leaves the position as it is: off the paper
        // either way, so the consistency check refuses it.
        qint64 mirrored = 0;
        if (nonEmpty(options, key) && !qSubOverflow(length, options.value(key).toInt64(), &mirrored))
            setNumber(options, key, mirrored);
    }
}

void PrintOptionConverter::saveScaleToFitValue(PlistDict& options)
{
    const QString mode = text(options, kImpositionJoinedMode);
    const bool hasMode = has(options, kImpositionJoinedMode);
    // "False" stands unless the mode is exactly "Nup" or "Booklet" and that mode's own fitting key
    // is present. "Fitting" is written in every case, so an earlier value does not survive.
    PlistValue fitting(u"False"_s);
    if (hasMode && mode == u"Nup"_s && has(options, u"ImpositionNup_Fitting"_s))
        fitting = options.value(u"ImpositionNup_Fitting"_s);
    else if (hasMode && mode == u"Booklet"_s && has(options, u"ImpositionBooklet_Fitting"_s))
        fitting = options.value(u"ImpositionBooklet_Fitting"_s);
    options.insert(u"Fitting"_s, fitting);
}

void PrintOptionConverter::setupScaleToFitValue(PlistDict& options)
{
    // The way back from saveScaleToFitValue: "Fitting" is copied to the key of the current mode
    // and stays in the dictionary. Other modes have no fitting key and get none.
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
    // "JobText" becomes Job and Text, "JobImage" becomes Job and Image, and any other value, an
    // empty one included, becomes System and Image.
    const bool isJob = value == u"JobImage"_s || value == u"JobText"_s;
    set(options, u"GraphicsTreatmentBase"_s, isJob ? u"Job"_s : u"System"_s);
    set(options, u"GraphicsTreatmentMode"_s, value == u"JobText"_s ? u"Text"_s : u"Image"_s);
}

void PrintOptionConverter::convertToInternalGraphicsTreatmentEx(PlistDict& options)
{
    if (!has(options, u"GraphicsTreatmentBase"_s) || !has(options, u"GraphicsTreatmentMode"_s))
        return;
    // The base is tested first, so System wins whatever the mode says. Any other base counts as a
    // job, with "JobImage" unless the mode is "Text".
    QString value = u"JobImage"_s;
    if (text(options, u"GraphicsTreatmentBase"_s) == u"System"_s)
        value = u"System"_s;
    else if (text(options, u"GraphicsTreatmentMode"_s) == u"Text"_s)
        value = u"JobText"_s;
    set(options, u"GraphicsTreatmentEx"_s, value);
}

void PrintOptionConverter::convertToCanonicalMagnification(PlistDict& options)
{
    // One decimal is kept by scaling: "70.7" becomes "707". Nothing marks which form a value is
    // in, so a second run would scale it again, to "7070".
    if (nonEmpty(options, u"Magnification"_s))
        set(options, u"Magnification"_s, scaledToInteger(text(options, u"Magnification"_s), 10));
}

void PrintOptionConverter::convertToInternalMagnification(PlistDict& options)
{
    // Undoes the scaling with exactly one decimal: "707" gives "70.7" and "1000" gives "100.0".
    if (nonEmpty(options, u"Magnification"_s))
        set(options, u"Magnification"_s,
            QString::number(double(options.value(u"Magnification"_s).toInt64()) / 10, 'f', 1));
}

void PrintOptionConverter::convertToCanonicalSpecifiedObject(PlistDict& options)
{
    for (const QString& side : kOverlaySides) {
        const QString mask = u"SpTonerOverlayObject"_s + side;
        int bits = 0;
        for (const OverlayFlag& flag : kOverlayFlags) {
            // Only the text "True" sets bits; a missing key or a boolean value does not. Photo and
            // Text together give 48 + 3 = 51, and a side with nothing set still gets a mask of
            // "0".
            if (isString(options, mask + QString::fromUtf16(flag.name), u"True"_s))
                bits |= flag.bits;
        }
        setNumber(options, mask, bits);
    }
}

void PrintOptionConverter::convertToInternalSpecifiedObject(PlistDict& options)
{
    // Both masks are needed: with one missing or empty, neither side is expanded.
    if (!nonEmpty(options, u"SpTonerOverlayObjectFront"_s) || !nonEmpty(options, u"SpTonerOverlayObjectBack"_s))
        return;
    for (const QString& side : kOverlaySides) {
        const QString mask = u"SpTonerOverlayObject"_s + side;
        // Only the low byte is looked at. A name is "True" when both of its bits are set: 51 gives
        // Photo and Text, while 16 alone does not give Photo.
        const int bits = int(options.value(mask).toInt64() & 0xFF);
        for (const OverlayFlag& flag : kOverlayFlags)
            set(options, mask + QString::fromUtf16(flag.name), trueOrFalse((bits & flag.bits) == flag.bits));
    }
}

bool PrintOptionConverter::mediaTypeWeightValueExist(const PlistDict& options)
{
    return !has(options, u"MediaTypeWeightValue"_s);
}
