#pragma once

#include "Platform/PlistValue.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The product's convert table: for each PPD main keyword, the server tag it becomes and how its
// value turns into the tag value and back. Parsed once from its property list and never changed
// afterwards, so that any number of threads read one table at once. An entry or item that does
// not follow the table's schema is logged while the table is parsed and left out; so is an entry
// whose conversion could only give a wrong value (no tag, a zero or non-finite magnification).
class ConvertTable {
public:
    // How an entry converts, by the first of its keys met in this order: "items", "tagValueType"
    // "Boolean", "magnification" or "format", none of them.
    enum class Kind { Items, Boolean, Number, Plain };

    struct Item {
        QString optionKeyword; // a choice, or a pattern ending in "%d"
        Platform::PlistValue tagValue;
        qint64 tagInteger = 0; // the tag value read as an integer
        bool isPattern = false;
        QString patternPrefix; // a pattern's text before its first "%d"
    };

    struct Entry {
        QString mainKeyword;
        QString tagKey; // never empty
        Kind kind = Kind::Plain;
        std::vector<Item> items;             // Items
        std::optional<double> magnification; // Number: finite and not zero
        std::optional<QString> format;       // Number: the pattern for the way back
    };

    // The table of a property-list dictionary: main keyword -> entry dictionary.
    static ConvertTable fromDictionary(const Platform::PlistDict& table);
    // The table in the property-list file at the path; none when it does not read as a dictionary.
    static std::shared_ptr<const ConvertTable> readFile(const QString& path);

    // The entries in the table's order.
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* entryForMainKeyword(const QString& mainKeyword) const;
    // The first entry in the table's order whose tag is the tag.
    const Entry* entryForTag(const QString& tag) const;

private:
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_byMainKeyword;
    QHash<QString, qsizetype> m_byTag;
};
