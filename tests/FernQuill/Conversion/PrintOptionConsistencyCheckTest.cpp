/*
 * Runs the consistency check over small option dictionaries and compares the alert keys it
 * returns, in order, with a list written by hand. The page range parser is also called directly,
 * because its result depends on which part of the text fails first. The last test follows a
 * failing set through to the alert, where a responder records the request in place of a user's
 * answer. The bundle path is shared static state and is set before a localised text is looked up.
 */
#include "FernQuill/Conversion/PrintOptionConsistencyCheck.h"

#include "Common/AppUtil.h"
#include "OptionStrings.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;
using Check = PrintOptionConsistencyCheck;

namespace {

// An empty failures list means that the options must pass. The lists are compared element by
// element, so the order of the keys matters as well as their presence.
struct RuleCase {
    const char* name;
    PlistDict options;
    QStringList failures;
};

TEST(PrintOptionConsistencyCheck, RulesAsATable)
{
    // Some rows leave a requirement unmet behind a switch that is off, and expect silence:
    // SecPrint False, RecordDiv Off, UseSpToner False. The side counts too: with SpBack, a range
    // missing on both sides is reported for the back alone. A missing range, a malformed one
    // ("3,1") and one that is too large ("200001") have separate keys. Two bad creases, -1 and
    // -30, still give a single message.
    const std::vector<RuleCase> cases = {
        {"secure print without password",
         strings({{u"SecPrint", u"True"}, {u"SecPrintPassword", u""}}),
         {u"Alert_SecPrintPassword"_s}},
        {"secure print off checks nothing", strings({{u"SecPrint", u"False"}}), {}},
        {"secure print with password", strings({{u"SecPrint", u"True"}, {u"SecPrintPassword", u"61"}}), {}},
        {"user id needed when its type is empty", strings({{u"AuthJob", u"True"}}), {u"Alert_AuthJobUserId"_s}},
        {"user id needed for type ID",
         strings({{u"AuthJob", u"True"}, {u"AuthJobUserIdType", u"ID"}}),
         {u"Alert_AuthJobUserId"_s}},
        {"no user id for another type", strings({{u"AuthJob", u"True"}, {u"AuthJobUserIdType", u"Card"}}), {}},
        {"record spec with record division on",
         strings({{u"RecordDiv", u"Page"}, {u"RecordSpec", u"True"}}),
         {u"Alert_RecordSpecNumber"_s}},
        {"record division off", strings({{u"RecordDiv", u"Off"}, {u"RecordSpec", u"True"}}), {}},
        {"imposition template by custom mode",
         strings({{u"ImpositionMode_ImpositionCustomMode", u"Template"}}),
         {u"Alert_ImpositionTemplate"_s}},
        {"device link profile",
         strings({{u"CmykColorCorrection", u"True"}, {u"CmykColorCorrectionProfileType", u"DeviceLink"}}),
         {u"Alert_CmykDeviceLinkProfile"_s}},
        {"rendering profile off", strings({{u"RenderingProfile", u"False"}}), {u"Alert_RenderingProfileName"_s}},
        {"rendering profile of another type",
         strings({{u"RenderingProfileType", u"Custom"}}),
         {u"Alert_RenderingProfileName"_s}},
        {"printer standard rendering", strings({{u"RenderingProfileType", u"PrinterStandard"}}), {}},
        {"two failures in table order",
         strings({{u"WaterMark", u"True"}, {u"MailNotifyJobEnd", u"True"}, {u"MailAddress", u""}}),
         {u"Alert_MailAddress"_s, u"Alert_WaterMarkName"_s}},
        {"crease beyond the paper",
         strings({{u"CreasePosition2", u"-1"}, {u"CreasePosition4", u"-30"}}),
         {u"Alert_CreasePositionOutsidePaper"_s}},
        {"creases on the paper", strings({{u"CreasePosition1", u"0"}, {u"CreasePosition5", u"7200"}}), {}},
        {"special toner off checks no side",
         strings({{u"UseSpToner", u"False"}, {u"SpTonerUseMode", u"All"}, {u"SpTonerPageRangeModeFront", u"Appoint"}}),
         {}},
        {"back side only",
         strings({{u"UseSpToner", u"True"},
                  {u"SpTonerUseMode", u"SpBack"},
                  {u"SpTonerPageRangeModeFront", u"Appoint"},
                  {u"SpTonerPageRangeModeBack", u"Appoint"}}),
         {u"Alert_SpTonerPageRangeBack"_s}},
        {"malformed and too large ranges",
         strings({{u"UseSpToner", u"True"},
                  {u"SpTonerUseMode", u"All"},
                  {u"SpTonerPageRangeModeFront", u"Appoint"},
                  {u"SpTonerPageRangeFront", u"3,1"},
                  {u"SpTonerPageRangeModeBack", u"Appoint"},
                  {u"SpTonerPageRangeBack", u"200001"}}),
         {u"Alert_SpTonerPageRangeFront_Incorrect"_s, u"Alert_SpTonerPageRangeBack_MaxPage"_s}},
        {"replacement spot without name",
         strings({{u"UseSpToner", u"True"},
                  {u"SpTonerUseMode", u"SpFront"},
                  {u"SpTonerPlateReplaceSpotFront", u"Specified"}}),
         {u"Alert_PlateReplaceSpotFront"_s}},
        {"overlay of no object",
         strings({{u"UseSpToner", u"True"},
                  {u"SpTonerUseMode", u"SpFront"},
                  {u"SpTonerOverlayFront", u"True"},
                  {u"SpTonerOverlayModeFront", u"SpecifiedObject"},
                  {u"SpTonerOverlayObjectFrontPhoto", u"False"},
                  {u"SpTonerOverlayObjectFrontText", u"False"},
                  {u"SpTonerOverlayObjectFrontDrawing", u"False"}}),
         {u"Alert_SpecifiedObjectFront"_s}},
        {"overlay of text",
         strings({{u"UseSpToner", u"True"},
                  {u"SpTonerUseMode", u"SpFront"},
                  {u"SpTonerOverlayFront", u"True"},
                  {u"SpTonerOverlayModeFront", u"SpecifiedObject"},
                  {u"SpTonerOverlayObjectFrontPhoto", u"False"},
                  {u"SpTonerOverlayObjectFrontText", u"True"},
                  {u"SpTonerOverlayObjectFrontDrawing", u"False"}}),
         {}},
    };
    // The lookups in the loop below read their texts from this sample bundle.
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    for (const RuleCase& c : cases) {
        EXPECT_EQ(Check::failedMessageKeys(c.options), c.failures) << c.name;
        // A lookup that hands back its own key counts as a missing text, so an alert without a
        // translation fails here even when the rule itself gives the expected key.
        for (const QString& key : c.failures)
            EXPECT_NE(BSLocalizedString(key), key) << "the application's table has a text for " << key.toStdString();
    }
    EXPECT_TRUE(Check::failedMessageKeys(std::nullopt).isEmpty()) << "no dictionary passes";
}

TEST(PrintOptionConsistencyCheck, PageRanges)
{
    // Neighbouring ranges may share an end page, so "1-3,3-5" is valid, but "1-3,2-5" overlaps and
    // is malformed. Pages run from 1 to 200000. Parts are judged from left to right and the first
    // bad one decides: "200001,x" is out of range, while "x,200001" is malformed. The 14-digit
    // number does not fit in 32 bits and must still come out as too large, not as malformed.
    const std::vector<std::pair<QString, int>> cases = {
        {u"1-3,3-5"_s, Check::PageRangeValid},       {u"5"_s, Check::PageRangeValid},
        {u"1-5,8,10-12"_s, Check::PageRangeValid},   {u"200000"_s, Check::PageRangeValid},
        {u"1-3,2-5"_s, Check::PageRangeMalformed},   {u"3,1"_s, Check::PageRangeMalformed},
        {u"1-2-3"_s, Check::PageRangeMalformed},     {u"0"_s, Check::PageRangeMalformed},
        {u"1,,2"_s, Check::PageRangeMalformed},      {u""_s, Check::PageRangeMalformed},
        {u"x"_s, Check::PageRangeMalformed},         {u"200001"_s, Check::PageRangeOutOfRange},
        {u"200001,x"_s, Check::PageRangeOutOfRange}, {u"99999999999999"_s, Check::PageRangeOutOfRange},
        {u"x,200001"_s, Check::PageRangeMalformed},
    };
    for (const auto& [range, expected] : cases)
        EXPECT_EQ(Check::checkPageRangeForSpecialToner(range), expected) << range.toStdString();
}

TEST(PrintOptionConsistencyCheck, OneAlertListsEveryFailure)
{
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    std::vector<Platform::AlertRequest> shown;
    // The lambda holds a reference to the local vector, so it must not stay installed after this
    // test returns. It answers as if the first button had been pressed.
    Platform::Alert::setResponder([&](const Platform::AlertRequest& request) {
        shown.push_back(request);
        return int(Platform::NSAlertFirstButtonReturn);
    });
    // A consistent set returns true and must not raise an alert, which the empty vector proves.
    EXPECT_TRUE(Check::isPrintOptionConsistencyCheck(strings({{u"SecPrint", u"False"}})));
    EXPECT_TRUE(shown.empty());

    // The crease is given before the memo here but is expected after it in the text, so the
    // message order comes from the rules and not from how the options were written.
    EXPECT_FALSE(Check::isPrintOptionConsistencyCheck(
        strings({{u"SecPrint", u"True"}, {u"CreasePosition1", u"-5"}, {u"OptionMemo", u"True"}})));
    // The responder is removed before the next assertion, because a failing ASSERT leaves the
    // function at once and would skip a later cleanup.
    Platform::Alert::clearResponder();
    // Three failures share one alert. The assertion is fatal because the lines below index the
    // first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageText, BSLocalizedString(u"Alert_ChkMsg"_s));
    // A carriage return follows each message, including the last, so the text is terminated and
    // not merely separated.
    EXPECT_EQ(shown[0].informativeText, BSLocalizedString(u"Alert_SecPrintPassword"_s) + u'\r' +
                                            BSLocalizedString(u"Alert_OptionMemoFile"_s) + u'\r' +
                                            BSLocalizedString(u"Alert_CreasePositionOutsidePaper"_s) + u'\r');
    EXPECT_EQ(shown[0].buttons, QStringList{BSLocalizedString(u"OK"_s)});
}

} // namespace
