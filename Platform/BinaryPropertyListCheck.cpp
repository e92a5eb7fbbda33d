#include "Platform/BinaryPropertyListCheck.h"

#include "Platform/PropertyList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace Platform {

namespace {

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
            count > PropertyList::kMaxNodes || top >= count || tableOffset < quint64(kHeader) ||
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
        enum class Key : quint8 { Unchecked, Valid, Invalid } key = Key::Unchecked;
        quint16 height = 0;
        quint32 nodes = 0;
    };

    // An open container: where its references lie, how many, and what its children add up to.
    struct Frame {
        quint64 object;
        qsizetype refs;
        quint64 refCount;
        quint64 keyCount; // a dictionary's references start with its keys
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

    // Where the object's marker byte lies; false when its offset is out of range.
    bool objectStart(quint64 object, qsizetype& pos) const
    {
        const quint64 offset = bigEndian(m_tableOffset + qsizetype(object) * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= quint64(m_tableOffset))
            return false;
        pos = qsizetype(offset);
        return true;
    }

    // The element count of the object whose marker was read at pos - 1, moving pos past it.
    bool readCount(quint8 marker, qsizetype& pos, quint64& count) const
    {
        count = marker & 0x0F;
        if (count != 0x0F)
            return true;
        // The count follows as an integer object: marker 0x1n, then 2^n big-endian bytes.
        if (pos >= m_tableOffset || (byteAt(pos) >> 4) != 0x1 || (byteAt(pos) & 0x0F) > 3)
            return false;
        const int size = 1 << (byteAt(pos) & 0x0F);
        if (pos + 1 + size > m_tableOffset)
            return false;
        count = bigEndian(pos + 1, size);
        pos += 1 + size;
        return true;
    }

    // libplist keeps a date as 32-bit seconds from 2001, so a date beyond that would come back
    // as another date; and it gives the seconds cut toward zero with the fraction's size alone, so
    // a date less than a second before 2001 cannot be told from one after it.
    bool dateWithinRange(qsizetype pos) const
    {
        if (pos + 8 > m_tableOffset)
            return false;
        const double seconds = std::bit_cast<double>(bigEndian(pos, 8));
        return std::isfinite(seconds) && seconds >= double(std::numeric_limits<qint32>::min()) &&
               seconds < double(std::numeric_limits<qint32>::max()) + 1.0 && !(seconds > -1.0 && seconds < 0.0);
    }

    // Opens the object as a frame when it is an array, set or dictionary; false when malformed.
    bool open(quint64 object, std::optional<Frame>& frame) const
    {
        qsizetype pos = 0;
        if (!objectStart(object, pos))
            return false;
        const quint8 marker = byteAt(pos++);
        const int kind = marker >> 4;
        if (marker == 0x33)
            return dateWithinRange(pos);
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return true;
        quint64 count = 0;
        if (!readCount(marker, pos, count))
            return false;
        const quint64 refCount = kind == 0xD ? 2 * count : count;
        if (count > quint64(m_tableOffset) || refCount > quint64(m_tableOffset - pos) / quint64(m_refSize))
            return false;
        frame = Frame{object, pos, refCount, kind == 0xD ? count : 0};
        return true;
    }

    // A key must be a string (ASCII or UTF-16) that a C string holds whole: no NUL character, and
    // in UTF-16 no unpaired surrogate. Each key object is checked once, however often it is used.
    bool keyIsValid(quint64 object)
    {
        if (object >= m_objects.size())
            return false;
        Object& known = m_objects[size_t(object)];
        if (known.key == Object::Key::Unchecked)
            known.key = checkKey(object) ? Object::Key::Valid : Object::Key::Invalid;
        return known.key == Object::Key::Valid;
    }

    bool checkKey(quint64 object) const
    {
        qsizetype pos = 0;
        if (!objectStart(object, pos))
            return false;
        const quint8 marker = byteAt(pos++);
        const int kind = marker >> 4;
        quint64 length = 0;
        if ((kind != 0x5 && kind != 0x6) || !readCount(marker, pos, length))
            return false;
        const int unit = kind == 0x5 ? 1 : 2;
        if (length > quint64(m_tableOffset - pos) / quint64(unit))
            return false;
        const QByteArrayView text = m_bytes.sliced(pos, qsizetype(length) * unit);
        if (unit == 1)
            return !text.contains('\0');
        bool expectLow = false;
        for (qsizetype i = 0; i < text.size(); i += 2) {
            const quint16 c = quint16(quint8(text[i]) << 8 | quint8(text[i + 1]));
            const bool high = c >= 0xD800 && c < 0xDC00;
            const bool low = c >= 0xDC00 && c < 0xE000;
            if (c == 0 || low != expectLow)
                return false;
            expectLow = high;
        }
        return !expectLow;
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
                done.state = Object::State::Done;
                done.height = quint16(frame.height + 1);
                done.nodes = quint32(frame.nodes);
                stack.pop_back();
                if (!stack.empty() && !addChild(stack, done))
                    return false;
                continue;
            }
            const bool isKey = frame.next < frame.keyCount;
            const quint64 child = bigEndian(frame.refs + qsizetype(frame.next++) * m_refSize, m_refSize);
            if ((isKey && !keyIsValid(child)) || !enter(child, stack))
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
                if (stack.size() >= size_t(PropertyList::kMaxDepth))
                    return false;
                known.state = Object::State::Open;
                stack.push_back(*frame);
                return true;
            }
            known.state = Object::State::Done;
            known.nodes = 1;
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
        return parent.nodes <= PropertyList::kMaxNodes &&
               stack.size() + child.height <= size_t(PropertyList::kMaxDepth);
    }

    QByteArrayView m_bytes;
    qsizetype m_tableEnd = 0;
    qsizetype m_tableOffset = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::vector<Object> m_objects;
};

} // namespace

bool BinaryPropertyListCheck::withinLimits(QByteArrayView bytes)
{
    return BinaryGraphCheck(bytes).withinLimits();
}

} // namespace Platform
