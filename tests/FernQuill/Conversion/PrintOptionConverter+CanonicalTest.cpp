/*
 * Checks the conversion of option dictionaries between the internal form and the canonical form,
 * mostly by converting one way, looking at the result and converting the same dictionary back.
 * Both conversions edit the dictionary in place, so the second call works on what the first one
 * left. Some values change on the round trip, such as in their number of decimals, and those rows
 * state the returned text separately. The language setting and the encoding library are state
 * outside the dictionary: the fixture sets the first before each test, and the tests that need the
 * second load it themselves.
 */
#include "FernQuill/Conversion/PrintOptionConverter.h"

#include "FernQuill/Conversion/EncDec.h"
#include "LogCapture.h"
#include "OptionStrings.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"
#include "PrintOptionConverterTest.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// ---------------- internal <-> canonical ----------------

class PrintOptionConverterFormTest : public ::testing::Test {
protected:
    // Spot names convert differently by language, so each test starts from English whatever an
    // earlier one stored.
    void SetUp() override { setLanguage(u"en"_s); }
    static void setLanguage(const QString& language)
    {
        // The preference is a list of languages, so even a single language is wrapped in an array.
        Platform::UserDefaults::standardUserDefaults().setObject(PlistValue(Platform::PlistArray{PlistValue(language)}),
                                                                 u"AppleLanguages"_s);
    }
    // Zero means that the library was loaded. ASSERT_EQ needs a function returning void, and when
    // it fails it ends this helper, not the test that called it.
    static void loadLibrary() { ASSERT_EQ(loadEncDec(FERN_SAMPLE_BUNDLE "/Contents/Resources"), 0); }
};

// Each key has its own scale and its own number of decimals on the way back, which is why the
// returned text may differ from the input: "0.25" becomes 250 and returns as "0.250".
TEST_F(PrintOptionConverterFormTest, ScalesNumbersBothWays)
{
    struct Case {
        const char16_t* key;
        const char16_t* internal;
        const char16_t* canonical;
        const char16_t* back;
    };
    // Magnification is multiplied by 10, but PrintPositionFrontWidthMag stores the distance from
    // 100: (102.5 - 100) * 10 = 25. The length rows fit a factor of 14400 / 25.4, about 566.93. So
    // "10.00" gives 5669.29 and is stored as 5669, and 5669 divided by the factor is 9.9995, which
    // two decimals show as "10.00" again. Negative lengths keep their sign: -2.5 gives -1417.
    const Case cases[] = {
        {u"Magnification", u"102.5", u"1025", u"102.5"},
        {u"PrintPositionFrontWidthMag", u"102.5", u"25", u"102.5"},
        {u"HairLineWarningPoint", u"0.25", u"250", u"0.250"},
        {u"MinimumLineWidthValue", u"1.5", u"1500", u"1.500"},
        {u"SpTonerColorReplaceCyanFront", u"12.34", u"1234", u"12.34"},
        {u"ChgPrintPaperSizeWidth", u"210", u"119055", u"210.00"},
        {u"PrintPositionBackLength", u"-2.5", u"-1417", u"-2.50"},
        {u"TrimmerCutSize", u"10.00", u"5669", u"10.00"},
        {u"Magnification", u"", u"", u""}, // empty values are skipped
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf16(c.key);
        SCOPED_TRACE(key.toStdString() + " " + QString::fromUtf16(c.internal).toStdString());
        PlistDict options;
        options.insert(key, PlistValue(QString::fromUtf16(c.internal)));
        Converter::convertToCanonicalPpdKeyword(options, true);
        EXPECT_EQ(options.value(key), PlistValue(QString::fromUtf16(c.canonical)));
        // This works on the canonical value produced above, so a loss of precision in the first
        // step would show in the returned text.
        Converter::convertToInternalPpdKeyword(options);
        EXPECT_EQ(options.value(key), PlistValue(QString::fromUtf16(c.back)));
    }
}

