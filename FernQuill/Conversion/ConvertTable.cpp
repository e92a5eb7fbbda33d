/*
 * Turns a property-list dictionary into a table of conversion entries that can be looked up by
 * main keyword or by tag. readFile() loads the dictionary and hands it to fromDictionary(), which
 * has entryFrom() check and build one entry per key; a refused entry is logged and skipped, so the
 * rest of the table still loads. The entries sit in one vector and both hashes hold positions in
 * it, so the three must be filled together.
 */
#include "FernQuill/Conversion/ConvertTable.h"

#include "Platform/Log.h"
#include "Platform/PropertyList.h"

#include <cmath>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

const QString kTagKey = u"tagKey"_s;
const QString kItems = u"items"_s;
const QString kOptionKeyword = u"optionKeyword"_s;
const QString kTagValue = u"tagValue"_s;
const QString kTagValueType = u"tagValueType"_s;
const QString kBooleanType = u"Boolean"_s;
const QString kMagnification = u"magnification"_s;
const QString kFormat = u"format"_s;
const QString kPlaceholder = u"%d"_s;

void logBadEntry(const QString& mainKeyword, const QString& reason)
{
    Platform::Log::line(u"###### convert table entry \"%1\" left out: %2"_s.arg(mainKeyword, reason));
}

std::optional<ConvertTable::Item> itemFrom(const PlistValue& value)
{
    const PlistValue* keyword = value.isDict() ? value.toDict().find(kOptionKeyword) : nullptr;
    if (!keyword || !keyword->isString())
        return std::nullopt;
    ConvertTable::Item item;
    item.optionKeyword = keyword->toString();
    item.tagValue = value.toDict().value(kTagValue);
    item.tagInteger = item.tagValue.toInt64();
    // Only a "%d" at the very end makes a pattern, while the prefix stops at the first one:
    // "Tray%d" gives "Tray", and "A%dB%d" gives "A".
    item.isPattern = item.optionKeyword.endsWith(kPlaceholder);
    if (item.isPattern)
        item.patternPrefix = item.optionKeyword.left(item.optionKeyword.indexOf(kPlaceholder));
    return item;
}

// Fills the items of an entry; false when "items" is not an array. A malformed item is left out.
bool readItems(ConvertTable::Entry& entry, const PlistValue& items)
{
    // An empty array passes and gives an entry of kind Items that has no items.
    if (!items.isArray())
        return false;
    for (const PlistValue& value : items.toArray()) {
        if (std::optional<ConvertTable::Item> item = itemFrom(value))
            entry.items.push_back(std::move(*item));
        else
            Platform::Log::line(
                u"###### convert table entry \"%1\": item without an option keyword left out"_s.arg(entry.mainKeyword));
    }
    return true;
}

// Fills the magnification and format of an entry; the reason when they are unusable.
std::optional<QString> readNumberKeys(ConvertTable::Entry& entry, const PlistDict& dict)
{
    if (const PlistValue* magnification = dict.find(kMagnification)) {
        const double factor = magnification->toDouble();
        if (!(magnification->isInteger() || magnification->isReal()) || !std::isfinite(factor) || factor == 0)
            return u"magnification %1 is not a non-zero number"_s.arg(magnification->description());
        entry.magnification = factor;
    }
    if (const PlistValue* format = dict.find(kFormat)) {
        if (!format->isString())
            return u"format is not a string"_s;
        entry.format = format->toString();
    }
    return std::nullopt;
}

// The entry of one main keyword; none (logged) when it breaks the schema.
std::optional<ConvertTable::Entry> entryFrom(const QString& mainKeyword, const PlistValue& value)
{
    if (!value.isDict()) {
        logBadEntry(mainKeyword, u"not a dictionary"_s);
        return std::nullopt;
    }
    const PlistDict& dict = value.toDict();
    ConvertTable::Entry entry;
    entry.mainKeyword = mainKeyword;
    const PlistValue tag = dict.value(kTagKey);
    if (!tag.isString() || tag.toString().isEmpty()) {
        logBadEntry(mainKeyword, u"no tag"_s);
        return std::nullopt;
    }
    entry.tagKey = tag.toString();
    // The order of these tests settles the kind when an entry has several keys: with both "items"
    // and "format" it becomes Items, and the format is not read.
    if (const PlistValue* items = dict.find(kItems)) {
        entry.kind = ConvertTable::Kind::Items;
        if (!readItems(entry, *items)) {
            logBadEntry(mainKeyword, u"items is not an array"_s);
            return std::nullopt;
        }
    } else if (dict.value(kTagValueType).toString() == kBooleanType) {
        entry.kind = ConvertTable::Kind::Boolean;
    } else if (dict.contains(kMagnification) || dict.contains(kFormat)) {
        // Either key is enough; the one that is absent stays nullopt in the entry.
        entry.kind = ConvertTable::Kind::Number;
        if (const std::optional<QString> reason = readNumberKeys(entry, dict)) {
            logBadEntry(mainKeyword, *reason);
            return std::nullopt;
        }
    }
    // An entry with none of those keys arrives here with the default kind, Plain.
    return entry;
}

} // namespace

ConvertTable ConvertTable::fromDictionary(const PlistDict& table)
{
    ConvertTable result;
    for (const auto& [mainKeyword, value] : table) {
        std::optional<Entry> entry = entryFrom(mainKeyword, value);
        if (!entry)
            continue;
        // The position the entry will have after push_back(). Unlike a pointer, a position stays
        // right when the vector grows or the table is copied.
        const qsizetype index = qsizetype(result.m_entries.size());
        result.m_byMainKeyword.insert(mainKeyword, index);
        // The first entry of a tag keeps it: if entries 0 and 3 share a tag, entryForTag() gives
        // entry 0, while entry 3 is still found by its main keyword.
        if (!result.m_byTag.contains(entry->tagKey))
            result.m_byTag.insert(entry->tagKey, index);
        // This comes last because the moved-from entry can no longer be relied on for the tag key
        // read above.
        result.m_entries.push_back(std::move(*entry));
    }
    return result;
}

std::shared_ptr<const ConvertTable> ConvertTable::readFile(const QString& path)
{
    const std::optional<PlistValue> value = Platform::PropertyList::readFile(path);
    // Null means an unreadable file or another top-level type; a dictionary whose entries are all
    // refused still gives a table, an empty one.
    if (!value || !value->isDict())
        return nullptr;
    return std::make_shared<const ConvertTable>(fromDictionary(value->toDict()));
}

const ConvertTable::Entry* ConvertTable::entryForMainKeyword(const QString& mainKeyword) const
{
    const auto found = m_byMainKeyword.constFind(mainKeyword);
    // The pointer leads into m_entries, so it is good only while the table lives.
    return found == m_byMainKeyword.cend() ? nullptr : &m_entries[size_t(found.value())];
}

const ConvertTable::Entry* ConvertTable::entryForTag(const QString& tag) const
{
    const auto found = m_byTag.constFind(tag);
    return found == m_byTag.cend() ? nullptr : &m_entries[size_t(found.value())];
}
