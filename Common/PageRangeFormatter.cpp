/*
 * Decides whether a text is a usable list of pages and ranges such as "1-3,5". isValid encodes the
 * text, drops the blanks, splits it at line feeds and commas and has checkToken judge each part.
 * One malformed part refuses the whole text, while a part outside the pages is tolerated as long
 * as another lies within them.
 */
#include "Common/PageRangeFormatter.h"

#include "Platform/SystemInfo.h"
#include "Platform/TextCodec.h"

#include <cctype>

namespace {

// White space in the sense of blanks: space and tab; line feeds separate tokens.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads decimal digits at the position; saturates far above the highest page, so a huge number
// stays out of range instead of wrapping.
qint64 readNumber(const QByteArray& token, qsizetype& at)
{
    qint64 number = 0;
    // Digits are still consumed once the cap is reached, so the position ends up behind the whole
    // number.
    for (; at < token.size() && std::isdigit(static_cast<unsigned char>(token[at])); ++at)
        number = std::min<qint64>(number * 10 + (token[at] - '0'), PageRangeFormatter::kHighestPage * 10);
    return number;
}

bool isDigitAt(const QByteArray& token, qsizetype at)
{
    return at < token.size() && std::isdigit(static_cast<unsigned char>(token[at]));
}

enum class TokenResult { Malformed, InRange, OutOfRange };

TokenResult checkToken(const QByteArray& token)
{
    qsizetype at = 0;
    // A token that starts with "-" begins at the lowest page, so "-5" runs from there to 5.
    const qint64 first = isDigitAt(token, 0) ? readNumber(token, at) : PageRangeFormatter::kLowestPage;
    qint64 last = first;
    if (at < token.size() && token[at] == '-') {
        ++at;
        if (isDigitAt(token, at))
            last = readNumber(token, at);
    }
    // Refuses leftover characters as in "3x", reversed ranges as in "7-3", and a start of 0.
    if (at != token.size() || first > last || first == 0)
        return TokenResult::Malformed;
    const auto inPages = [](qint64 page) {
        return page >= PageRangeFormatter::kLowestPage && page <= PageRangeFormatter::kHighestPage;
    };
    // A start within the pages is enough; the end may lie beyond the highest page.
    return inPages(first) || (first < PageRangeFormatter::kLowestPage && inPages(last)) ? TokenResult::InRange
                                                                                        : TokenResult::OutOfRange;
}

} // namespace

bool PageRangeFormatter::isValid(const QString& text) const
{
    const std::optional<QByteArray> encoded =
        Platform::TextCodec::encode(text, Platform::SystemInfo::shared().defaultCStringEncoding());
    if (!encoded)
        return false;
    QByteArray compact;
    for (char c : *encoded) {
        if (!isBlank(c))
            compact += c;
    }
    // An empty or blank text is valid, but "," alone is not: it has no token that could set
    // anyInRange.
    if (compact.isEmpty())
        return true;
    bool anyInRange = false;
    for (const QByteArray& line : compact.split('\n')) {
        for (const QByteArray& token : line.split(',')) {
            if (token.isEmpty())
                continue;
            // checkToken would read a lone "-" as the lowest page and accept it, so it is refused
            // here.
            if (token == "-")
                return false;
            const TokenResult result = checkToken(token);
            if (result == TokenResult::Malformed)
                return false;
            anyInRange = anyInRange || result == TokenResult::InRange;
        }
    }
    return anyInRange;
}