// A combined value is replaced by its separate parts on the way out and put together again on the
// way back. The combined key and its parts must not exist side by side after either step.
TEST_F(PrintOptionConverterFormTest, SplitsAndJoinsValueTables)
{
    struct Case {
        const char16_t* key;
        const char16_t* internal;
        PlistDict canonical;
        const char16_t* back;
    };
    // Two rows hold values that the tables do not know. "MixSizeHolesMulti" splits to None and
    // None, so it returns as "None", and "Sideways" splits to Normal and FaceUp, so it returns as
    // "FaceUp". The other rows return unchanged. Values may run together, as in "LeftHolesMulti",
    // or be divided by an underscore, as in "True_Clear".
    const Case cases[] = {
        {u"Punch_PunchHoles", u"MixSizeHoles4", strings({{u"Punch", u"MixSize"}, {u"PunchHoles", u"Holes4"}}),
         u"MixSizeHoles4"},
        {u"Punch_PunchHoles", u"LeftHolesMulti", strings({{u"Punch", u"Left"}, {u"PunchHoles", u"HolesMulti"}}),
         u"LeftHolesMulti"},
        {u"Punch_PunchHoles", u"MixSizeHolesMulti", strings({{u"Punch", u"None"}, {u"PunchHoles", u"None"}}), u"None"},
        {u"PageOrder_new", u"FaceUpReverse", strings({{u"PageOrder", u"Reverse"}, {u"OutputMode", u"FaceUp"}}),
         u"FaceUpReverse"},
        {u"PageOrder_new", u"FaceDown", strings({{u"PageOrder", u"Normal"}, {u"OutputMode", u"FaceDown"}}),
         u"FaceDown"},
        {u"PageOrder_new", u"FaceDownReverse", strings({{u"PageOrder", u"Reverse"}, {u"OutputMode", u"FaceDown"}}),
         u"FaceDownReverse"},
        {u"PageOrder_new", u"FaceUp", strings({{u"PageOrder", u"Normal"}, {u"OutputMode", u"FaceUp"}}), u"FaceUp"},
        {u"PageOrder_new", u"Sideways", strings({{u"PageOrder", u"Normal"}, {u"OutputMode", u"FaceUp"}}), u"FaceUp"},
        {u"SpTonerSpecifyColorFront_SpTonerColorFront", u"True_Clear",
         strings({{u"SpTonerSpecifyColorFront", u"True"}, {u"SpTonerColorFront", u"Clear"}}), u"True_Clear"},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf16(c.key);
        SCOPED_TRACE(QString::fromUtf16(c.internal).toStdString());
        PlistDict options;
        options.insert(key, PlistValue(QString::fromUtf16(c.internal)));
        Converter::convertToCanonicalPpdKeyword(options, true);
        // The joined key has to go, or the dictionary would describe the same setting twice.
        EXPECT_FALSE(options.contains(key));
        for (const auto& [k, v] : c.canonical)
            EXPECT_EQ(options.value(k), v) << k.toStdString();
        Converter::convertToInternalPpdKeyword(options);
        EXPECT_EQ(options.value(key), PlistValue(QString::fromUtf16(c.back)));
        // The parts were consumed by the join, so none of them may be left behind.
        for (const auto& [k, v] : c.canonical)
            EXPECT_FALSE(options.contains(k)) << k.toStdString();
    }
    // Pairs outside the table join as "None".
    PlistDict mixed = strings({{u"Punch", u"MixSize"}, {u"PunchHoles", u"HolesMulti"}});
    // Both values are known in other pairs, MixSize with Holes4 and Left with HolesMulti, but the
    // lookup needs the pair as a whole.
    Converter::convertToInternalPpdKeyword(mixed);
    EXPECT_EQ(mixed.value(u"Punch_PunchHoles"_s), PlistValue(u"None"_s));
    // A page order pair outside the table joins as face down.
    PlistDict sideways = strings({{u"PageOrder", u"Sideways"}, {u"OutputMode", u"FaceUp"}});
    // The fallback differs by direction: an unknown joined value splits as face up, as the
    // "Sideways" row above shows, while an unknown pair joins as face down even though OutputMode
    // says FaceUp.
    Converter::convertToInternalPpdKeyword(sideways);
    EXPECT_EQ(sideways.value(u"PageOrder_new"_s), PlistValue(u"FaceDown"_s));
}

TEST_F(PrintOptionConverterFormTest, SplitWithWrongPartCountStaysJoinedAndLogs)
{
    Platform::LogCapture log;
    PlistDict options = strings({{u"PaperType_MediaTypeTabbed", u"Plain_Tab_Extra"}});
    // The key names two parts but the value has three, so the parts cannot be assigned. The entry
    // is left exactly as it was, with no half-written keys, and one line is logged.
    Converter::splitKeyword(options, u"PaperType_MediaTypeTabbed"_s);
    EXPECT_EQ(options, strings({{u"PaperType_MediaTypeTabbed", u"Plain_Tab_Extra"}}));
    EXPECT_EQ(log.lines().size(), 1);
}

