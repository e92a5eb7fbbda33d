/*
 * Holds one property-list value in a variant, converts it between kinds and describes it as text,
 * and keeps an insertion-ordered dictionary of such values. The helpers at the top parse strings
 * and format text; the conversion methods switch on the kind and call them, giving zero, empty or
 * invalid results for kinds that do not convert. Copying, comparing and describing recurse through
 * nested containers. The dictionary stores its entries in a vector and each key's position in a
 * hash, so a change to the entries has to keep the two in step.
 */
#include "Platform/PlistValue.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// Strings convert by their leading number the way the platform's string objects do: leading white
// space skipped, an optional sign, then digits; anything after them is ignored.

qsizetype skipSpace(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// QChar::isDigit would also accept digits of other scripts, which the narrowing to char in
// takeDigits cannot carry.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Appends the run of ASCII digits starting at i; returns the index after it.
qsizetype takeDigits(const QString& s, qsizetype i, QByteArray& out)
{
    while (i < s.size() && isAsciiDigit(s.at(i)))
        out.append(char(s.at(i++).unicode()));
    return i;
}

// Saturates instead of wrapping: " -12abc" gives -12, "abc" gives 0, and a number too large for
// qint64 gives the nearer end of its range.
qint64 stringToInt64(const QString& s)
{
    qsizetype i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-'))
        negative = s.at(i++) == u'-';
    QByteArray digits;
    takeDigits(s, i, digits);
    if (digits.isEmpty())
        return 0;
    quint64 magnitude = 0;
    const auto [end, error] = std::from_chars(digits.cbegin(), digits.cend(), magnitude);
    (void)end;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    // The negative range reaches one further than the positive: 9223372036854775808 is kept after
    // a minus sign but becomes 9223372036854775807 without one.
    if (error == std::errc::result_out_of_range || magnitude > maxPositive + (negative ? 1 : 0))
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // Negating while still unsigned also handles the magnitude 2^63, whose positive form does not
    // fit a qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// Whether an out-of-range number is too small rather than too large: a negative exponent, or no
// exponent and no non-zero digit before the point.
bool isUnderflow(const QByteArray& number)
{
    if (number.contains('e'))
        return number.contains("e-");
    const QByteArray integerPart = number.left(number.indexOf('.'));
    return std::none_of(integerPart.cbegin(), integerPart.cend(), [](char c) { return c >= '1' && c <= '9'; });
}

// Copies the numeric prefix into ASCII text for std::from_chars, which ignores the locale. "
// -1.5e3kg" is copied as "-1.5e3" and gives -1500.
double stringToDouble(const QString& s)
{
    qsizetype i = skipSpace(s);
    QByteArray number;
    // from_chars accepts a leading minus but no plus, so a plus is skipped without being copied.
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        if (s.at(i) == u'-')
            number.append('-');
        ++i;
    }
    const qsizetype intStart = number.size();
    i = takeDigits(s, i, number);
    bool haveDigits = number.size() > intStart;
    if (i < s.size() && s.at(i) == u'.') {
        number.append('.');
        const qsizetype fracStart = number.size();
        i = takeDigits(s, i + 1, number);
        haveDigits = haveDigits || number.size() > fracStart;
    }
    // A lone sign or point is no number, but digits on one side of the point are enough, as in
    // ".5" or "5.".
    if (!haveDigits)
        return 0.0;
    // The exponent is gathered apart and added only if it has digits, so "2em" and "2e+" both read
    // as 2.
    if (i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E')) {
        QByteArray exponent("e");
        qsizetype j = i + 1;
        if (j < s.size() && (s.at(j) == u'+' || s.at(j) == u'-'))
            exponent.append(char(s.at(j++).unicode()));
        const qsizetype before = exponent.size();
        takeDigits(s, j, exponent);
        if (exponent.size() > before)
            number.append(exponent);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.cbegin(), number.cend(), value);
    (void)end;
    // from_chars leaves value unchanged when the number is out of range, so the result is chosen
    // here: "1e999" gives HUGE_VAL, "-1e999" its negative and "1e-999" zero.
    if (error == std::errc::result_out_of_range)
        return isUnderflow(number) ? 0.0 : (number.startsWith('-') ? -HUGE_VAL : HUGE_VAL);
    return value;
}

// "Y", "y", "T", "t", or a non-zero digit after an optional sign and leading zeros.
bool stringToBool(const QString& s)
{
    qsizetype i = skipSpace(s);
    if (i >= s.size())
        return false;
    const QChar first = s.at(i);
    if (first == u'Y' || first == u'y' || first == u'T' || first == u't')
        return true;
    if (first == u'+' || first == u'-')
        ++i;
    // The character after the zeros decides: "-007" is true, while "0.5" stops at the point and is
    // false.
    while (i < s.size() && s.at(i) == u'0')
        ++i;
    return i < s.size() && s.at(i) >= u'1' && s.at(i) <= u'9';
}

// Cuts toward zero, so -2.7 gives -2. The range is tested before the cast because converting a
// double that does not fit is undefined behaviour; NaN fails both comparisons and so needs its own
// test.
qint64 doubleToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    // Strict, unlike the upper test, because -2^63 itself fits a qint64.
    if (d < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Uses the fewest digits that still read back as the same double, so 0.1 gives "0.1" and not a
// longer expansion.
QString realText(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Characters that leave a string unquoted inside a container's description.
bool isPlainCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isAsciiDigit(c) || c == u'_' || c == u'.' ||
           c == u'$' || c == u'/' || c == u':' || c == u'-' || c == u'+';
}

// The empty string is quoted too, as it would otherwise leave no trace in the description. Inside
// the quotes, a quote or backslash gets a backslash before it and a line feed becomes a backslash
// and an n.
QString quotedIfNeeded(const QString& s)
{
    if (!s.isEmpty() && std::all_of(s.cbegin(), s.cend(), isPlainCharacter))
        return s;
    QString out = u"\""_s;
    for (QChar c : s) {
        if (c == u'"' || c == u'\\')
            out.append(u'\\');
        if (c == u'\n')
            out.append(u"\\n"_s);
        else
            out.append(c);
    }
    out.append(u'"');
    return out;
}

// Writes hex in groups of four bytes: the bytes 1 to 5 give <01020304 05>.
QString dataDescription(const QByteArray& data)
{
    QString out = u"<"_s;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out.append(u' ');
        out.append(QString::fromLatin1(data.mid(i, 1).toHex()));
    }
    out.append(u'>');
    return out;
}

// Description of a value nested in a container: strings quoted when needed.
QString nestedDescription(const PlistValue& v)
{
    return v.isString() ? quotedIfNeeded(v.toString()) : v.description();
}

// toArray returns a reference, so kinds without an array need an object that outlives the call;
// this one is shared and const.
const PlistArray& emptyArray()
{
    static const PlistArray empty;
    return empty;
}

const PlistDict& emptyDict()
{
    static const PlistDict empty;
    return empty;
}

} // namespace

