/*
 * Decides whether this process goes on as the application or leaves its paths to a copy already
 * running, and then runs the event loop. settle() makes the endpoint that exec() uses without
 * testing for null, so exec() may be called only after settle() has returned no status.
 */
#include "Common/Windows/ApplicationLaunch.h"

#include "Common/ApplicationStart.h"
#include "Platform/Bundle.h"
#include "Platform/EndpointClient.h"
#include "Platform/Log.h"
#include "Platform/TerminationSignal.h"

#include <QCoreApplication>

using Platform::ApplicationEndpoint;
using Platform::EndpointClient;

ApplicationLaunch::ApplicationLaunch(const QString& executableName, const QStringList& paths)
    : m_executableName(executableName), m_paths(paths)
{
}

ApplicationLaunch::~ApplicationLaunch() = default;

std::optional<int> ApplicationLaunch::settle()
{
    if (!startApplication(m_executableName))
        return 1;
    m_bundlePath = Platform::Bundle::mainBundle().bundlePath();
    // Tried before listening, so that an ordinary second launch ends without making an endpoint of
    // its own.
    if (EndpointClient::handOverToRunningCopy(m_bundlePath, m_paths))
        return 0;
    m_endpoint = std::make_unique<ApplicationEndpoint>(m_bundlePath);
    if (m_endpoint->listen() == ApplicationEndpoint::ListenResult::AnotherCopyRunning)
        // The other copy started between the hand-over and the listen.
        return EndpointClient::handOverToRunningCopy(m_bundlePath, m_paths) ? 0 : 1;
    // A copy started to take a command ends when it cannot listen; its starter tells why.
    if (m_endpoint->reportToStarter() && !m_endpoint->isListening())
        return 1;
    return std::nullopt;
}

void ApplicationLaunch::catchTerminationSignals(std::function<void()> onSignal)
{
    m_terminationSignals = std::make_unique<Platform::TerminationSignal>(std::move(onSignal));
}

int ApplicationLaunch::exec(ApplicationEndpoint::Handler handler,
                            const std::function<void(const QString& reason)>& endpointFailed,
                            const QString& listeningLine)
{
    // Not listening does not stop the run here: settle() has already ended a copy whose starter
    // waits for it, so one that gets this far runs on without taking commands.
    if (!m_endpoint->isListening() && endpointFailed)
        endpointFailed(m_endpoint->errorString());
    // Set before the loop starts, so that a command handled in the loop finds its handler.
    m_endpoint->setHandler(std::move(handler));
    Platform::Log::line(listeningLine);
    const int status = QCoreApplication::exec();
    // The delegate that the signal handler calls ends after this.
    m_terminationSignals.reset();
    return status;
}
