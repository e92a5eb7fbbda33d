#pragma once

#include "Common/PrintServerProtocol.h"
#include "Platform/HttpMessage.h"
#include "Platform/HttpStream.h"
#include "Platform/PlistValue.h"
#include "Platform/TextCodec.h"
#include "Platform/TransportFailure.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class DestinationInfo;

namespace Platform {
class AbortToken;
}

// The protocol version every command body carries.
inline constexpr int kFernQuillHttpCmdVer = PrintServerProtocol::kFernQuillHttpCmdVer;

// Logs a stream error under an operation name: nothing for code 0, the POSIX domain as
// "<prefix><operation> posixError:<text>", the status domain as "<prefix><operation> macError=<code>";
// other domains are not logged.
void reportStreamError(const Platform::HttpStream::Error& error, const QString& operation);

// What a send may add to its body bytes: a file range that follows them directly (counted in
// "Content-Length" with them), time limits of its own instead of the shared defaults, an abort
// token that ends every wait of the exchange (the caller's; it outlives the call), and the server
// encoding the caller already holds, for the body text and the reply (the preferences' without).
struct QZHTTPRequestSendOptions {
    Platform::HttpFileRange fileRange;
    std::optional<Platform::HttpStream::Limits> limits;
    const Platform::AbortToken* abort = nullptr;
    std::optional<Platform::StringEncoding> encoding;
};

// One HTTP/1.0 request of the print server's CGI protocol and the synchronous read of its reply,
// on the calling (worker) thread. Used by one thread from creation to destruction.
//
// The class operations below the request's own form the print server's CGI transport: the CGI
// URL, command bodies, the fixed headers, the proxy choice and the parsing of the key=value reply.
// They show no alert. The kind-carrying forms (openForReply, readReply, postForReply,
// sendCommandBytes, sendCommandText) give a TransportFailure; the system-named operations are thin
// adapters over them: a failure is nullopt, and -1 in the error-type place marks every time-out.
class QZHTTPRequest {
public:
    using SendOptions = QZHTTPRequestSendOptions;

    // The prefix of the request's log lines.
    static const QString& logPrefix();
#ifdef FERN_LAUNCHER_BUILD
    // The launcher's limits, for a send without limits of its own: the connection and the first
    // reply byte within 5 s, the whole reply within 10 s.
    static constexpr int kLauncherFirstDataMs = 5'000;
    static constexpr int kLauncherReplyMs = 10'000;
    static Platform::HttpStream::Limits launcherLimits();
#endif

    // nullptr when the method is null or the URL empty.
    static std::unique_ptr<QZHTTPRequest> request(const QString& method, const QUrl& url);

    QZHTTPRequest(const QZHTTPRequest&) = delete;
    QZHTTPRequest& operator=(const QZHTTPRequest&) = delete;
    ~QZHTTPRequest();

    void createRequest(const QString& method, const QUrl& url);
    void setBody(const QByteArray& body);
    void setBodyFileRange(const Platform::HttpFileRange& range);
    // Used by the next createStream; the shared defaults until set.
    void setLimits(const Platform::HttpStream::Limits& limits)
    {
        m_limits = limits;
    }
    // Used by the next createStream; none until set.
    void setAbortToken(const Platform::AbortToken* abort)
    {
        m_abort = abort;
    }
    void setHeader(const QString& name, const QString& value);
    void createStream();
    void setProxy(const QString& host, int port);
    // Connects and sends the request; nullopt when it went out whole. A failure is logged.
    std::optional<Platform::TransportFailure> openForReply();
    // openForReply as the system has it: false on a failure, -1 in *errType (when given) for a
    // time-out (a refused connection fails at once without it).
    bool openStream(int* errType = nullptr);
    // The reply body. Before any data the read gives up after the first-data limit; once data has
    // come the reply is complete when the server closes, when a "Content-Length" body is in, or,
    // for a reply without a length, after the idle limit without new bytes. A reply of known
    // length that pauses that long, one cut before its length, and one that outlasts the overall
    // limit are failures. A failure is logged.
    Platform::TransportResult<QByteArray> readReply();
    // readReply as the system has it: nullopt on a failure, -1 in *errType (when given) for a
    // time-out.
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
    // The text of a command in the encoding; BadRequest (logged) when the encoding cannot hold it.
    static Platform::TransportResult<QByteArray> encodedBody(const QString& body, Platform::StringEncoding encoding);
    // The body encoded in the server encoding, sent as sendCommandBytes does. A body that the
    // encoding cannot hold is not sent (BadRequest).
    static Platform::TransportResult<Platform::PlistDict> sendCommandText(const QString& body, const QUrl& url,
                                                                          const DestinationInfo* param,
                                                                          const SendOptions& options = {});
    // POSTs the body and parses the reply of status 200 into keys and values (strings).
    static Platform::TransportResult<Platform::PlistDict> sendCommandBytes(const QByteArray& body, const QUrl& url,
                                                                           const DestinationInfo* param,
                                                                           const SendOptions& options = {});
    // The reply body of a status 200 reply; another status is BadStatus.
    static Platform::TransportResult<QByteArray> postForReply(const QByteArray& body, const QString& method,
                                                              const QUrl& url, const DestinationInfo* param,
                                                              const SendOptions& options = {});
    // The adapters of the three above: nullopt on a failure, -1 in *errType for a time-out.
    static std::optional<Platform::PlistDict> sendRequest(const QString& body, const QUrl& url,
                                                          const DestinationInfo* param, int* errType,
                                                          const SendOptions& options = {});
    static std::optional<Platform::PlistDict> sendRequestByData(const QByteArray& body, const QUrl& url,
                                                                const DestinationInfo* param, int* errType,
                                                                const SendOptions& options = {});
    static std::optional<QByteArray> _sendRequestByData(const QByteArray& body, const QString& method, const QUrl& url,
                                                        const DestinationInfo* param, int* errType,
                                                        const SendOptions& options = {});
    // The fixed header fields; "Content-Length" only for a length above 0.
    void _setMavoHeader(quint32 length);
    // Applies the system proxy unless its exceptions list holds the host as typed (the URL's host
    // when none is given).
    static void proxySetting(QZHTTPRequest& request, const QUrl& url, const QString& hostAsTyped = QString());
    // Lines of key=value; each value percent-decoded in the server encoding after the split (the
    // preferences' when none is given).
    static Platform::PlistDict _parseResult(const QByteArray& reply,
                                            std::optional<Platform::StringEncoding> encoding = std::nullopt);
    static QString ip6Normalization(const QString& address);
    // A null text gives a null text.
    static QString convertTo4Digit(const QString& group);

private:
    QZHTTPRequest() = default;

    void _setLimitsFor(const SendOptions& options);
    void _setDestinationProxy(const DestinationInfo* param);
    // The destination's server address host when the URL was formed from it, else the URL's host.
    static QString hostAsTyped(const QUrl& url, const DestinationInfo* param);

    std::unique_ptr<Platform::HttpMessage> mMessageRef;
    std::unique_ptr<Platform::HttpStream> mStreamRef;
    std::optional<Platform::HttpStream::Limits> m_limits;
    const Platform::AbortToken* m_abort = nullptr;
};

// A kind-carrying result in the system's codes: the value, or nullopt with -1 in *errType (when
// given) for a time-out.
template <typename T> std::optional<T> toSystemCodes(const Platform::TransportResult<T>& result, int* errType)
{
    if (result)
        return *result;
    if (errType && result.failure().isTimeout())
        *errType = -1;
    return std::nullopt;
}
