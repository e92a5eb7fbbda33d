/*
 * Reports which print options are switched on without the value they depend on, working from a
 * dictionary of option strings. A table of conditions and required keys covers the plain cases;
 * separate code handles crease positions and the special-toner options, whose keys are built from
 * a side name. Each failure adds a message key to one ordered list without duplicates, and an
 * empty list means the options pass. The dialog entry point turns that same list into localized
 * text and a modal alert, so the rules can also be evaluated without showing anything.
 */
#include "FernQuill/Conversion/PrintOptionConsistencyCheck.h"

#include "Common/AppUtil.h"
#include "Platform/Alert.h"

#include <QList>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// An option's value as text; "" when absent.
class OptionReader {
public:
    explicit OptionReader(const std::optional<PlistDict>& options) : m_options(options) {}

    QString text(const QString& key) const { return m_options ? m_options->value(key).toString() : QString(); }
    bool isEmpty(const QString& key) const { return text(key).isEmpty(); }
    // An empty value never matches, not even an empty comparison value, so a condition on an
    // absent option is false.
    bool is(const QString& key, const QString& value) const
    {
        const QString current = text(key);
        return !current.isEmpty() && current == value;
    }
    bool isTrue(const QString& key) const { return is(key, u"True"_s); }
    // An unset option answers false here, whereas a plain negation of is() would be true for it.
    // RecordDiv, for example, must hold something other than Off before its rule can apply.
    bool isSetAndNot(const QString& key, const QString& value) const { return !isEmpty(key) && !is(key, value); }

private:
    // Held by reference, not copied, so the dictionary must outlive the reader.
    const std::optional<PlistDict>& m_options;
};

// A rule whose condition, when met, needs the option "required" to be set.
struct RequiredValueRule {
    // A plain function pointer: a condition captures nothing and judges solely by the reader it is
    // given.
    bool (*condition)(const OptionReader&);
    const char16_t* required;
    const char16_t* messageKey;
};

// The lambda captures nothing, which lets it convert to the function pointer in RequiredValueRule.
// Commas in an expression must stay inside parentheses, or the preprocessor takes them as
// separating macro arguments.
#define WHEN(expression) [](const OptionReader& o) { return expression; }

