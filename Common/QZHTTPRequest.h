#pragma once

#include "Common/PrintServerProtocol.h"
#include "Platform/HttpMessage.h"
#include "Platform/HttpStream.h"
#include "Platform/PlistValue.h"
#include "Platform/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class DestinationInfo;

// The protocol version every command body carries.
inline constexpr int kFernQuillHttpCmdVer = PrintServerProtocol::kFernQuillHttpCmdVer;

// Logs a stream error under an operation name: nothing for code 0, the POSIX domain as
// "##### <operation> posixError:<text>", the status domain as "##### <operation> macError=<code>";
// other domains are not logged.
void reportStreamError(const Platform::HttpStream::Error& error, const QString& operation);

// One HTTP/1.0 request of the print server's CGI protocol and the synchronous read of its reply,
// on the calling (worker) thread. Used by one thread from creation to destruction.
//
// The class operations below the request's own form the print server's CGI transport: the CGI
// URL, command bodies, the fixed headers, the proxy choice and the parsing of the key=value reply.
// They show no alert: a failure is nullopt, and -1 in the error-type place marks a time-out.
class QZHTTPRequest {
public:
    // What a send may add to its body bytes: a file range that follows them directly (counted in
    // "Content-Length" with them), and time limits of its own instead of the shared defaults.
    struct SendOptions {
        Platform::HttpFileRange fileRange;
        std::optional<Platform::HttpStream::Limits> limits;
    };

    // nullptr when the method is null or the URL empty.
    static std::unique_ptr<QZHTTPRequest> request(const QString& method, const QUrl& url);

    QZHTTPRequest(const QZHTTPRequest&) = delete;
    QZHTTPRequest& operator=(const QZHTTPRequest&) = delete;
    ~QZHTTPRequest();

    void createRequest(const QString& method, const QUrl& url);
    void setBody(const QByteArray& body);
    void setBodyFileRange(const Platform::HttpFileRange& range);
    // Used by the next createStream; the shared defaults until set.
    void setLimits(const Platform::HttpStream::Limits& limits) { m_limits = limits; }
    void setHeader(const QString& name, const QString& value);
    void createStream();
    void setProxy(const QString& host, int port);
    // Connects and sends the request; a connection that does not open within the connect limit
    // writes -1 into *errType when given (a refused one fails at once without it).
    bool openStream(int* errType = nullptr);
    // The reply body. Before any data the read gives up after the first-data limit (nullopt and
    // -1 in *errType when given); once data has come the reply is complete when the server
    // closes, when a "Content-Length" body is in, or after the idle limit without new bytes.
    std::optional<QByteArray> readResponse(int* errType);
    int responseStatusCode() const;
    std::optional<QString> responseStatusLine() const;
    std::optional<QString> serializedMessage(Platform::StringEncoding encoding) const;
    void closeStream();

    // The CGI transport (QZHTTPRequestCGI.cpp).

    // The CGI URL of a server address; nullopt when the address gives no URL. The second argument
    // is not used.
    static std::optional<QUrl> fernQuillCgiUrl(const QString& address, const DestinationInfo* param = nullptr);
    // "X_PROTOCOL=<version>&X_COMMAND=<command>&"; the caller appends its parameters.
    static QString commandString(const QString& command, int version);
    // The body encoded in the server encoding, sent as sendRequestByData does. A body that the
    // encoding cannot hold is not sent (nullopt).
    static std::optional<Platform::PlistDict> sendRequest(const QString& body, const QUrl& url,
                                                          const DestinationInfo* param, int* errType,
                                                          const SendOptions& options = {});
    // POSTs the body and parses the reply into keys and values (strings).
    static std::optional<Platform::PlistDict> sendRequestByData(const QByteArray& body, const QUrl& url,
                                                                const DestinationInfo* param, int* errType,
                                                                const SendOptions& options = {});
    // The reply body of a status 200 reply, else nullopt.
    static std::optional<QByteArray> _sendRequestByData(const QByteArray& body, const QString& method, const QUrl& url,
                                                        const DestinationInfo* param, int* errType,
                                                        const SendOptions& options = {});
    // The fixed header fields; "Content-Length" only for a length above 0.
    void _setMavoHeader(quint32 length);
    // Applies the system proxy unless its exceptions list holds the host as typed (the URL's host
    // when none is given).
    static void proxySetting(QZHTTPRequest& request, const QUrl& url, const QString& hostAsTyped = QString());
    // Lines of key=value; each value percent-decoded in the server encoding after the split.
    static Platform::PlistDict _parseResult(const QByteArray& reply);
    static QString ip6Normalization(const QString& address);
    // A null text gives a null text.
    static QString convertTo4Digit(const QString& group);

private:
    QZHTTPRequest() = default;

    // The destination's server address host when the URL was formed from it, else the URL's host.
    static QString hostAsTyped(const QUrl& url, const DestinationInfo* param);

    std::unique_ptr<Platform::HttpMessage> mMessageRef;
    std::unique_ptr<Platform::HttpStream> mStreamRef;
    std::optional<Platform::HttpStream::Limits> m_limits;
};
