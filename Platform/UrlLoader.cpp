#include "Platform/UrlLoader.h"

#include "Platform/ProxyExceptions.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemProxySettings.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

QNetworkProxy proxyFor(const UrlLoader::Request& request)
{
    const SystemProxySettings settings = SystemProxySettings::current();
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
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        result.setRawHeader(name, value);
    return result;
}

// Errors that come with an HTTP reply head are the server's answer, not a transport failure.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// One exchange in flight: the reply, its limits and what ended it.
class Exchange {
public:
    Exchange(const UrlLoader::Request& request, const UrlLoader::ChallengeHandler& onChallenge)
        : m_request(request), m_onChallenge(onChallenge)
    {
        m_manager.setProxy(proxyFor(request));
        m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QObject::connect(&m_manager, &QNetworkAccessManager::authenticationRequired, &m_loop,
                         [this](QNetworkReply*, QAuthenticator* authenticator) { answerChallenge(authenticator); });
    }

    UrlLoader::Response run()
    {
        m_reply = m_manager.post(networkRequest(m_request), m_request.body);
        QObject::connect(m_reply, &QNetworkReply::readyRead, &m_loop, [this] { takeData(); });
        QObject::connect(m_reply, &QNetworkReply::uploadProgress, &m_loop, [this] { m_idle.start(); });
        QObject::connect(m_reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
        m_idle.setSingleShot(true);
        m_total.setSingleShot(true);
        QObject::connect(&m_idle, &QTimer::timeout, &m_loop, [this] { abort(UrlLoader::Failure::TimedOut); });
        QObject::connect(&m_total, &QTimer::timeout, &m_loop, [this] { abort(UrlLoader::Failure::TimedOut); });
        m_idle.start(m_request.limits.idleMs);
        m_total.start(m_request.limits.totalMs);
        if (!m_reply->isFinished())
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_idle.stop();
        m_total.stop();
        takeData();
        return result();
    }

private:
    void takeData()
    {
        if (m_response.failed())
            return;
        m_idle.start(m_request.limits.idleMs);
        const QByteArray data = m_reply->readAll();
        if (m_response.body.size() + data.size() > m_request.limits.maxBodyBytes) {
            abort(UrlLoader::Failure::TooLarge);
            return;
        }
        m_response.body += data;
    }

    void answerChallenge(QAuthenticator* authenticator)
    {
        const UrlLoader::Challenge challenge{authenticator->realm(), m_challenges++};
        const std::optional<UrlLoader::Credential> credential = m_onChallenge ? m_onChallenge(challenge) : std::nullopt;
        if (!credential) {
            m_response.failure = UrlLoader::Failure::Authentication;
            m_response.errorText = u"authentication cancelled"_s;
            return; // an unanswered challenge ends the reply
        }
        authenticator->setUser(credential->user);
        authenticator->setPassword(credential->password);
    }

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
        // The network stack gives up on its own on a credential it will not send (an empty user).
        if (!m_response.failed() && error == QNetworkReply::AuthenticationRequiredError && m_challenges > 0) {
            m_response.failure = UrlLoader::Failure::Authentication;
            m_response.errorText = m_reply->errorString();
        }
        if (!m_response.failed() && error != QNetworkReply::NoError &&
            !(m_response.httpStatus != 0 && isHttpStatusError(error))) {
            m_response.failure = UrlLoader::Failure::Connection;
            m_response.errorText = m_reply->errorString();
        }
        if (m_response.failed()) {
            m_response.body.clear();
            return std::move(m_response);
        }
        auto cookies = m_reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        for (QNetworkCookie& cookie : cookies)
            cookie.normalize(m_request.url);
        m_response.cookies = cookies;
        return std::move(m_response);
    }

    const UrlLoader::Request& m_request;
    const UrlLoader::ChallengeHandler& m_onChallenge;
    QEventLoop m_loop;
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr; // owned by m_manager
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
    const Modal::Session session;
    Exchange exchange(request, onChallenge);
    return exchange.run();
}

} // namespace Platform
