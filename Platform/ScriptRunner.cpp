#include "Platform/ScriptRunner.h"

#include "Platform/AppleScriptString.h"
#include "Platform/Bundle.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

ScriptRunner::Outcome failure(const QString& message)
{
    return {false, message};
}

// Whether the started process is gone or a zombie that nobody has reaped yet (a detached
// child's parent is whatever reaps orphans, if anything does).
bool hasEnded(qint64 pid)
{
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "<pid> (<name>) <state> ...": the name may hold any character, the state follows its last ")".
    const QByteArray line = stat.read(4'096);
    const qsizetype nameEnd = line.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line[nameEnd + 2] : 'X';
    return state == 'Z' || state == 'X';
}

// Starts the bundle's executable and waits until its endpoint answers; on success the client
// is connected to it.
std::optional<QString> launch(const QString& bundlePath, const QStringList& arguments, EndpointClient& client,
                              const ScriptRunner::Limits& limits)
{
    const std::optional<Bundle> bundle = Bundle::bundleWithPath(bundlePath);
    const QString executable = bundle ? bundle->executablePath() : QString();
    const QFileInfo info(executable);
    if (!bundle || bundle->infoValue(u"CFBundleExecutable"_s).toString().isEmpty() || !info.isFile() ||
        !info.isExecutable())
        return u"Can't get application "_s + AppleScriptString::literal(bundlePath) + u'.';
    qint64 pid = 0;
    if (!QProcess::startDetached(executable, arguments, QString(), &pid))
        return u"The application "_s + AppleScriptString::literal(bundlePath) + u" could not be started."_s;
    const QDeadlineTimer deadline(limits.launchMs);
    for (;;) {
        if (client.connectToApplication(bundlePath))
            return std::nullopt;
        if (hasEnded(pid))
            return u"The application "_s + AppleScriptString::literal(bundlePath) +
                   u" ended before it took commands."_s;
        if (deadline.hasExpired())
            return u"The application "_s + AppleScriptString::literal(bundlePath) + u" did not start in time."_s;
        QThread::msleep(ulong(std::min<qint64>(limits.pollMs, std::max<qint64>(1, deadline.remainingTime()))));
    }
}

} // namespace

ScriptRunner::Outcome ScriptRunner::run(const QString& script, const QStringList& droppedItems, const Limits& limits)
{
    QString error;
    const std::optional<std::vector<ScriptAction>> actions = ScriptParser::parse(script, droppedItems, &error);
    if (!actions)
        return failure(error);
    for (const ScriptAction& action : *actions) {
        Outcome outcome;
        if (action.kind == ScriptAction::Kind::Activate) {
            EndpointClient client(limits.endpoint);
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
        if (opensAtLaunch)
            return {true, {}};
    }
    const std::optional<EndpointClient::Reply> reply = client.send(command);
    if (!reply)
        return ignoringResponses && client.wasSent() ? Outcome{true, {}} : failure(client.errorString());
    if (reply->status != ScriptCommandKeys::kStatusAccepted && !ignoringResponses)
        return failure(reply->message);
    return {true, {}};
}

} // namespace Platform
