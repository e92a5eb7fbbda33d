/*
 * Writes and reads AppleScript string literals, with the quote and the backslash as the two
 * characters that are escaped.
 */
#include "Platform/AppleScriptString.h"

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kBackslash = u'\\';

} // namespace

QString AppleScriptString::escape(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == kQuote || c == kBackslash)
            result += kBackslash;
        result += c;
    }
    return result;
}

QString AppleScriptString::literal(const QString& text)
{
    return kQuote + escape(text) + kQuote;
}

// Reading "a\"b" from 0, the backslash at 2 makes the loop take the quote at 3 as text; the bare
// quote at 5 ends the literal and pos becomes 6. Only that success path writes pos.
std::optional<QString> AppleScriptString::read(QStringView script, qsizetype& pos)
{
    if (pos >= script.size() || script[pos] != kQuote)
        return std::nullopt;
    QString text;
    for (qsizetype i = pos + 1; i < script.size(); ++i) {
        const QChar c = script[i];
        if (c == kQuote) {
            pos = i + 1;
            return text;
        }
        if (c == kBackslash) {
            // A backslash at the very end of the script has nothing to escape and is refused too.
            if (i + 1 >= script.size() || (script[i + 1] != kQuote && script[i + 1] != kBackslash))
                return std::nullopt;
            ++i;
        }
        text += script[i];
    }
    return std::nullopt;
}

} // namespace Platform
