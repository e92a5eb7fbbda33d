/*
 * Turns a script into actions and carries them out one after another against the applications they
 * name. The whole script is parsed before the first action; run then handles activation itself and
 * passes commands to tell. Both first try to connect to a copy that already listens and fall back
 * to launch, which starts the bundle's executable and leaves the same client connected. Failures
 * travel back as text: launch returns an error message, or nullopt for success, and its callers
 * wrap the message in an Outcome.
 */
#include "Platform/ScriptRunner.h"

#include "Platform/AppleScriptString.h"
#include "Platform/Bundle.h"
#include "Platform/StartReport.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

ScriptRunner::Outcome failure(const QString& message)
{
    return {false, message};
}

// Starts the bundle's executable and waits for its start report; on success the client is
// connected to the endpoint of the started copy, or of the copy it handed its paths to.
std::optional<QString> launch(const QString& bundlePath, const QStringList& arguments, EndpointClient& client,
                              const ScriptRunner::Limits& limits)
{
    const QString application = u"The application "_s + AppleScriptString::literal(bundlePath);
    const std::optional<Bundle> bundle = Bundle::bundleWithPath(bundlePath);
    const QString executable = bundle ? bundle->executablePath() : QString();
    const QFileInfo info(executable);
    // The bundle test must come first because the next operand dereferences it; without a bundle,
    // info holds an empty path.
    if (!bundle || bundle->infoValue(u"CFBundleExecutable"_s).toString().isEmpty() || !info.isFile() ||
        !info.isExecutable())
        return u"Can't get application "_s + AppleScriptString::literal(bundlePath) + u'.';
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    const StartReport::Started started = StartReport::startDetachedAndWait(process, limits.launchMs);
    switch (started.outcome) {
    case StartReport::Started::Outcome::NotStarted:
        return application + u" could not be started."_s;
    case StartReport::Started::Outcome::TimedOut:
        return application + u" did not start in time."_s;
    case StartReport::Started::Outcome::Failed:
        return application + u" cannot take commands: "_s + started.reason;
    case StartReport::Started::Outcome::Listening:
    case StartReport::Started::Outcome::Ended:
        break;
    }
    // Ended is not yet a failure: the started copy may have handed its paths to a running one and
    // quit, so the connection decides. Only when that fails too does the outcome pick the message.
    if (client.connectToApplication(bundlePath))
        return std::nullopt;
    if (started.outcome == StartReport::Started::Outcome::Ended)
        return application + u" ended before it took commands."_s;
    return application + u" cannot take commands: "_s + client.errorString();
}

} // namespace

ScriptRunner::Outcome ScriptRunner::run(const QString& script, const QStringList& droppedItems, const Limits& limits)
{
    QString error;
    const std::optional<std::vector<ScriptAction>> actions = ScriptParser::parse(script, droppedItems, &error);
    if (!actions)
        return failure(error);
    // Actions run in script order and the first failure stops the rest; what earlier actions did
    // is not undone.
    for (const ScriptAction& action : *actions) {
        Outcome outcome;
        if (action.kind == ScriptAction::Kind::Activate) {
            EndpointClient client(limits.endpoint);
            // A connection is all that activation needs, so no command is sent and launch gets no
            // arguments.
            const std::optional<QString> launchError = client.connectToApplication(action.application)
                                                           ? std::nullopt
                                                           : launch(action.application, {}, client, limits);
            outcome = launchError ? failure(*launchError) : Outcome{true, {}};
        } else {
            outcome = tell(action.application, action.command, action.ignoringResponses, limits);
        }
        if (!outcome.succeeded)
            return outcome;
    }
    return {true, {}};
}

ScriptRunner::Outcome ScriptRunner::tell(const QString& bundlePath, const ScriptCommand& command,
                                         bool ignoringResponses, const Limits& limits)
{
    EndpointClient client(limits.endpoint);
    if (!client.connectToApplication(bundlePath)) {
        const bool opensAtLaunch = command.kind == ScriptCommand::Kind::Open;
        QStringList arguments;
        if (opensAtLaunch) {
            // Absolute paths begin with "/", so the application never takes one for an option.
            for (const QString& path : command.paths)
                arguments << QFileInfo(path).absoluteFilePath();
        }
        if (const std::optional<QString> launchError = launch(bundlePath, arguments, client, limits))
            return failure(*launchError);
        // The paths already went over on the command line; sending the command as well would ask
        // for them twice.
        if (opensAtLaunch)
            return {true, {}};
    }
    const std::optional<EndpointClient::Reply> reply = client.send(command);
    // Without a reply, ignoring responses excuses only a command that was sent; one that never
    // went out still fails.
    if (!reply)
        return ignoringResponses && client.wasSent() ? Outcome{true, {}} : failure(client.errorString());
    if (reply->isAccepted())
        return {true, {}, reply->message};
    return ignoringResponses ? Outcome{true, {}} : failure(reply->message);
}

} // namespace Platform