// Row order is the order of the messages. A missing AuthJobUserIdType counts as ID because the
// conversion to canonical form removes that key, after filling in the login name for Login, so
// AuthJobUserId must be set in both cases. RenderingProfile is likewise removed there, which
// leaves the RenderingProfileType half of its condition to decide.
const RequiredValueRule kRules[] = {
    {WHEN(o.isTrue(u"SecPrint"_s)), u"SecPrintPassword", u"Alert_SecPrintPassword"},
    {WHEN(o.isTrue(u"MailNotifyJobEnd"_s)), u"MailAddress", u"Alert_MailAddress"},
    {WHEN(o.isTrue(u"AuthJob"_s) && (o.isEmpty(u"AuthJobUserIdType"_s) || o.is(u"AuthJobUserIdType"_s, u"ID"_s))),
     u"AuthJobUserId", u"Alert_AuthJobUserId"},
    {WHEN(o.is(u"VKInputSlot"_s, u"TrayStk"_s)), u"StkName", u"Alert_StkName"},
    {WHEN(o.is(u"PhysicalPageRangeMode"_s, u"Appoint"_s)), u"PhysicalPageRange", u"Alert_PhysicalPageRange"},
    {WHEN(o.isSetAndNot(u"RecordDiv"_s, u"Off"_s) && o.isTrue(u"RecordSpec"_s)), u"RecordSpecNumber",
     u"Alert_RecordSpecNumber"},
    {WHEN(o.is(u"LogicalPageRangeMode"_s, u"Appoint"_s)), u"LogicalPageRange", u"Alert_LogicalPageRange"},
    {WHEN(o.is(u"BlankPapersFrontTray"_s, u"TrayStk"_s)), u"BlankPapersFrontStkName", u"Alert_BlankPapersFrontStkName"},
    {WHEN(o.is(u"BlankPapersBackTray"_s, u"TrayStk"_s)), u"BlankPapersBackStkName", u"Alert_BlankPapersBackStkName"},
    {WHEN(o.is(u"SeparatorsTray"_s, u"TrayStk"_s)), u"SeparatorsStkName", u"Alert_SeparatorsStkName"},
    {WHEN(o.is(u"ImpositionMode"_s, u"Template"_s) || o.is(u"ImpositionMode_ImpositionCustomMode"_s, u"Template"_s)),
     u"ImpositionTemplate", u"Alert_ImpositionTemplate"},
    {WHEN(o.is(u"Imposition1stTray"_s, u"TrayStk"_s)), u"Imposition1stStkName", u"Alert_Imposition1stStkName"},
    {WHEN(o.is(u"ImpositionVariablePrintMode"_s, u"UseForm"_s)), u"ImpositionFormName", u"Alert_ImpositionFormName"},
    {WHEN(o.is(u"ImpositionPaginationMode"_s, u"Template"_s)), u"ImpositionPaginationTemplate",
     u"Alert_ImpositionPaginationTemplate"},
    {WHEN(o.isTrue(u"ImpositionWaterMark"_s)), u"ImpositionWaterMarkName", u"Alert_ImpositionWaterMarkName"},
    {WHEN(o.is(u"PaginationMode"_s, u"Template"_s)), u"PaginationTemplate", u"Alert_PaginationTemplate"},
    {WHEN(o.is(u"VariablePrintMode"_s, u"UseForm"_s)), u"FormName", u"Alert_FormName"},
    {WHEN(o.isTrue(u"WaterMark"_s)), u"WaterMarkName", u"Alert_WaterMarkName"},
    {WHEN(o.isTrue(u"ColorPatch"_s)), u"ColorPatchFile", u"Alert_ColorPatchFile"},
    {WHEN(o.isTrue(u"OptionMemo"_s)), u"OptionMemoFile", u"Alert_OptionMemoFile"},
    {WHEN(o.isTrue(u"UserDefineMemo"_s)), u"UserDefineMemoFile", u"Alert_UserDefineMemoFile"},
    {WHEN(o.isTrue(u"MemoComment"_s)), u"MemoCommentContent", u"Alert_MemoCommentContent"},
    {WHEN(o.isTrue(u"CmykColorCorrection"_s) && o.is(u"CmykColorCorrectionProfileType"_s, u"DeviceLink"_s)),
     u"CmykDeviceLinkProfile", u"Alert_CmykDeviceLinkProfile"},
    {WHEN(o.isTrue(u"CmykColorCorrection"_s) && o.is(u"CmykColorCorrectionProfileType"_s, u"Profile"_s)),
     u"CmykImageProfileName", u"Alert_CmykImageProfileName"},
    {WHEN(o.isTrue(u"RgbColorCorrection"_s) && o.is(u"RgbImageCcMode"_s, u"Custom"_s)), u"RgbImageCcModeCustomName",
     u"Alert_RgbImageCcModeCustomName"},
    {WHEN(o.isTrue(u"SpotColorCorrection"_s) && o.is(u"SpotColorCorrectionProfile"_s, u"Profile"_s)),
     u"SpotColorCorrectionProfileName", u"Alert_SpotColorCorrectionProfileName"},
    {WHEN(o.is(u"RenderingProfile"_s, u"False"_s) || o.isSetAndNot(u"RenderingProfileType"_s, u"PrinterStandard"_s)),
     u"RenderingProfileName", u"Alert_RenderingProfileName"},
    {WHEN(o.isTrue(u"ImageUserAdjust"_s)), u"ImageUserAdjustName", u"Alert_ImageUserAdjustName"},
    {WHEN(o.isTrue(u"ImageTonerCurve"_s)), u"ImageTonerCurveName", u"Alert_ImageTonerCurveName"},
    {WHEN(o.isTrue(u"TextUserAdjust"_s)), u"TextUserAdjustName", u"Alert_TextUserAdjustName"},
    {WHEN(o.isTrue(u"TextTonerCurve"_s)), u"TextTonerCurveName", u"Alert_TextTonerCurveName"},
    {WHEN(o.is(u"ImageCalibrationType"_s, u"File"_s)), u"ImageCalibration", u"Alert_ImageCalibration"},
    {WHEN(o.is(u"TextCalibrationType"_s, u"File"_s)), u"TextCalibration", u"Alert_TextCalibration"},
    {WHEN(o.isTrue(u"ReplaceColorSettings"_s)), u"ReplaceColorSettingsName", u"Alert_ReplaceColorSettingsName"},
    {WHEN(o.is(u"TrappingProcessMode"_s, u"Template"_s)), u"TrappingProcessFile", u"Alert_TrappingProcessFile"},
};

#undef WHEN

// Positions are numbered from 1, so the keys run from CreasePosition1 to CreasePosition5.
constexpr int kCreasePositions = 5;

// Keeps the first occurrence in its place, so the list stays in rule order. Two crease positions
// off the paper, for instance, yield one message.
void addOnce(QStringList& keys, const QString& key)
{
    if (!keys.contains(key))
        keys << key;
}

