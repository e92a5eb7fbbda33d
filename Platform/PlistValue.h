#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace Platform {

class PlistValue;
class PlistDict;

// An ordered array of property-list values.
using PlistArray = std::vector<PlistValue>;

// A property-list value: nil, boolean, integer, real, string, data, date, array or dictionary.
// Booleans and integers are distinct kinds (a stored `true` is never the integer 1 and back).
// Values are copied deeply; containers are small in this system.
class PlistValue {
public:
    enum class Type { Null, Boolean, Integer, Real, String, Data, Date, Array, Dict };

    PlistValue() = default;
    PlistValue(bool value);
    PlistValue(int value);
    PlistValue(unsigned value);
    PlistValue(long value); // qsizetype and other long counts, which would otherwise be ambiguous
    PlistValue(qint64 value);
    PlistValue(double value);
    PlistValue(const QString& value);
    PlistValue(const QByteArray& data);
    PlistValue(const PlistArray& array);
    PlistValue(const PlistDict& dict);
    // Take the container over without copying it.
    PlistValue(PlistArray&& array);
    PlistValue(PlistDict&& dict);
    PlistValue(const char*) = delete; // say QString or QByteArray

    static PlistValue fromDate(const QDateTime& date);

    PlistValue(const PlistValue& other);
    PlistValue(PlistValue&& other) noexcept;
    PlistValue& operator=(const PlistValue& other);
    PlistValue& operator=(PlistValue&& other) noexcept;
    ~PlistValue();

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Conversions in the manner of the platform's number and string objects:
    // numbers convert among themselves; a string converts by its leading number
    // ("12abc" -> 12, "" -> 0) and to a boolean as "YES"/"true"/non-zero digits do;
    // anything else gives 0 / false.
    bool toBool() const;
    int toInt() const;
    qint64 toInt64() const;
    double toDouble() const;
    // The string itself; a number as its decimal text in the C locale ("1", "0.5"; booleans
    // "1"/"0"); a date in ISO 8601; "" for nil, data and containers.
    QString toString() const;
    QByteArray toData() const; // empty unless data
    QDateTime toDate() const;  // invalid unless date

    // The array or dictionary held, or an empty one for other kinds.
    const PlistArray& toArray() const;
    const PlistDict& toDict() const;
    // Mutable access to a held container; nullptr for other kinds.
    PlistArray* arrayPtr();
    PlistDict* dictPtr();

    // Text in the manner of the platform's `description` (used in diagnostics and "%@").
    QString description() const;

    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

private:
    struct Date {
        QDateTime value;
        bool operator==(const Date&) const = default;
    };
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, Date,
                                 std::unique_ptr<PlistArray>, std::unique_ptr<PlistDict>>;
    Storage m_value;
};

// A dictionary that keeps its keys in insertion order (file order for dictionaries read from a
// property list). Replacing a key's value keeps its place; removing a key closes the gap.
class PlistDict {
public:
    using Entry = std::pair<QString, PlistValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    PlistDict() = default;
    PlistDict(std::initializer_list<Entry> entries);

    bool isEmpty() const { return m_entries.empty(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool contains(const QString& key) const;
    // The value under the key, or a nil value when absent.
    PlistValue value(const QString& key) const;
    // The stored value, or nullptr when absent.
    const PlistValue* find(const QString& key) const;
    PlistValue* find(const QString& key);
    void insert(const QString& key, const PlistValue& value);
    void insert(const QString& key, PlistValue&& value);
    void remove(const QString& key);
    void clear();
    QStringList keys() const;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    QString description() const;
    bool operator==(const PlistDict& other) const; // same keys and values, order ignored
    bool operator!=(const PlistDict& other) const { return !(*this == other); }

private:
    void reindex();
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace Platform