// The presence of MediaTypeWeightValue decides how many of the paper type keys are joined.
TEST_F(PrintOptionConverterFormTest, JoinsPaperTypesByWeightPresence)
{
    const PlistDict six = strings({{u"PaperType", u"Plain"},
                                   {u"MediaTypeTabbed", u"False"},
                                   {u"MediaTypeCoatingMaterial", u"None"},
                                   {u"MediaTypePreprinted", u"False"},
                                   {u"MediaTypeDrilled", u"False"},
                                   {u"PaperTypeCustomNumber", u"0"}});
    // The conversion edits its argument, so each case starts from a fresh copy of the six values.
    PlistDict options = six;
    // Without a weight the six values are joined in the order of the names in the combined key,
    // giving "Plain_False_None_False_False_0".
    Converter::convertToInternalPpdKeyword(options);
    EXPECT_EQ(at(options, u"PaperType_MediaTypeTabbed_MediaTypeCoatingMaterial_MediaTypePreprinted_MediaTypeDrilled_"
                          u"PaperTypeCustomNumber"),
              u"Plain_False_None_False_False_0"_s);

    options = six;
    // With a weight present just the first two are joined, and MediaTypeDrilled, for one, keeps
    // its own key.
    options.insert(u"MediaTypeWeightValue"_s, PlistValue(u"80"_s));
    Converter::convertToInternalPpdKeyword(options);
    EXPECT_EQ(at(options, u"PaperType_MediaTypeTabbed"), u"Plain_False"_s);
    EXPECT_EQ(at(options, u"MediaTypeDrilled"), u"False"_s);

    options = six;
    // The join needs its full set. With one component gone, PaperType must survive under its own
    // name instead of vanishing into an incomplete value.
    options.remove(u"MediaTypeDrilled"_s);
    Converter::convertToInternalPpdKeyword(options);
    EXPECT_EQ(at(options, u"PaperType"), u"Plain"_s) << "a missing component leaves all six apart";
}

TEST_F(PrintOptionConverterFormTest, ReversesAndMirrorsCreases)
{
    PlistDict options = strings({{u"CreaseNum", u"4"},
                                 {u"ChgPrintPaperSizeLength", u"1000"},
                                 {u"CreasePosition1", u"100"},
                                 {u"CreasePosition2", u"200"},
                                 {u"CreasePosition3", u"300"},
                                 {u"CreasePosition4", u"400"},
                                 {u"CreaseDirection1", u"Up"},
                                 {u"CreaseDirection4", u"Down"}});
    // Each position is measured from the other edge and the numbering is reversed, so the
    // positions still rise: position 1 becomes 1000 - 400 = 600 and position 4 becomes 1000 - 100
    // = 900. Direction 1 comes out as Down, the value direction 4 had.
    Converter::swapCreaseKeyword(options);
    EXPECT_EQ(at(options, u"CreasePosition1"), u"600"_s);
    EXPECT_EQ(at(options, u"CreasePosition2"), u"700"_s);
    EXPECT_EQ(at(options, u"CreasePosition3"), u"800"_s);
    EXPECT_EQ(at(options, u"CreasePosition4"), u"900"_s);
    EXPECT_EQ(at(options, u"CreaseDirection1"), u"Down"_s);
    // The swap is its own inverse, so a second call restores the positions and directions.
    Converter::swapCreaseKeyword(options);
    EXPECT_EQ(at(options, u"CreasePosition1"), u"100"_s);
    EXPECT_EQ(at(options, u"CreasePosition4"), u"400"_s);
    EXPECT_EQ(at(options, u"CreaseDirection1"), u"Up"_s);

    // A crease beyond the paper stays signed so that the check can refuse it.
    PlistDict outside =
        strings({{u"CreaseNum", u"1"}, {u"ChgPrintPaperSizeLength", u"1000"}, {u"CreasePosition1", u"1200"}});
    // 1000 - 1200 gives -200, and the second swap gives 1000 - (-200) = 1200. Clamping to 0 would
    // lose the original position.
    Converter::swapCreaseKeyword(outside);
    EXPECT_EQ(at(outside, u"CreasePosition1"), u"-200"_s);
    Converter::swapCreaseKeyword(outside);
    EXPECT_EQ(at(outside, u"CreasePosition1"), u"1200"_s);

    // A stored length and position whose difference leaves 64 bits keep the position as it is.
    PlistDict huge = strings(
        {{u"CreaseNum", u"1"}, {u"ChgPrintPaperSizeLength", u"9223372036854775807"}, {u"CreasePosition1", u"-5"}});
    Converter::swapCreaseKeyword(huge);
    EXPECT_EQ(at(huge, u"CreasePosition1"), u"-5"_s);
}

