#include "Platform/PropertyList.h"

#include "Platform/BinaryPropertyListCheck.h"
#include "Platform/Log.h"
#include "Platform/SafeFile.h"
#include "Platform/XmlPropertyListReader.h"
#include "Platform/XmlPropertyListWriter.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Dates are seconds and microseconds from 2001-01-01 00:00:00 UTC in libplist.
QDateTime referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

// libplist 2.2 keeps every integer as 64 bits and marks those above INT64_MAX apart; the system
// holds signed integers, so such values saturate.
qint64 signedInteger(plist_t node)
{
    uint64_t raw = 0;
    plist_get_uint_val(node, &raw);
    if (raw <= uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(raw);
    const PlistPtr asSigned(plist_new_uint(raw));
    return plist_compare_node_value(node, asSigned.get()) ? qint64(raw) : std::numeric_limits<qint64>::max();
}

std::optional<PlistValue> fromNode(plist_t node, int depth);

using IteratorPtr = std::unique_ptr<void, void (*)(void*)>;

// Containers are walked with libplist's iterators, which step from one child to the next: asking
// for an item by index walks the child list from its start, so reading N items that way takes N^2
// steps.
std::optional<PlistValue> fromArrayNode(plist_t node, int depth)
{
    PlistArray array;
    array.reserve(plist_array_get_size(node));
    plist_array_iter iter = nullptr;
    plist_array_new_iter(node, &iter);
    const IteratorPtr iterOwner(iter, free);
    for (;;) {
        plist_t child = nullptr;
        plist_array_next_item(node, iter, &child);
        if (!child)
            return PlistValue(std::move(array));
        std::optional<PlistValue> item = fromNode(child, depth + 1);
        if (!item)
            return std::nullopt;
        array.push_back(std::move(*item));
    }
}

std::optional<PlistValue> fromDictNode(plist_t node, int depth)
{
    PlistDict dict;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    const IteratorPtr iterOwner(iter, free);
    for (;;) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iter, &key, &child);
        const std::unique_ptr<char, void (*)(void*)> keyOwner(key, free);
        if (!key || !child)
            return PlistValue(std::move(dict));
        std::optional<PlistValue> value = fromNode(child, depth + 1);
        if (!value)
            return std::nullopt;
        dict.insert(QString::fromUtf8(key), std::move(*value));
    }
}

