#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Platform {

// The one former of URLs for print-server addresses (CGI, web service, add-destination).
//
// An address is one of
//   "name" or "a.b.c.d"                         a host, no port;
//   "name:digits", "a.b.c.d:digits", "[v6]:digits"   a host and a port (exactly one ":" outside
//                                                the brackets, digits after it);
//   "[v6]"                                       an IPv6 literal in brackets, no port;
//   any other text holding ":"                   an IPv6 literal, optionally with a zone ("%en0").
// An IPv6 literal is written in brackets with each "%" (the zone's) as "%25". A host holding "/",
// "?", "#", "@", a bracket (other than one pair around an IPv6 literal) or white space, an empty
// host and a port outside 1...65535 give no URL.
class ServerUrl {
public:
    struct Address {
        QString host;            // without brackets; an IPv6 zone keeps its plain "%"
        std::optional<int> port; // only when the address names one
        bool isIPv6 = false;
    };

    // The address split into host and port; nullopt when it gives no URL.
    static std::optional<Address> parse(const QString& address);

    // "http://" + host (bracketed for IPv6) + ":port" when the address has one + path.
    static std::optional<QUrl> httpUrl(const QString& address, const QString& path);
    // The same with the port given by the caller, whatever the address says (the web service
    // always listens on its own port of the server's host).
    static std::optional<QUrl> httpUrl(const QString& address, int port, const QString& path);

    // The host as written in a URL's authority: IPv6 in brackets with the zone's "%" as "%25".
    static QString authorityHost(const Address& address);

private:
    static std::optional<QUrl> makeUrl(const Address& address, const QString& path);
};

} // namespace Platform