TEST_F(PrintOptionConverterFormTest, ConvertsOverlayMasksAndGraphicsTreatment)
{
    PlistDict options = strings({{u"SpTonerOverlayObjectFrontPhoto", u"True"},
                                 {u"SpTonerOverlayObjectFrontText", u"True"},
                                 {u"SpTonerOverlayObjectFrontDrawing", u"True"},
                                 {u"GraphicsTreatmentEx", u"JobText"}});
    // The three object flags of a side are folded into one number, and 63 stands for all three
    // being set. The back side has no flags here and still gets a mask, "0".
    Converter::convertToCanonicalPpdKeyword(options, true);
    EXPECT_EQ(at(options, u"SpTonerOverlayObjectFront"), u"63"_s);
    EXPECT_EQ(at(options, u"SpTonerOverlayObjectBack"), u"0"_s);
    EXPECT_EQ(at(options, u"GraphicsTreatmentBase"), u"Job"_s);
    EXPECT_EQ(at(options, u"GraphicsTreatmentMode"), u"Text"_s);

    PlistDict back = strings({{u"SpTonerOverlayObjectFront", u"51"},
                              {u"SpTonerOverlayObjectBack", u"12"},
                              {u"GraphicsTreatmentBase", u"System"},
                              {u"GraphicsTreatmentMode", u"Text"}});
    // 51 is binary 110011 and sets Photo and Text but not Drawing, while 12 is 001100 and sets
    // Drawing. Together they make up the 63 seen above. When the base is System the mode is
    // dropped, so System with Text returns as plain "System" and not as "SystemText".
    Converter::convertToInternalPpdKeyword(back);
    EXPECT_EQ(at(back, u"SpTonerOverlayObjectFrontPhoto"), u"True"_s);
    EXPECT_EQ(at(back, u"SpTonerOverlayObjectFrontText"), u"True"_s);
    EXPECT_EQ(at(back, u"SpTonerOverlayObjectFrontDrawing"), u"False"_s);
    EXPECT_EQ(at(back, u"SpTonerOverlayObjectBackDrawing"), u"True"_s);
    EXPECT_EQ(at(back, u"GraphicsTreatmentEx"), u"System"_s);
}

TEST_F(PrintOptionConverterFormTest, SetsProfileTypesAndStackTypes)
{
    PlistDict options = strings({{u"RenderingProfile", u"False"},
                                 {u"RenderingProfileType", u"PrinterStandard"},
                                 {u"SpotColorCorrectionProfile", u"UseOther"},
                                 {u"VKInputSlot", u"TrayStk"},
                                 {u"CoverPageTray", u"Tray2"},
                                 {u"SeparatorsTray", u""}});
    // RenderingProfile False wins over the stored PrinterStandard type and is itself removed,
    // leaving the type "ICC" to carry the setting. The stack types follow from the tray values:
    // TrayStk gives Name, Tray2 gives Property, and an empty tray gives no stack type at all.
    Converter::convertToCanonicalPpdKeyword(options, true);
    EXPECT_EQ(at(options, u"RenderingProfileType"), u"ICC"_s);
    EXPECT_FALSE(options.contains(u"RenderingProfile"_s));
    EXPECT_EQ(at(options, u"SpotColorCorrectionProfileType"), u"PrinterStandard"_s);
    EXPECT_EQ(at(options, u"StkType"), u"Name"_s);
    EXPECT_EQ(at(options, u"CoverPageStkType"), u"Property"_s);
    EXPECT_FALSE(options.contains(u"SeparatorsStkType"_s));
    // The flag is no longer in the dictionary, so False has to be recovered from the type.
    Converter::convertToInternalPpdKeyword(options);
    EXPECT_EQ(at(options, u"RenderingProfile"), u"False"_s);
}

