#include "Platform/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <plist/plist.h>

#include <algorithm>
#include <clocale>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// Containers nested deeper than this are refused rather than converted recursively.
constexpr int kMaxDepth = 512;

// libplist overflows its stack on deeply nested documents, so the nesting of an XML document's
// containers is counted before it is parsed. Comments and CDATA sections are skipped, so that tags
// inside them cannot hide the real nesting.
bool xmlNestingWithinLimit(const QByteArray& bytes)
{
    int depth = 0;
    for (qsizetype i = bytes.indexOf('<'); i >= 0; i = bytes.indexOf('<', i + 1)) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(i);
        if (rest.startsWith("<!--") || rest.startsWith("<![CDATA[")) {
            i = bytes.indexOf(rest.startsWith("<!--") ? "-->" : "]]>", i);
            if (i < 0)
                return true;
        } else if (rest.startsWith("<array") || rest.startsWith("<dict")) {
            const qsizetype close = bytes.indexOf('>', i);
            if (close < 0)
                return true;
            if (bytes.at(close - 1) != '/' && ++depth > kMaxDepth)
                return false;
        } else if (rest.startsWith("</array") || rest.startsWith("</dict")) {
            --depth;
        }
    }
    return true;
}

// A binary property list refers to its objects by index, so one object may be shared by many
// containers, and libplist copies a shared object into every place that refers to it: a few
// hundred bytes can then stand for billions of nodes. Its parser also recurses once per level.
// So before a binary document is parsed, its object graph is walked here without recursion, and
// the nesting of containers and the number of nodes the parsed tree would hold are checked. A
// document this walk cannot follow (a reference out of range or looping back) is malformed and
// refused, as libplist would refuse it.
constexpr quint64 kMaxBinaryNodes = 4 * 1024 * 1024;

class BinaryGraphCheck {
public:
    explicit BinaryGraphCheck(QByteArrayView bytes) : m_bytes(bytes) {}

    bool withinLimits()
    {
        // Header "bplist00", the objects, the offset table, and a 32-byte trailer.
        constexpr qsizetype kHeader = 8;
        constexpr qsizetype kTrailer = 32;
        if (m_bytes.size() < kHeader + kTrailer)
            return false;
        m_tableEnd = m_bytes.size() - kTrailer;
        m_offsetSize = int(byteAt(m_tableEnd + 6));
        m_refSize = int(byteAt(m_tableEnd + 7));
        const quint64 count = bigEndian(m_tableEnd + 8, 8);
        const quint64 top = bigEndian(m_tableEnd + 16, 8);
        const quint64 tableOffset = bigEndian(m_tableEnd + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || count == 0 ||
            count > kMaxBinaryNodes || top >= count || tableOffset < quint64(kHeader) ||
            tableOffset >= quint64(m_tableEnd) || count > (quint64(m_tableEnd) - tableOffset) / quint64(m_offsetSize))
            return false;
        m_tableOffset = qsizetype(tableOffset);
        m_objects.assign(size_t(count), Object{});
        return walkFrom(top);
    }

private:
    // What the walk knows of one object: its tree's node count and container height once done.
    struct Object {
        enum class State : quint8 { Unvisited, Open, Done } state = State::Unvisited;
        quint16 height = 0;
        quint32 nodes = 0;
    };

    // An open container: where its references lie, how many, and what its children add up to.
    struct Frame {
        quint64 object;
        qsizetype refs;
        quint64 refCount;
        quint64 next = 0;
        int height = 0;
        quint64 nodes = 1;
    };

    quint8 byteAt(qsizetype pos) const { return quint8(m_bytes[pos]); }

    quint64 bigEndian(qsizetype pos, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | byteAt(pos + i);
        return value;
    }

    // Opens the object as a frame when it is an array, set or dictionary; false when malformed.
    bool open(quint64 object, std::optional<Frame>& frame) const
    {
        const quint64 offset = bigEndian(m_tableOffset + qsizetype(object) * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= quint64(m_tableOffset))
            return false;
        qsizetype pos = qsizetype(offset);
        const quint8 marker = byteAt(pos++);
        const int kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return true;
        quint64 count = marker & 0x0F;
        if (count == 0x0F) {
            // The count follows as an integer object: marker 0x1n, then 2^n big-endian bytes.
            if (pos >= m_tableOffset || (byteAt(pos) >> 4) != 0x1 || (byteAt(pos) & 0x0F) > 3)
                return false;
            const int size = 1 << (byteAt(pos) & 0x0F);
            if (pos + 1 + size > m_tableOffset)
                return false;
            count = bigEndian(pos + 1, size);
            pos += 1 + size;
        }
        const quint64 refCount = kind == 0xD ? 2 * count : count;
        if (count > quint64(m_tableOffset) || refCount > quint64(m_tableOffset - pos) / quint64(m_refSize))
            return false;
        frame = Frame{object, pos, refCount};
        return true;
    }

