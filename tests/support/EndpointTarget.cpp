// A stand-in application for the script runner and endpoint tests, started from a test bundle
// (<bundle>/Contents/MacOS/fern-endpoint-target). Like the printing application it hands its
// command-line paths to a running copy of its bundle and ends; otherwise it listens on the
// bundle's endpoint, tells a starter that it does (or why not), and records, in the
// property-list file named by FERN_ENDPOINT_TARGET_RECORD,
// its process id, its launch arguments and every command it receives. It ends by itself after
// a quiet time.
#include "Platform/ApplicationEndpoint.h"
#include "Platform/Bundle.h"
#include "Platform/EndpointClient.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

constexpr int kQuietExitMs = 20'000;

PlistArray toPlistArray(const QStringList& list)
{
    return PlistArray(list.cbegin(), list.cend());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString bundlePath = Bundle::mainBundle().bundlePath();
    const QStringList paths = app.arguments().mid(1);
    if (EndpointClient::handOverToRunningCopy(bundlePath, paths)) {
        Log::line(u"endpoint-target: handed over"_s);
        return 0;
    }
    ApplicationEndpoint endpoint(bundlePath);
    const ApplicationEndpoint::ListenResult listened = endpoint.listen();
    if (listened != ApplicationEndpoint::ListenResult::AnotherCopyRunning)
        endpoint.reportToStarter();
    if (listened != ApplicationEndpoint::ListenResult::Listening)
        return 1;

    const QString recordPath = qEnvironmentVariable("FERN_ENDPOINT_TARGET_RECORD");
    PlistDict record{
        {u"pid"_s, qint64(::getpid())}, {u"launchArguments"_s, toPlistArray(paths)}, {u"commands"_s, PlistArray()}};
    if (!PropertyList::writeFile(recordPath, record))
        return 1;
    Log::line(u"endpoint-target: listening"_s);

    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &app, &QCoreApplication::quit);
    quiet.start(kQuietExitMs);
    endpoint.setHandler([&](const ScriptCommand& command) {
        record.find(u"commands"_s)->arrayPtr()->push_back(command.toMessage());
        PropertyList::writeFile(recordPath, record);
        Log::line(u"endpoint-target: received "_s + command.toMessage().value(ScriptCommandKeys::kKind).toString());
        quiet.start(kQuietExitMs);
        return ScriptCommand::Verdict::accepted();
    });
    return app.exec();
}