PlistValue::PlistValue(bool value) : m_value(value) {}
// The integer constructors widen to qint64, so type() reports Integer whatever the width, and an
// unsigned 4294967295 stays positive.
PlistValue::PlistValue(int value) : m_value(qint64(value)) {}
PlistValue::PlistValue(unsigned value) : m_value(qint64(value)) {}
PlistValue::PlistValue(long value) : m_value(qint64(value)) {}
PlistValue::PlistValue(qint64 value) : m_value(value) {}
PlistValue::PlistValue(double value) : m_value(value) {}
PlistValue::PlistValue(const QString& value) : m_value(value) {}
PlistValue::PlistValue(const QByteArray& data) : m_value(data) {}
// Containers sit behind a pointer because they hold PlistValue objects themselves, and PlistDict
// is still incomplete where Storage is declared.
PlistValue::PlistValue(const PlistArray& array) : m_value(std::make_unique<PlistArray>(array)) {}
PlistValue::PlistValue(const PlistDict& dict) : m_value(std::make_unique<PlistDict>(dict)) {}
PlistValue::PlistValue(PlistArray&& array) : m_value(std::make_unique<PlistArray>(std::move(array))) {}
PlistValue::PlistValue(PlistDict&& dict) : m_value(std::make_unique<PlistDict>(std::move(dict))) {}