    bool walkFrom(quint64 top)
    {
        std::vector<Frame> stack;
        if (!enter(top, stack))
            return false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.refCount) {
                Object& done = m_objects[size_t(frame.object)];
                done = Object{Object::State::Done, quint16(frame.height + 1), quint32(frame.nodes)};
                stack.pop_back();
                if (!stack.empty() && !addChild(stack, done))
                    return false;
                continue;
            }
            const quint64 child = bigEndian(frame.refs + qsizetype(frame.next++) * m_refSize, m_refSize);
            if (!enter(child, stack))
                return false;
        }
        return true;
    }

    // Visits a referenced object: a container not seen yet is opened on the stack, a leaf is done
    // at once, and a done object adds its counts to the open container.
    bool enter(quint64 object, std::vector<Frame>& stack)
    {
        if (object >= m_objects.size())
            return false;
        Object& known = m_objects[size_t(object)];
        if (known.state == Object::State::Open)
            return false; // a reference loop
        if (known.state == Object::State::Unvisited) {
            std::optional<Frame> frame;
            if (!open(object, frame))
                return false;
            if (frame) {
                if (stack.size() >= size_t(kMaxDepth))
                    return false;
                known.state = Object::State::Open;
                stack.push_back(*frame);
                return true;
            }
            known = Object{Object::State::Done, 0, 1};
        }
        return stack.empty() || addChild(stack, known);
    }

    // Adds a done child to the innermost open container; false once the tree would be deeper or
    // larger than the limits.
    static bool addChild(std::vector<Frame>& stack, const Object& child)
    {
        Frame& parent = stack.back();
        parent.height = std::max(parent.height, int(child.height));
        parent.nodes += child.nodes;
        return parent.nodes <= kMaxBinaryNodes && stack.size() + child.height <= size_t(kMaxDepth);
    }

    QByteArrayView m_bytes;
    qsizetype m_tableEnd = 0;
    qsizetype m_tableOffset = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::vector<Object> m_objects;
};

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist reads <real> through the C library's numeric locale (which Qt sets from the
// environment); this switches the calling thread alone to the C locale for one parse or write.
class ScopedCNumericLocale {
public:
    ScopedCNumericLocale()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~ScopedCNumericLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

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

std::optional<PlistValue> fromArrayNode(plist_t node, int depth)
{
    PlistArray array;
    const uint32_t count = plist_array_get_size(node);
    array.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::optional<PlistValue> item = fromNode(plist_array_get_item(node, i), depth + 1);
        if (!item)
            return std::nullopt;
        array.push_back(std::move(*item));
    }
    return PlistValue(array);
}

std::optional<PlistValue> fromDictNode(plist_t node, int depth)
{
    PlistDict dict;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    const std::unique_ptr<void, void (*)(void*)> iterOwner(iter, free);
    for (;;) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iter, &key, &child);
        const std::unique_ptr<char, void (*)(void*)> keyOwner(key, free);
        if (!key || !child)
            return PlistValue(dict);
        std::optional<PlistValue> value = fromNode(child, depth + 1);
        if (!value)
            return std::nullopt;
        dict.insert(QString::fromUtf8(key), *value);
    }
}

std::optional<PlistValue> fromNode(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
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
        return PlistValue::fromDate(referenceDate().addMSecs(qint64(sec) * 1000 + usec / 1000));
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
    if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
        return nullptr;
    return PlistPtr(plist_new_date(int32_t(sec), int32_t((msecs - sec * 1000) * 1000)));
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
        PlistPtr child = toNode(item, depth + 1);
        if (!child)
            return nullptr;
        plist_dict_set_item(node.get(), key.toUtf8().constData(), child.release());
    }
    return node;
}

PlistPtr toNode(const PlistValue& value, int depth)
{
    if (depth > kMaxDepth)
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
        return PlistPtr(plist_new_string(value.toString().toUtf8().constData()));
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
    const bool binary = bytes.startsWith("bplist");
    if (binary ? !BinaryGraphCheck(bytes).withinLimits() : !xmlNestingWithinLimit(bytes))
        return std::nullopt;
    const ScopedCNumericLocale cLocale;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    const PlistPtr owner(root);
    return fromNode(root, 0);
}

std::optional<PlistValue> PropertyList::readFile(const QString& path, qint64 maxBytes)
{
    // Only regular files: a FIFO or device would block or never end.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    // The buffer is sized by the file, not by the cap; the extra byte shows a file that holds
    // more than the cap.
    const QByteArray bytes = file.read(std::min(file.size(), maxBytes) + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return read(bytes);
}

QByteArray PropertyList::write(const PlistValue& value, Format format)
{
    const PlistPtr root = toNode(value, 0);
    if (!root)
        return {};
    const ScopedCNumericLocale cLocale;
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary) {
        plist_to_bin(root.get(), &out, &length);
        const QByteArray bytes(out, qsizetype(length));
        plist_to_bin_free(out);
        return bytes;
    }
    plist_to_xml(root.get(), &out, &length);
    const QByteArray bytes(out, qsizetype(length));
    plist_to_xml_free(out);
    return bytes;
}

bool PropertyList::writeFile(const QString& path, const PlistValue& value, Format format)
{
    const QByteArray bytes = write(value, format);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Platform
