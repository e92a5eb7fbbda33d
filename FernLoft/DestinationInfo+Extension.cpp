// The destination record's lookups in the launcher's product table.
#include "FernLoft/DestinationInfo.h"

#ifdef FERN_LAUNCHER_BUILD

#include "FernLoft/ProductTable.h"
#include "Platform/Bundle.h"

using namespace Qt::StringLiterals;

QString DestinationInfo::iotName() const
{
    return _iotInfomationForKey(ProductTable::kIotName);
}

QString DestinationInfo::ppdFileName() const
{
    return _iotInfomationForKey(ProductTable::kPpdFileName);
}

QString DestinationInfo::panesTreeFileName() const
{
    return _iotInfomationForKey(ProductTable::kPanesTreeFileName);
}

QString DestinationInfo::convertTableFileName() const
{
    return _iotInfomationForKey(ProductTable::kConvertTableFileName);
}

// Derives both numbers from the same object string; each is 0 when no prefix matches. The table
// lookups build their key from them, so they depend on this having run.
void DestinationInfo::setupIotType()
{
    setIotType(_stringToIotType(nbpObject(), false));
    setIotSubType(_stringToIotType(nbpObject(), true));
}

QString DestinationInfo::iotNumber() const
{
    const QString object = nbpObject();
    const qsizetype first = object.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : object.indexOf(u'/', first + 1);
    // Takes the text between the first two slashes: for "a/12/b" they are at 1 and 4, so mid(2, 2)
    // gives "12". With fewer than two slashes the result is null.
    return second < 0 ? QString() : object.mid(first + 1, second - first - 1);
}

std::optional<Platform::PlistDict> DestinationInfo::_infomationsForIot() const
{
    const std::optional<Platform::PlistDict> table = ProductTable::read();
    // Keys have the form type:subtype, so type 3 with subtype 1 looks up "3:1".
    const Platform::PlistValue* entry =
        table ? table->find(QString::number(iotType()) + u':' + QString::number(iotSubType())) : nullptr;
    if (!entry || !entry->isDict())
        return std::nullopt;
    return entry->toDict();
}

QString DestinationInfo::_iotInfomationForKey(const QString& key) const
{
    const std::optional<Platform::PlistDict> entry = _infomationsForIot();
    const Platform::PlistValue* value = entry ? entry->find(key) : nullptr;
    // An entry is either one string for all versions or a dictionary of strings by version, from
    // which the main bundle's value under kVersionKey chooses.
    if (value && value->isString())
        return value->toString();
    if (!value || !value->isDict())
        return u""_s;
    const QString version = Platform::Bundle::mainBundle().infoValue(ProductTable::kVersionKey).toString();
    const Platform::PlistValue* byVersion = version.isEmpty() ? nullptr : value->toDict().find(version);
    return byVersion && byVersion->isString() ? byVersion->toString() : u""_s;
}

int DestinationInfo::_stringToIotType(const QString& text, bool subType)
{
    const std::optional<Platform::PlistDict> table = ProductTable::read();
    if (!table)
        return 0;
    // The first entry whose prefix fits decides, so where one prefix begins another, the table's
    // iteration order matters.
    for (const auto& [key, entry] : *table) {
        // An empty prefix names no product rather than every one.
        const QString prefix = entry.toDict().value(ProductTable::kMatchPrefix).toString();
        if (prefix.isEmpty() || !text.startsWith(prefix))
            continue;
        const qsizetype colon = key.indexOf(u':');
        // A matching entry whose key has no colon, or nothing before it, ends the search with 0.
        if (colon <= 0)
            return 0;
        // For the key "12:3" this gives 12, or 3 when the subtype is asked for.
        return Platform::PlistValue(subType ? key.mid(colon + 1) : key.left(colon)).toInt();
    }
    return 0;
}

#endif
