/*
 * Decides whether a host is covered by a list of exceptions. matches normalises a host that has a
 * colon, cuts it into pieces once and tries the entries against them until one fits. Entries with
 * a colon go through the same normalisation, so "::1" and "0:0:0:0:0:0:0:1" compare as equal. The
 * separator found for the host also decides how each entry is cut; the functions share no other
 * state.
 */
#include "Platform/ProxyExceptions.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// Host names are compared by at most their first four labels, IPv6 addresses by eight groups.
constexpr int kMaxHostLabels = 4;
constexpr int kIPv6Groups = 8;
// Caps a group while its digits are added up: one more step from here stays below 2^36, so quint64
// can't overflow however many digits follow.
constexpr quint64 kMaxGroupValue = 0xFFFFFFFFu;

// Splits off at most maxPieces pieces at the separator; the non-empty rest becomes the last
// piece only when something was split off before it.
QStringList splitPieces(const QString& text, QChar separator, int maxPieces)
{
    QStringList pieces;
    qsizetype pos = 0;
    while (pieces.size() < maxPieces) {
        const qsizetype next = text.indexOf(separator, pos);
        if (next < 0) {
            // Text without the separator gives no pieces at all, which hostPieces takes as the
            // sign to try the colon after the dot.
            const QString rest = text.mid(pos);
            if (!rest.isEmpty() && !pieces.isEmpty())
                pieces.append(rest);
            break;
        }
        pieces.append(text.mid(pos, next - pos));
        pos = next + 1;
    }
    return pieces;
}

// Counts the places where a group starts: the front, and after a colon that no other colon
// follows. "fe80::1" gives 2, so its "::" stands for 6 groups.
int countIPv6Groups(const QString& address)
{
    int groups = (!address.isEmpty() && address.front() != u':') ? 1 : 0;
    for (qsizetype i = 0; i + 1 < address.size(); ++i) {
        if (address[i] == u':' && address[i + 1] != u':')
            ++groups;
    }
    return groups;
}

} // namespace

bool ProxyExceptions::matches(const QStringList& exceptions, const QString& hostAsTyped)
{
    const QString host = hostAsTyped.contains(u':') ? ip6Normalization(hostAsTyped) : hostAsTyped;
    QChar separator;
    const QStringList pieces = hostPieces(host, &separator);
    return std::any_of(exceptions.cbegin(), exceptions.cend(),
                       [&](const QString& entry) { return entryMatches(entry, pieces, separator); });
}

QStringList ProxyExceptions::hostPieces(const QString& host, QChar* separator)
{
    QStringList pieces = splitPieces(host, u'.', kMaxHostLabels);
    *separator = u'.';
    if (pieces.isEmpty()) {
        pieces = splitPieces(host, u':', kIPv6Groups);
        *separator = u':';
    }
    return pieces;
}

bool ProxyExceptions::entryMatches(const QString& entry, const QStringList& hostPieces, QChar separator)
{
    const QString normalized = entry.contains(u':') ? ip6Normalization(entry) : entry;
    const auto matchesAt = [&](const QString& piece, qsizetype index) {
        return piece == u"*"_s ||
               (index < hostPieces.size() && piece.compare(hostPieces[index], Qt::CaseInsensitive) == 0);
    };
    qsizetype index = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype next = normalized.indexOf(separator, pos);
        if (next < 0) {
            const QString last = normalized.mid(pos);
            return index > 0 && !last.isEmpty() && matchesAt(last, index);
        }
        if (!matchesAt(normalized.mid(pos, next - pos), index))
            return false;
        ++index;
        pos = next + 1;
    }
}

QString ProxyExceptions::convertTo4Digit(const QString& group)
{
    if (group.isNull())
        return QString();
    quint64 value = 0;
    for (const QChar c : group) {
        const int digit = QByteArrayView("0123456789abcdef").indexOf(char(c.toLower().toLatin1()));
        if (digit < 0 || c.unicode() > 0x7f)
            break;
        value = std::min<quint64>(value * 16 + quint64(digit), kMaxGroupValue);
    }
    // Pads but never cuts: "1" gives "0001", while "12345" keeps its five digits.
    return QString::number(value, 16).rightJustified(4, u'0');
}

QString ProxyExceptions::ip6Normalization(const QString& address)
{
    const int counted = countIPv6Groups(address);
    QString result;
    int groups = 0;
    bool gapFilled = false;
    qsizetype pos = 0;
    while (groups < kIPv6Groups) {
        const qsizetype next = address.indexOf(u':', pos);
        if (next < 0)
            break;
        const QString piece = address.mid(pos, next - pos);
        if (!piece.isEmpty()) {
            result += convertTo4Digit(piece) + u':';
            ++groups;
        } else if (!gapFilled) {
            gapFilled = true;
            const int zeros = counted == 0 ? kIPv6Groups : kIPv6Groups - counted;
            for (int i = 0; i < zeros && groups < kIPv6Groups; ++i) {
                result += u"0000"_s;
                if (++groups < kIPv6Groups)
                    result += u':';
            }
        }
        pos = next + 1;
    }
    // The group after the last colon. For "fe80::1" seven groups stand by now and "1" becomes the
    // eighth.
    if (groups < kIPv6Groups && pos < address.size())
        result += convertTo4Digit(address.mid(pos));
    return result;
}

} // namespace Platform
