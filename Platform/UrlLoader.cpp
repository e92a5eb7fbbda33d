/*
 * Runs an HTTP POST to its end and returns a reply or a failure. UrlLoader::post checks the URL,
 * opens the modal session and hands over to an Exchange, which sends the request, waits in a local
 * event loop and repeats it while a 401 is answered with a credential. Network signals and two
 * timers feed the shared response during the wait. The first failure recorded there stands, and
 * later steps check for it before they touch the body.
 */
#include "Platform/UrlLoader.h"

#include "Platform/ProxyExceptions.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemProxySettings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

QNetworkProxy proxyFor(const UrlLoader::Request& request)
{
    const SystemProxySettings settings = SystemProxySettings::current();
    // The exceptions are matched against the host as the user wrote it, since the URL class may
    // have normalized its own copy.
    const QString host = request.hostAsTyped.isEmpty() ? request.url.host() : request.hostAsTyped;
    if (!settings.enabled || ProxyExceptions::matches(settings.exceptions, host))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, settings.host, quint16(settings.port));
}

QNetworkRequest networkRequest(const UrlLoader::Request& request)
{
    QNetworkRequest result(request.url);
    result.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    result.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    result.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A 3xx reply is handed back with its own status instead of being followed.
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        result.setRawHeader(name, value);
    return result;
}

// Errors that come with an HTTP reply head are the server's answer, not a transport failure.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt groups these codes by status class: a 404 falls in the first range and a 500 in the
    // second. Errors such as a refused connection lie outside both.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

constexpr int kHttpUnauthorized = 401;

// The realm of a "WWW-Authenticate" field ("Basic realm=\"x\""); empty when it names none.
QString realmOf(const QByteArray& field)
{
    // Only a quoted realm is found; a field with an unquoted one gives an empty string, just like
    // a field without a realm.
    static const QRegularExpression realm(u"realm=\"([^\"]*)\""_s, QRegularExpression::CaseInsensitiveOption);
    return realm.match(QString::fromLatin1(field)).captured(1);
}