std::optional<PlistValue> fromNode(plist_t node, int depth)
{
    if (!node || depth > PropertyList::kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue(b != 0);
    }
    case PLIST_UINT:
        return PlistValue(signedInteger(node));
    case PLIST_REAL: {
        double d = 0.0;
        plist_get_real_val(node, &d);
        return PlistValue(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return PlistValue(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return PlistValue(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist gives the whole seconds cut toward zero and the size of the fraction without its
        // sign (the check refuses the dates within a second before 2001, where that sign is lost);
        // the stored double is rounded to the millisecond, as cutting it would lose one.
        const qint64 fraction = std::llround(usec / 1000.0);
        return PlistValue::fromDate(referenceDate().addMSecs(qint64(sec) * 1000 + (sec < 0 ? -fraction : fraction)));
    }
    case PLIST_ARRAY:
        return fromArrayNode(node, depth);
    case PLIST_DICT:
        return fromDictNode(node, depth);
    default:
        return std::nullopt;
    }
}

PlistPtr toNode(const PlistValue& value, int depth);

PlistPtr toDateNode(const QDateTime& date)
{
    const qint64 msecs = referenceDate().msecsTo(date);
    const qint64 sec = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    // libplist cannot give back a date within a second before 2001 (see the reader).
    if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max() ||
        (msecs > -1000 && msecs < 0))
        return nullptr;
    return PlistPtr(plist_new_date(int32_t(sec), int32_t((msecs - sec * 1000) * 1000)));
}

// libplist takes strings as C strings: one holding a NUL would be cut short there, and an unpaired
// surrogate would come out as U+FFFD, so both are refused.
std::optional<QByteArray> cString(const QString& text)
{
    if (text.contains(QChar(0)) || !text.isValidUtf16())
        return std::nullopt;
    return text.toUtf8();
}

PlistPtr stringNode(const QString& text)
{
    const std::optional<QByteArray> utf8 = cString(text);
    return utf8 ? PlistPtr(plist_new_string(utf8->constData())) : nullptr;
}

// Nil values have no form in a property list; inside containers they are left out.
PlistPtr toArrayNode(const PlistArray& array, int depth)
{
    PlistPtr node(plist_new_array());
    for (const PlistValue& item : array) {
        if (item.isNull())
            continue;
        PlistPtr child = toNode(item, depth + 1);
        if (!child)
            return nullptr;
        plist_array_append_item(node.get(), child.release());
    }
    return node;
}

PlistPtr toDictNode(const PlistDict& dict, int depth)
{
    PlistPtr node(plist_new_dict());
    for (const auto& [key, item] : dict) {
        if (item.isNull())
            continue;
        const std::optional<QByteArray> utf8Key = cString(key);
        PlistPtr child = toNode(item, depth + 1);
        if (!utf8Key || !child)
            return nullptr;
        plist_dict_set_item(node.get(), utf8Key->constData(), child.release());
    }
    return node;
}

PlistPtr toNode(const PlistValue& value, int depth)
{
    if (depth > PropertyList::kMaxDepth)
        return nullptr;
    switch (value.type()) {
    case PlistValue::Type::Null:
        return nullptr;
    case PlistValue::Type::Boolean:
        return PlistPtr(plist_new_bool(value.toBool()));
    case PlistValue::Type::Integer:
        return PlistPtr(plist_new_uint(uint64_t(value.toInt64())));
    case PlistValue::Type::Real:
        return PlistPtr(plist_new_real(value.toDouble()));
    case PlistValue::Type::String:
        return stringNode(value.toString());
    case PlistValue::Type::Data: {
        const QByteArray data = value.toData();
        return PlistPtr(plist_new_data(data.constData(), uint64_t(data.size())));
    }
    case PlistValue::Type::Date:
        return toDateNode(value.toDate());
    case PlistValue::Type::Array:
        return toArrayNode(value.toArray(), depth);
    case PlistValue::Type::Dict:
        return toDictNode(value.toDict(), depth);
    }
    return nullptr;
}

} // namespace

std::optional<PlistValue> PropertyList::read(const QByteArray& bytes)
{
    if (bytes.isEmpty() || quint64(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    if (!bytes.startsWith("bplist"))
        return XmlPropertyListReader::read(bytes);
    if (!BinaryPropertyListCheck::withinLimits(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    const PlistPtr owner(root);
    return fromNode(root, 0);
}

std::optional<PlistValue> PropertyList::readFile(const QString& path, qint64 maxBytes, OutsideFileFailure* failure)
{
    const OutsideFile file = readOutsideFile(path, maxBytes);
    if (failure)
        *failure = file.failure;
    // A missing file is an answer (a table not localised, defaults not yet written); the others
    // tell of something planted or broken at the path.
    if (file.failure != OutsideFileFailure::None && file.failure != OutsideFileFailure::NotFound)
        Log::line(u"##### fail to read \"%1\" (%2)"_s.arg(Log::nameForLog(path), outsideFileFailureText(file.failure)));
    if (!file.isRead())
        return std::nullopt;
    return read(file.bytes);
}

QByteArray PropertyList::write(const PlistValue& value, Format format)
{
    if (format == Format::Xml)
        return XmlPropertyListWriter::write(value);
    const PlistPtr root = toNode(value, 0);
    if (!root)
        return {};
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &out, &length);
    const QByteArray bytes(out, qsizetype(length));
    plist_to_bin_free(out);
    return bytes;
}

bool PropertyList::writeFile(const QString& path, const PlistValue& value, Format format, QString* reason)
{
    const QByteArray bytes = write(value, format);
    QString why = u"no property-list form"_s;
    const bool written = !bytes.isEmpty() && SafeFile::replaceContents(path, bytes, kFileMode, &why);
    if (!written && reason)
        *reason = why;
    return written;
}

} // namespace Platform
