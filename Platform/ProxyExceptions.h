#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The bypass rule of the system proxy's exceptions list, shared by every transport that applies
// the system proxy (CGI requests, URL loading).
//
// The host is the server's host as the user wrote it ("127.1", "Printer.Local"; an IPv6 literal
// without brackets), not the form a URL parser makes of it, so that an entry written like the
// address matches. Entries and host are compared piece by piece at the host's separator ("." or,
// for IPv6, ":" after both are normalised to eight four-digit groups), without regard to case;
// "*" matches any piece, an entry without a separator never matches, and a host of more than four
// labels is compared by its first four.
class ProxyExceptions {
public:
    static bool matches(const QStringList& exceptions, const QString& hostAsTyped);

    // Eight groups of four lower-case hex digits joined by ":"; "::" expands to zero groups.
    static QString ip6Normalization(const QString& address);
    // The hexadecimal number at the start of the text as "%04x" (anything after its digits, such as
    // a zone, is ignored; no digit gives "0000"); a null text gives a null text.
    static QString convertTo4Digit(const QString& group);

private:
    static QStringList hostPieces(const QString& host, QChar* separator);
    static bool entryMatches(const QString& entry, const QStringList& hostPieces, QChar separator);
};

} // namespace Platform
