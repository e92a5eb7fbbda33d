/*
 * Translates option dictionaries into the server's tags and back, and converts lengths and
 * percentages held as text. Both directions fetch the convert table, look up an entry for each
 * key, convert the value by the entry's kind, and drop keys without an entry and values without a
 * result. A final pass then covers what a single entry cannot express, the saved file's resolution
 * and the colour correction; it has to come after the loop because it reads or overrides what the
 * loop produced. The source dictionary is never changed, and the table cache is the only state the
 * instance holds.
 */
#include "FernQuill/Conversion/PrintOptionConverter.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/StringExtensions.h"
#include "FernQuill/Conversion/DecimalText.h"
#include "FernQuill/Conversion/PrintOptionConverter+Private.h"
#include "Platform/Log.h"

#include <QtNumeric>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace PrintOptionConverterPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The position in this list is the value of the "CL_RGBMD" tag: 0 is "None" and 3 is "AdobeRGB".
// Reordering or inserting entries changes what existing tags mean.
const QStringList kRgbColorCorrections = {
    u"None"_s,           u"sRGB"_s,           u"RGB"_s,           u"AdobeRGB"_s,
    u"sRGBAutoAdjust"_s, u"sRGBAutoPerson"_s, u"sRGBAutoScene"_s, u"sRGBAutoOnSitePhoto"_s};
// Stands in when a TIFF or PDF tag comes without a resolution, or with one below 1.
constexpr int kDefaultSaveFileResolution = 600;
const QString kSaveFileKeyword = u"QZSaveFile"_s;
const QString kSaveFileTag = u"SP_SAVEFT"_s;
const QString kSaveFileResolutionTag = u"SP_TFDPI"_s;

// The choice of an "items" entry for a tag value: the first "%d" pattern filled with the tag value
// less the item's, or an earlier plain choice whose tag value is the same integer.
PlistValue choiceForTagValue(const ConvertTable::Entry& entry, const PlistValue& tagValue)
{
    const qint64 number = integerOf(tagValue);
    for (const ConvertTable::Item& item : entry.items) {
        // A pattern always ends the search, so plain choices have to come before it in the table
        // to be found.
        if (item.isPattern) {
            // Filled as text: the pattern is never a printf format. A difference outside the
            // integer range names no choice.
            qint64 difference = 0;
            if (qSubOverflow(number, item.tagInteger, &difference))
                return {};
            // The 2 skips the "%d" itself and keeps the text behind it: "Tray%d_A" with an item
            // integer of 10 turns tag 13 into "Tray3_A".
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
    if (entry.magnification)
        number /= *entry.magnification;
    // This also catches a magnification of 0, since dividing by it gives infinity or NaN.
    if (!std::isfinite(number))
        return {};
    return PlistValue(entry.format ? DecimalText::withPattern(number, *entry.format) : DecimalText::plain(number));
}

// The resolution of a saved-file choice "TIFF<dpi>dpi" or "PDF<dpi>dpi"; none for another choice.
std::optional<qint64> saveFileResolution(const QString& choice)
{
    QStringView rest(choice);
    if (!rest.endsWith(u"dpi"_s))
        return std::nullopt;
    // "TIFF300dpi" loses "dpi" here, then "TIFF" below, which leaves "300".
    rest.chop(3);
    if (rest.startsWith(u"TIFF"_s))
        rest = rest.mid(4);
    else if (rest.startsWith(u"PDF"_s))
        rest = rest.mid(3);
    else
        return std::nullopt;
    // Only plain ASCII digits pass, because the number parser would also take a sign or
    // surrounding blanks. "TIFFdpi" leaves nothing and gives no resolution.
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 resolution = rest.toLongLong(&ok);
    // Digits alone can still exceed 64 bits; such a number counts as no resolution.
    return ok ? std::optional<qint64>(resolution) : std::nullopt;
}

} // namespace

// ================= tags =================

PrintOptionConverter& PrintOptionConverter::sharedInstance()
{
    // Built on the first call, and only once even when several threads make that call together.
    static PrintOptionConverter instance;
    return instance;
}

PrintOptionConverter::PrintOptionConverter() : m_convertTables(&ConvertTable::readFile) {}

std::shared_ptr<const ConvertTable> PrintOptionConverter::convertTable() const
{
    const QString name = AppPreference::sharedInstance().convertTableFileNameWithAppName();
    const QString path = name.isEmpty() ? QString() : BSPrincipalBundle().pathForResource(name, u"plist"_s);
    // Null is an ordinary result here, so callers must test for it before looking up entries.
    std::shared_ptr<const ConvertTable> table = m_convertTables.valueForPath(path);
    if (!table)
        Platform::Log::line(u"###### convert table \"%1\" missing or unreadable"_s.arg(name));
    return table;
}

PlistDict PrintOptionConverter::toInputMgrFormat(const PlistDict& options) const
{
    PlistDict tags;
    // The entries used in the loop are plain pointers into the table. Holding the shared pointer
    // keeps them valid should the cache replace the table meanwhile.
    const std::shared_ptr<const ConvertTable> table = convertTable();
    if (!table)
        return tags;
    for (const auto& [keyword, value] : options) {
        const ConvertTable::Entry* entry = table->entryForMainKeyword(keyword);
        if (!entry)
            continue;
        const PlistValue tagValue = _inputMgrTagValue(*entry, value);
        // A value that cannot be converted sends no tag at all, rather than an empty one.
        if (!tagValue.isNull())
            tags.insert(entry->tagKey, tagValue);
    }
    // Must follow the loop: it looks for the saved-file tag among the tags just made.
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
    // Runs last so that its colour and saved-file values replace those the table gave.
    _extraProcessToPpdKeywordFormat(tags, *table, options);
    return options;
}

PlistValue PrintOptionConverter::inputMgrTagValue(const QString& mainKeyword, const PlistValue& value) const
{
    // Converts by the entry alone, without the final pass, so a saved-file choice gives its own
    // tag value here but not its resolution.
    const std::shared_ptr<const ConvertTable> table = convertTable();
    const ConvertTable::Entry* entry = table ? table->entryForMainKeyword(mainKeyword) : nullptr;
    return entry ? _inputMgrTagValue(*entry, value) : PlistValue();
}

std::optional<qint64> PrintOptionConverter::_suffixNumber(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // isDigit also accepts digits of other scripts, hence the ASCII limit. The search begins
        // at the start of the text, so "Tray12" gives 12, a minus sign before the digits is lost,
        // and a digit inside a prefix would be taken first.
        if (text.at(i).isDigit() && text.at(i).unicode() < 128)
            return PlistValue(text.mid(i)).toInt64();
    }
    return std::nullopt;
}

