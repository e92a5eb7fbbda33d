/*
 * Splits the input into an address and a path, forms URLs from them, and aborts when the results
 * contradict each other.
 */
#include "FuzzSupport.h"

#include "Platform/ServerUrl.h"

#include <cstdlib>

// The URL former for server addresses as the user types them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QList<QByteArray> parts = FuzzSupport::lines(FuzzSupport::bytes(data, size), 2);
    const QString address = QString::fromUtf8(parts[0]);
    const QString path = QString::fromUtf8(parts[1]);
    const std::optional<Platform::ServerUrl::Address> parsed = Platform::ServerUrl::parse(address);
    const std::optional<QUrl> url = Platform::ServerUrl::httpUrl(address, path);
    (void)Platform::ServerUrl::httpUrl(address, 8888, path);
    if (parsed) {
        (void)Platform::ServerUrl::authorityHost(*parsed);
        // A parsed address has a host, and its port, if given, lies in 1 to 65535: a result
        // holding 0 or 65536 aborts.
        if (parsed->host.isEmpty() || (parsed->port && (*parsed->port < 1 || *parsed->port > 65535)))
            std::abort();
    }
    // The reverse is allowed: an address may parse and still give no URL.
    if (url && !parsed)
        std::abort();
    return 0;
}