// The special-toner rules of one side ("Front" or "Back").
void checkSpecialTonerSide(const OptionReader& o, const QString& side, QStringList& failures)
{
    // The side is appended to each key, so "Front" reads SpTonerPageRangeModeFront and
    // SpTonerPageRangeFront. One base message key serves three cases: bare for a missing range,
    // with "_Incorrect" for a malformed one and with "_MaxPage" for a page above the maximum.
    if (o.is(u"SpTonerPageRangeMode"_s + side, u"Appoint"_s)) {
        const QString rangeKey = u"SpTonerPageRange"_s + side;
        const QString alertKey = u"Alert_SpTonerPageRange"_s + side;
        if (o.isEmpty(rangeKey)) {
            addOnce(failures, alertKey);
        } else {
            const int result = PrintOptionConsistencyCheck::checkPageRangeForSpecialToner(o.text(rangeKey));
            if (result == PrintOptionConsistencyCheck::PageRangeMalformed)
                addOnce(failures, alertKey + u"_Incorrect"_s);
            else if (result == PrintOptionConsistencyCheck::PageRangeOutOfRange)
                addOnce(failures, alertKey + u"_MaxPage"_s);
        }
    }
    if (o.is(u"SpTonerPlateReplaceSpot"_s + side, u"Specified"_s) && o.isEmpty(u"SpTonerPlateReplaceSpotName"_s + side))
        addOnce(failures, u"Alert_PlateReplaceSpot"_s + side);
    const QString object = u"SpTonerOverlayObject"_s + side;
    // Fails only when all three object kinds are explicitly "False". A kind that is absent from
    // the dictionary does not match "False" and so lets the options pass.
    if (o.isTrue(u"SpTonerOverlay"_s + side) && o.is(u"SpTonerOverlayMode"_s + side, u"SpecifiedObject"_s) &&
        o.is(object + u"Photo"_s, u"False"_s) && o.is(object + u"Text"_s, u"False"_s) &&
        o.is(object + u"Drawing"_s, u"False"_s))
        addOnce(failures, u"Alert_SpecifiedObject"_s + side);
}

// An item's leading integer in the manner of the platform's string-to-int reading (0 when the
// item does not begin with a number; saturated at the int range).
int integerReading(const QString& text)
{
    return PlistValue(text).toInt();
}

} // namespace

QStringList PrintOptionConsistencyCheck::failedMessageKeys(const std::optional<PlistDict>& options)
{
    const OptionReader o(options);
    QStringList failures;
    for (const RequiredValueRule& rule : kRules) {
        if (rule.condition(o) && o.isEmpty(QString::fromUtf16(rule.required)))
            addOnce(failures, QString::fromUtf16(rule.messageKey));
    }
    // The conversion writes a crease position beyond the paper as a negative length.
    for (int i = 1; i <= kCreasePositions; ++i) {
        const QString key = u"CreasePosition"_s + QString::number(i);
        // The empty test comes first so that an unset position is skipped instead of being read as
        // a number. Zero passes, as only negative lengths fail.
        if (!o.isEmpty(key) && PlistValue(o.text(key)).toDouble() < 0)
            addOnce(failures, u"Alert_CreasePositionOutsidePaper"_s);
    }
    // With UseSpToner off, leftover special-toner values are ignored. Mode All runs both sides,
    // front first; any mode other than the three named here checks neither.
    if (o.isTrue(u"UseSpToner"_s)) {
        const QString mode = o.text(u"SpTonerUseMode"_s);
        if (mode == u"All"_s || mode == u"SpFront"_s)
            checkSpecialTonerSide(o, u"Front"_s, failures);
        if (mode == u"All"_s || mode == u"SpBack"_s)
            checkSpecialTonerSide(o, u"Back"_s, failures);
    }
    return failures;
}

// The alert is modal, so the call does not return until it is dismissed. Callers that only need
// the answer can test failedMessageKeys for emptiness.
bool PrintOptionConsistencyCheck::isPrintOptionConsistencyCheck(const std::optional<PlistDict>& options)
{
    const QStringList failures = failedMessageKeys(options);
    if (failures.isEmpty())
        return true;
    QString text;
    for (const QString& key : failures)
        text += BSLocalizedString(key) + u'\r';
    Platform::Alert alert;
    alert.setMessageText(BSLocalizedString(u"Alert_ChkMsg"_s));
    alert.setInformativeText(text);
    alert.addButtonWithTitle(BSLocalizedString(u"OK"_s));
    alert.runModal();
    return false;
}

// Gathers the range ends into one flat list and then checks its order: "1-5,8,10-12" gives 1, 5,
// 8, 10, 12 and is valid, while "5-3" is malformed. The first bad item decides the answer, and
// order is judged last, so "5,3,300000" is out of range and not malformed.
int PrintOptionConsistencyCheck::checkPageRangeForSpecialToner(const QString& pageRange)
{
    QList<int> pages;
    for (const QString& item : pageRange.split(u',')) {
        // An empty item reads as 0, so an empty text or a doubled comma is malformed, and so is
        // page 0. "1-2-3" fails on its second hyphen.
        if (integerReading(item) == 0 || item.count(u'-') > 1)
            return PageRangeMalformed;
        for (const QString& part : item.split(u'-')) {
            // An open end leaves an empty part, so "5-" adds just the 5.
            if (part.isEmpty())
                continue;
            const int page = integerReading(part);
            // Widening to 64 bits keeps qAbs defined for the lowest int. An overlong number
            // saturates at the int range and therefore lands here as out of range.
            if (qAbs(qint64(page)) > kMaxSpecialTonerPage)
                return PageRangeOutOfRange;
            pages << page;
        }
    }
    // Equal neighbours pass, so "3,3" is valid. A second part that is not a number was stored as 0
    // and is caught here: "1-x" gives 1, 0, which descends.
    for (qsizetype i = 1; i < pages.size(); ++i) {
        if (pages[i] < pages[i - 1])
            return PageRangeMalformed;
    }
    return PageRangeValid;
}