// One exchange in flight: the request (sent again with a credential for each challenge the
// handler answers), its limits and what ended it. Challenges are answered here rather than by the
// network stack, which refuses to send a credential with an empty user name.
class Exchange {
public:
    Exchange(const UrlLoader::Request& request, const UrlLoader::ChallengeHandler& onChallenge)
        : m_request(request), m_onChallenge(onChallenge)
    {
        // Set even when the answer is NoProxy, so that the manager does not fall back to an
        // application-wide proxy.
        m_manager.setProxy(proxyFor(request));
        m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    UrlLoader::Response run()
    {
        m_idle.setSingleShot(true);
        m_total.setSingleShot(true);
        QObject::connect(&m_idle, &QTimer::timeout, &m_loop, [this] { abort(UrlLoader::Failure::TimedOut); });
        QObject::connect(&m_total, &QTimer::timeout, &m_loop, [this] { abort(UrlLoader::Failure::TimedOut); });
        m_total.start(m_request.limits.totalMs);
        send({});
        // A 401 to a request that already carried a credential is a new challenge. The loop
        // therefore goes on until another status arrives, a failure is recorded or the handler
        // declines.
        while (!m_response.failed() && isChallenge()) {
            const std::optional<QByteArray> authorization = answerChallenge();
            if (!authorization)
                break;
            send(*authorization);
        }
        m_idle.stop();
        m_total.stop();
        return result();
    }

private:
    // One request and its reply, waited for; the total limit runs on across requests.
    void send(const QByteArray& authorization)
    {
        // Drops the body of the preceding 401, so that neither the result nor the size check
        // counts it.
        m_response.body.clear();
        // The caller's headers go in first, so a credential set below replaces an "Authorization"
        // field of the caller's.
        QNetworkRequest request = networkRequest(m_request);
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        m_reply.reset(m_manager.post(request, m_request.body));
        QObject::connect(m_reply.get(), &QNetworkReply::readyRead, &m_loop, [this] { takeData(); });
        QObject::connect(m_reply.get(), &QNetworkReply::uploadProgress, &m_loop, [this] { m_idle.start(); });
        QObject::connect(m_reply.get(), &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
        m_idle.start(m_request.limits.idleMs);
        // A quit that comes before exec() has no effect, so a reply that is already finished must
        // not enter the loop.
        if (!m_reply->isFinished())
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Collects bytes that are still unread when the loop ends.
        takeData();
    }

    void takeData()
    {
        // Aborting a reply can itself emit signals that lead back here; the body that was cleared
        // must stay empty.
        if (m_response.failed())
            return;
        m_idle.start(m_request.limits.idleMs);
        const QByteArray data = m_reply->readAll();
        // Checked before the data is appended. With the default cap, a body of exactly 16,777,216
        // bytes passes and one more byte aborts the exchange.
        if (m_response.body.size() + data.size() > m_request.limits.maxBodyBytes) {
            abort(UrlLoader::Failure::TooLarge);
            return;
        }
        m_response.body += data;
    }

    bool isChallenge() const
    {
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == kHttpUnauthorized;
    }

    // The "Authorization" field that answers the reply's challenge (Basic, the user's name and
    // password as given, empty ones too); nullopt when the handler declines, which ends the
    // exchange.
    std::optional<QByteArray> answerChallenge()
    {
        // The count is taken before it is raised: the first challenge reports 0, the next one 1.
        const UrlLoader::Challenge challenge{realmOf(m_reply->rawHeader("WWW-Authenticate")), m_challenges++};
        const std::optional<UrlLoader::Credential> credential = m_onChallenge ? m_onChallenge(challenge) : std::nullopt;
        if (!credential) {
            m_response.failure = UrlLoader::Failure::Authentication;
            m_response.errorText = u"authentication cancelled"_s;
            return std::nullopt;
        }
        // User "a" with password "b" gives "a:b", sent as "Basic YTpi". Text outside ASCII is
        // encoded as UTF-8.
        return "Basic " + (credential->user + u':' + credential->password).toUtf8().toBase64();
    }

    // Ends the wait by aborting the reply, whose finished signal quits the loop. The failure is
    // recorded first because that signal comes during the abort call, and because result() would
    // otherwise report the cancelled reply as a connection failure.
    void abort(UrlLoader::Failure failure)
    {
        if (m_response.failed())
            return;
        m_response.failure = failure;
        m_response.errorText = failure == UrlLoader::Failure::TooLarge ? u"the reply exceeds the size limit"_s
                                                                       : u"the request timed out"_s;
        m_response.body.clear();
        m_reply->abort();
    }

    UrlLoader::Response result()
    {
        m_response.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = m_reply->error();
        // A 404 with its head is a normal response and keeps its body. A connection lost midway
        // through a 200 reply has a status too, but its error is not a status error, so it counts
        // as a connection failure.
        if (!m_response.failed() && error != QNetworkReply::NoError &&
            !(m_response.httpStatus != 0 && isHttpStatusError(error))) {
            m_response.failure = UrlLoader::Failure::Connection;
            m_response.errorText = m_reply->errorString();
        }
        // A failed response loses its body but keeps the status, such as 401 after a declined
        // challenge.
        if (m_response.failed()) {
            m_response.body.clear();
            return std::move(m_response);
        }
        // Normalizing fills in the domain and path that a cookie left out, taken from the
        // request's URL.
        auto cookies = m_reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        for (QNetworkCookie& cookie : cookies)
            cookie.normalize(m_request.url);
        m_response.cookies = cookies;
        return std::move(m_response);
    }

    // Held by reference: the request and the handler must outlive the exchange, as they do within
    // post().
    const UrlLoader::Request& m_request;
    const UrlLoader::ChallengeHandler& m_onChallenge;
    QEventLoop m_loop;
    // Declared before m_reply so that it is destroyed after it: the manager is the reply's parent
    // and would otherwise delete it first, leaving the pointer to delete it again.
    QNetworkAccessManager m_manager;
    std::unique_ptr<QNetworkReply> m_reply; // the current request's; the one before is dropped
    QTimer m_idle;
    QTimer m_total;
    int m_challenges = 0;
    UrlLoader::Response m_response;
};

} // namespace

UrlLoader::Response UrlLoader::post(const Request& request, const ChallengeHandler& onChallenge)
{
    if (!request.url.isValid() || request.url.scheme() != u"http"_s || request.url.host().isEmpty()) {
        Response response;
        response.failure = Failure::InvalidUrl;
        response.errorText = u"no valid http URL"_s;
        return response;
    }
    // Declared before the exchange, so the session covers its whole life, teardown included.
    const Modal::Session session;
    Exchange exchange(request, onChallenge);
    return exchange.run();
}

} // namespace Platform