// The date is turned into UTC here because description() prints a fixed +0000 without converting.
PlistValue PlistValue::fromDate(const QDateTime& date)
{
    PlistValue v;
    v.m_value = Date{date.toUTC()};
    return v;
}

// Starts as nil and leaves the work to the copy assignment, so the deep copy is written once.
PlistValue::PlistValue(const PlistValue& other)
{
    *this = other;
}

// A moved-from array or dictionary keeps its kind but holds a null pointer, so assign to it before
// reading it again.
PlistValue::PlistValue(PlistValue&& other) noexcept = default;

PlistValue& PlistValue::operator=(const PlistValue& other)
{
    // The copy is built before it replaces the held value, so self-assignment is safe.
    m_value = std::visit(
        [](const auto& held) -> Storage {
            using T = std::decay_t<decltype(held)>;
            // A unique_ptr cannot be copied, so the container it points to is cloned. Cloning
            // copies the elements through this same operator, which makes the copy deep at every
            // level.
            if constexpr (std::is_same_v<T, std::unique_ptr<PlistArray>> ||
                          std::is_same_v<T, std::unique_ptr<PlistDict>>)
                return std::make_unique<typename T::element_type>(*held);
            else
                return held;
        },
        other.m_value);
    return *this;
}

PlistValue& PlistValue::operator=(PlistValue&& other) noexcept = default;
// Defined here, where PlistDict is complete, as deleting the held containers requires.
PlistValue::~PlistValue() = default;

PlistValue::Type PlistValue::type() const
{
    // The order of the alternatives in Storage follows the order of Type.
    return Type(m_value.index());
}

bool PlistValue::toBool() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_value);
    case Type::Integer:
        return std::get<qint64>(m_value) != 0;
    case Type::Real:
        return std::get<double>(m_value) != 0.0;
    case Type::String:
        return stringToBool(std::get<QString>(m_value));
    default:
        return false;
    }
}

// Goes through toInt64 and then clamps, so 3000000000 gives 2147483647 rather than a wrapped
// negative number.
int PlistValue::toInt() const
{
    return clampToInt(toInt64());
}

qint64 PlistValue::toInt64() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_value) ? 1 : 0;
    case Type::Integer:
        return std::get<qint64>(m_value);
    case Type::Real:
        return doubleToInt64(std::get<double>(m_value));
    case Type::String:
        return stringToInt64(std::get<QString>(m_value));
    default:
        return 0;
    }
}

// Integers beyond 2^53 in size may be rounded, as a double cannot hold all of them exactly.
double PlistValue::toDouble() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_value) ? 1.0 : 0.0;
    case Type::Integer:
        return double(std::get<qint64>(m_value));
    case Type::Real:
        return std::get<double>(m_value);
    case Type::String:
        return stringToDouble(std::get<QString>(m_value));
    default:
        return 0.0;
    }
}

QString PlistValue::toString() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_value) ? u"1"_s : u"0"_s;
    case Type::Integer:
        return QString::number(std::get<qint64>(m_value));
    case Type::Real:
        return realText(std::get<double>(m_value));
    case Type::String:
        return std::get<QString>(m_value);
    case Type::Date:
        return std::get<Date>(m_value).value.toString(Qt::ISODateWithMs);
    default:
        return {};
    }
}

QByteArray PlistValue::toData() const
{
    const auto* data = std::get_if<QByteArray>(&m_value);
    return data ? *data : QByteArray();
}

QDateTime PlistValue::toDate() const
{
    const auto* date = std::get_if<Date>(&m_value);
    return date ? date->value : QDateTime();
}

// The reference points into this value, so it must not be used after the value is reassigned or
// destroyed.
const PlistArray& PlistValue::toArray() const
{
    const auto* array = std::get_if<std::unique_ptr<PlistArray>>(&m_value);
    return array ? **array : emptyArray();
}

const PlistDict& PlistValue::toDict() const
{
    const auto* dict = std::get_if<std::unique_ptr<PlistDict>>(&m_value);
    return dict ? **dict : emptyDict();
}

PlistArray* PlistValue::arrayPtr()
{
    auto* array = std::get_if<std::unique_ptr<PlistArray>>(&m_value);
    return array ? array->get() : nullptr;
}