std::optional<qint64> PrintOptionConverter::_addNumber(qint64 number, qint64 addend)
{
    qint64 sum = 0;
    if (qAddOverflow(number, addend, &sum))
        return std::nullopt;
    return sum;
}

PlistValue PrintOptionConverter::_inputMgrTagValue(const ConvertTable::Entry& entry, const PlistValue& value)
{
    switch (entry.kind) {
    case ConvertTable::Kind::Items: {
        // Booleans are compared as "True" or "False", the spelling a table choice must use to
        // match them.
        const QString choice = stringOrBoolText(value);
        for (const ConvertTable::Item& item : entry.items) {
            if (item.isPattern) {
                // An empty prefix accepts every choice. Once a pattern is accepted the search
                // ends, even when no number is found or the sum overflows.
                if (!item.patternPrefix.isEmpty() && !choice.startsWith(item.patternPrefix))
                    continue;
                const std::optional<qint64> number = _suffixNumber(choice);
                // The mirror of choiceForTagValue: "Tray3" with an item integer of 10 gives 13,
                // and 13 less 10 gives 3 on the way back.
                const std::optional<qint64> sum = number ? _addNumber(*number, item.tagInteger) : std::nullopt;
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
    // Only text reaches the magnification below, so a number that is to be scaled must arrive as a
    // string.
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
        // Only 1 means true; any other integer, 2 included, reads as false.
        result = PlistValue(integerOf(tagValue) == 1);
        break;
    case ConvertTable::Kind::Number:
        result = numberForTagValue(entry, tagValue);
        break;
    case ConvertTable::Kind::Plain:
        result = tagValue;
        break;
    }
    // JIS X 0201 puts the yen sign at 0x5C, where ASCII has the backslash, so the two stand for
    // the same character in text from such systems. This applies to text from any kind of entry.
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
    // A choice without a resolution, such as "None", adds no tag.
    if (const std::optional<qint64> resolution = saveFileResolution(source.value(kSaveFileKeyword).toString()))
        inputMgrFormat.insert(kSaveFileResolutionTag, PlistValue(*resolution));
}

void PrintOptionConverter::_extraProcessToPpdKeywordFormat(const PlistDict& source, const ConvertTable&,
                                                           PlistDict& ppdKeywordFormat)
{
    if (const PlistValue* colour = source.find(u"CL_RGBMD"_s)) {
        const qint64 index = integerOf(*colour);
        // An index outside the list leaves the table's own result in place, while the two
        // automatic keys below are removed in either case.
        if (index >= 0 && index < kRgbColorCorrections.size())
            set(ppdKeywordFormat, u"QZRGBColorCorrect"_s, kRgbColorCorrections.at(index));
        ppdKeywordFormat.remove(u"QZSRGBAuto"_s);
        ppdKeywordFormat.remove(u"QZSRGBAutoType"_s);
    }
    if (const PlistValue* saveFile = source.find(kSaveFileTag)) {
        const QString kind = saveFile->toString();
        // A missing tag counts as 0 and so falls to the default: kind "1" alone gives
        // "TIFF600dpi", and with a resolution of 300 "TIFF300dpi".
        const qint64 dpi =
            source.contains(kSaveFileResolutionTag) ? integerOf(source.value(kSaveFileResolutionTag)) : 0;
        const QString resolution = QString::number(dpi < 1 ? kDefaultSaveFileResolution : dpi);
        // A kind other than "0", "1" or "2" leaves whatever the table gave for the saved file.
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
    // An inch is 25.4 mm or 14400 units, so 210 mm gives 119055.118 and is rounded to 119055.
    return DecimalText::roundedPlain(doubleOf(value) * 14400 / 25.4, 0);
}

QString PrintOptionConverter::convertCepToMm(const QString& value)
{
    // One unit is about 0.0018 mm, well below the two decimals kept, so a length with two decimals
    // survives the round trip: 119055 gives 209.9998, rounded to 210.
    return DecimalText::roundedPlain(doubleOf(value) * 25.4 / 14400, 2);
}

QString PrintOptionConverter::convertMagToQORA(const QString& value)
{
    // Rounded before the fraction is cut, because binary arithmetic can land just short of a whole
    // number and cutting would then be off by one. 70.7 percent gives -293, and 100 percent gives
    // 0.
    const QString rounded = DecimalText::roundedPlain((doubleOf(value) - 100) * 10, 1);
    // The integer part, towards zero.
    return QString::number(PlistValue(rounded).toInt64());
}

QString PrintOptionConverter::convertQORAToMag(const QString& value)
{
    // -293 becomes -29.3 and then 70.7 percent. Dividing as a double keeps the decimal that
    // integer division would drop.
    return DecimalText::roundedPlain(double(PlistValue(value).toInt64()) / 10 + 100, 1);
}
