#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace Platform {

// AppleScript string literals as this system writes and reads them. Inside the quotes a
// backslash is written as two backslashes and a double quote as a backslash and the quote;
// every other character, line ends included, stands as it is. Reading is the exact inverse:
// any other backslash sequence is refused, so what was not written by escape() is not read.
class AppleScriptString {
public:
    // The text made safe for the inside of a literal.
    static QString escape(const QString& text);
    // The text as a whole literal, quotes included.
    static QString literal(const QString& text);

    // Reads the literal that starts at pos (at its opening quote) and moves pos past its closing
    // quote; nullopt (pos unchanged) when there is no well-formed literal there.
    static std::optional<QString> read(QStringView script, qsizetype& pos);
};

} // namespace Platform
