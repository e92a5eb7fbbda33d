#include "FuzzSupport.h"

#include "Common/QZHTTPRequest.h"
#include "Platform/SystemProxySettings.h"

// Proxy settings from the environment's form ("http_proxy", "no_proxy"), and the choice of the
// proxy for a URL by the exceptions list. Lines: http_proxy, no_proxy, the URL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const QList<QByteArray> parts = FuzzSupport::lines(FuzzSupport::bytes(data, size), 3);
    const Platform::SystemProxySettings settings =
        Platform::SystemProxySettings::fromEnvironment(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    const QUrl url(QString::fromUtf8(parts[2]));
    const std::unique_ptr<QZHTTPRequest> request = QZHTTPRequest::request(QStringLiteral("POST"), url);
    if (!request)
        return 0;
    request->createStream();
    Platform::SystemProxySettings::setFake(settings);
    QZHTTPRequest::proxySetting(*request, url);
    Platform::SystemProxySettings::setFake(std::nullopt);
    return 0;
}