TEST_F(PrintOptionConverterFormTest, ConvertsSpotNamesForDecimalCommaLanguages)
{
    struct Case {
        const char16_t* language;
        const char16_t* list;
        const char16_t* canonical;
    };
    // In German the comma is the decimal sign and the semicolon divides the list, so "1,5;2,0"
    // becomes "1.5,2.0". The commas have to turn into points before the semicolons turn into
    // commas, or the dividers would become points as well. In English the text is left alone.
    const Case cases[] = {{u"de", u"1,5;2,0", u"1.5,2.0"}, {u"en", u"1,5;2,0", u"1,5;2,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.language).toStdString());
        // Both conversions below must run under the same language, or the text would not return to
        // its first form.
        setLanguage(QString::fromUtf16(c.language));
        PlistDict options;
        options.insert(u"TwoColorPressSimulationSpotSpotName"_s, PlistValue(QString::fromUtf16(c.list)));
        options.insert(u"TwoColorPressSimulationCSpotName"_s, PlistValue(u"0,5"_s));
        Converter::convertToCanonicalPpdKeyword(options, true);
        EXPECT_EQ(at(options, u"TwoColorPressSimulationSpotSpotName"), QString::fromUtf16(c.canonical));
        Converter::convertToInternalPpdKeyword(options);
        EXPECT_EQ(at(options, u"TwoColorPressSimulationSpotSpotName"), QString::fromUtf16(c.list));
        EXPECT_EQ(at(options, u"TwoColorPressSimulationCSpotName"), u"0,5"_s);
    }
}

TEST_F(PrintOptionConverterFormTest, EncodesAndDecodesPasswords)
{
    loadLibrary();
    PlistDict options = strings({{u"SecPrintPassword", u"1234"}, {u"RscPassword", u""}});
    // The second argument asks for passwords to be encoded. An empty password stays empty and is
    // not turned into an encoded empty text.
    Converter::convertToCanonicalPpdKeyword(options, true);
    // The encoded text is not compared with a fixed value. It must be non-empty and differ from
    // the input, and decoding it further down proves that it is usable.
    const QString encoded = at(options, u"SecPrintPassword");
    EXPECT_FALSE(encoded.isEmpty());
    EXPECT_NE(encoded, u"1234"_s);
    EXPECT_EQ(at(options, u"RscPassword"), QString());
    Converter::convertToInternalPpdKeyword(options);
    EXPECT_EQ(at(options, u"SecPrintPassword"), u"1234"_s);

    // Without the flag the password stays as typed.
    PlistDict unflagged = strings({{u"AuthJobPassword", u"abc"}});
    Converter::convertToCanonicalPpdKeyword(unflagged, false);
    EXPECT_EQ(at(unflagged, u"AuthJobPassword"), u"abc"_s);
}

// An encoding failure has to stop the conversion with an exception, so that a plain password
// cannot travel on in the canonical options. This test does not call loadLibrary.
TEST_F(PrintOptionConverterFormTest, PasswordThatCannotBeEncodedStopsTheGather)
{
    Platform::LogCapture log;
    PlistDict options = strings({{u"SecPrintPassword", u"1234"}});
    try {
        Converter::convertToCanonicalPpdKeyword(options, true);
        // Reached when the conversion returns normally, which would mean that the failure had been
        // swallowed.
        FAIL() << "no exception";
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(e.name(), u"Error"_s);
        EXPECT_EQ(e.reason(), u"msgFailToEncodePassword"_s);
    }
    EXPECT_TRUE(log.contains(u"###### encode error"_s));
}

// Decoding is more lenient than encoding: a stored password that cannot be read is logged and
// becomes empty, and no exception leaves the conversion.
TEST_F(PrintOptionConverterFormTest, PasswordThatCannotBeDecodedComesBackEmpty)
{
    loadLibrary();
    Platform::LogCapture log;
    PlistDict options = strings({{u"RscPassword", u"not-hex"}});
    // Standard output is captured around the call and thrown away, so anything printed during the
    // failed decode stays out of the test's own output.
    testing::internal::CaptureStdout();
    Converter::convertToInternalPpdKeyword(options);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(at(options, u"RscPassword"), QString());
    EXPECT_TRUE(log.contains(u"###### decode error"_s));
    EXPECT_FALSE(log.contains(u"not-hex"_s)) << "the stored text is never shown";
}

} // namespace
