#pragma once

#include "Platform/PropertyList.h"

#include <cmath>
#include <cstdlib>

namespace FuzzSupport {

// True when the values are equal, NaN counted equal to NaN; with wholeSeconds, dates are
// compared to the second (XML holds dates in whole seconds).
inline bool sameValue(const Platform::PlistValue& a, const Platform::PlistValue& b, bool wholeSeconds)
{
    using Type = Platform::PlistValue::Type;
    if (a.type() != b.type())
        return false;
    if (a.type() == Type::Date && wholeSeconds)
        return std::floor(double(a.toDate().toMSecsSinceEpoch()) / 1000) ==
               std::floor(double(b.toDate().toMSecsSinceEpoch()) / 1000);
    if (a.type() == Type::Real && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    if (a.type() == Type::Array) {
        const Platform::PlistArray& x = a.toArray();
        const Platform::PlistArray& y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i], wholeSeconds))
                return false;
        }
        return true;
    }
    if (a.type() == Type::Dict) {
        const Platform::PlistDict& x = a.toDict();
        const Platform::PlistDict& y = b.toDict();
        if (x.size() != y.size() || x.keys() != y.keys())
            return false;
        for (const auto& [key, value] : x) {
            if (!sameValue(value, y.value(key), wholeSeconds))
                return false;
        }
        return true;
    }
    return a == b;
}

// The value's node count, counting no further than limit + 1.
inline qsizetype nodeCount(const Platform::PlistValue& value, qsizetype limit)
{
    using Type = Platform::PlistValue::Type;
    qsizetype count = 1;
    if (value.type() == Type::Array) {
        for (const Platform::PlistValue& child : value.toArray()) {
            if (count > limit)
                break;
            count += nodeCount(child, limit - count);
        }
    } else if (value.type() == Type::Dict) {
        for (const auto& [key, child] : value.toDict()) {
            if (count > limit)
                break;
            count += nodeCount(child, limit - count);
        }
    }
    return count;
}

// Reads the bytes; whatever is read must be written and read back as the same value in each
// format that can hold it. Every node of a document the bytes spell out takes at least one byte;
// a binary document that names shared objects from many places stands for more nodes than it has
// bytes (up to the reader's node limit), and writing such a tree twice and reading it back would
// spend the whole time limit on the writers, so those are only read.
inline void readAndRoundTrip(const QByteArray& bytes)
{
    const std::optional<Platform::PlistValue> value = Platform::PropertyList::read(bytes);
    if (!value || nodeCount(*value, bytes.size()) > bytes.size())
        return;
    for (const auto format : {Platform::PropertyList::Format::Xml, Platform::PropertyList::Format::Binary}) {
        const QByteArray written = Platform::PropertyList::write(*value, format);
        if (written.isEmpty())
            continue;
        const std::optional<Platform::PlistValue> back = Platform::PropertyList::read(written);
        if (!back || !sameValue(*back, *value, format == Platform::PropertyList::Format::Xml))
            std::abort();
    }
}

} // namespace FuzzSupport
