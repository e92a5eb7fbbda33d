#pragma once

#include "FernLoft/DestinationInfo.h"
#include "Platform/PlistValue.h"

#include <QString>
#include <optional>

namespace Platform {
class UserDefaults;
}

// The "drop files" arguments that one run of the option window holds. While they are held they
// stand for the user defaults of the same names: a flag that they lack counts as NO.
class ScriptArguments {
public:
    // Keeps a copy, replacing the held arguments.
    void load(const Platform::PlistDict& arguments) { m_arguments = arguments; }
    void clear() { m_arguments.reset(); }
    bool isHeld() const { return m_arguments.has_value(); }

    // The flag from the held arguments, else the user default.
    bool boolValueForKey(const QString& key, const Platform::UserDefaults& defaults) const;
    // The destination of "toPrinter"; nullopt without arguments or without that text.
    std::optional<DestinationInfo> destination() const;
    // "profileName"; with a Japanese user interface each backslash becomes the yen sign, as
    // the profile titles spell it there.
    std::optional<QString> profileName(bool japanesePreferred) const;
    // The server-tag dictionary of "printOption"; nullopt without it or when it is no
    // dictionary's XML property-list text.
    std::optional<Platform::PlistDict> printOptionTags() const;

    // The tag dictionary an XML property-list text describes; nullopt when it is none.
    static std::optional<Platform::PlistDict> parsePrintOption(const QString& xmlText);

private:
    std::optional<QString> text(const QString& key) const;

    std::optional<Platform::PlistDict> m_arguments;
};
