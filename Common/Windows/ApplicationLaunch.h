#pragma once

#include "Platform/ApplicationEndpoint.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class TerminationSignal;
}

// The start both applications share, around their own delegate: the bundle check, the hand-over
// of a second launch's paths to the bundle's running copy, the endpoint that takes later
// commands, and the termination signals. A main makes one after its application object:
//   settle() - ends a second launch, or one that may not go on, with its exit status;
//   the application makes its delegate, then catchTerminationSignals(...) and its own launch;
//   exec(...) - commands go to the delegate, and the event loop runs.
class ApplicationLaunch {
public:
    ApplicationLaunch(const QString& executableName, const QStringList& paths);
    ~ApplicationLaunch();
    ApplicationLaunch(const ApplicationLaunch&) = delete;
    ApplicationLaunch& operator=(const ApplicationLaunch&) = delete;

    // Nullopt when this copy goes on (it listens, or it cannot and nobody waits for it); otherwise
    // the status to end with: 0 when a running copy took the paths, 1 without a bundle or when a
    // copy started to take a command cannot listen.
    std::optional<int> settle();
    // From here to the end of exec(), SIGTERM and SIGINT call onSignal on the event loop.
    void catchTerminationSignals(std::function<void()> onSignal);
    // Hands the endpoint's commands to the handler (or, when it could not listen, the reason to
    // endpointFailed, when given), logs the listening line and runs the event loop.
    int exec(Platform::ApplicationEndpoint::Handler handler,
             const std::function<void(const QString& reason)>& endpointFailed, const QString& listeningLine);

private:
    QString m_executableName;
    QStringList m_paths;
    QString m_bundlePath;
    std::unique_ptr<Platform::ApplicationEndpoint> m_endpoint;
    std::unique_ptr<Platform::TerminationSignal> m_terminationSignals;
};