PlistDict* PlistValue::dictPtr()
{
    auto* dict = std::get_if<std::unique_ptr<PlistDict>>(&m_value);
    return dict ? dict->get() : nullptr;
}

// A string at the top level comes out bare through toString(), while one inside a container passes
// through nestedDescription. An array of the integer 1 and the string a b gives ( 1, "a b" ).
QString PlistValue::description() const
{
    switch (type()) {
    case Type::Null:
        return u"(null)"_s;
    case Type::Data:
        return dataDescription(toData());
    case Type::Date:
        return toDate().toString(u"yyyy-MM-dd HH:mm:ss '+0000'"_s);
    case Type::Array: {
        const PlistArray& array = toArray();
        if (array.empty())
            return u"()"_s;
        QStringList items;
        for (const PlistValue& item : array)
            items.append(nestedDescription(item));
        return u"( "_s + items.join(u", "_s) + u" )"_s;
    }
    case Type::Dict:
        return toDict().description();
    default:
        return toString();
    }
}

// Containers are compared by content, since comparing the variants directly would compare the
// pointers. Different kinds are unequal even when they convert alike, such as true and 1.
bool PlistValue::operator==(const PlistValue& other) const
{
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Array:
        return toArray() == other.toArray();
    case Type::Dict:
        return toDict() == other.toDict();
    default:
        return m_value == other.m_value;
    }
}

// Goes through insert, so a repeated key keeps its first place and takes its last value.
PlistDict::PlistDict(std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        insert(e.first, e.second);
}

bool PlistDict::contains(const QString& key) const
{
    return m_index.contains(key);
}

PlistValue PlistDict::value(const QString& key) const
{
    const PlistValue* v = find(key);
    return v ? *v : PlistValue();
}

// The pointer leads into the entry vector; inserting a new key or removing one may move the
// entries and leave it dangling.
const PlistValue* PlistDict::find(const QString& key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? nullptr : &m_entries[size_t(*it)].second;
}

PlistValue* PlistDict::find(const QString& key)
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? nullptr : &m_entries[size_t(*it)].second;
}

void PlistDict::insert(const QString& key, const PlistValue& value)
{
    if (PlistValue* existing = find(key)) {
        *existing = value;
        return;
    }
    // size() is read before the entry is appended, so it is the position the new entry will take.
    m_index.insert(key, size());
    m_entries.emplace_back(key, value);
}

void PlistDict::insert(const QString& key, PlistValue&& value)
{
    if (PlistValue* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    m_index.insert(key, size());
    m_entries.emplace_back(key, std::move(value));
}

void PlistDict::remove(const QString& key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return;
    // The position is read from the hash before reindex() clears it. Later entries move down by
    // one, so removing b from a, b, c takes c from 2 to 1 and the stored positions must be
    // rebuilt.
    m_entries.erase(m_entries.begin() + *it);
    reindex();
}

void PlistDict::clear()
{
    m_entries.clear();
    m_index.clear();
}

QStringList PlistDict::keys() const
{
    QStringList keys;
    keys.reserve(size());
    for (const Entry& e : m_entries)
        keys.append(e.first);
    return keys;
}

// Entries appear in insertion order, each closed by a semicolon: a key a holding 1 gives { a = 1;
// }.
QString PlistDict::description() const
{
    if (m_entries.empty())
        return u"{}"_s;
    QString out = u"{ "_s;
    for (const Entry& e : m_entries)
        out += quotedIfNeeded(e.first) + u" = "_s + nestedDescription(e.second) + u"; "_s;
    out.append(u'}');
    return out;
}

// Keys are unique within a dictionary, so with equal sizes it is enough to find each of these
// entries in the other one.
bool PlistDict::operator==(const PlistDict& other) const
{
    if (size() != other.size())
        return false;
    return std::all_of(m_entries.cbegin(), m_entries.cend(), [&other](const Entry& e) {
        const PlistValue* theirs = other.find(e.first);
        return theirs && *theirs == e.second;
    });
}

void PlistDict::reindex()
{
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].first, qsizetype(i));
}

} // namespace Platform
