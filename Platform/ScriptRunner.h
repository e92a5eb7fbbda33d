#pragma once

#include "Platform/EndpointClient.h"
#include "Platform/ScriptParser.h"

#include <QString>
#include <QStringList>

namespace Platform {

// Time limits of ScriptRunner in milliseconds; tests shorten them.
struct ScriptRunnerLimits {
    EndpointClientLimits endpoint;
    int launchMs = 30'000; // for a started application to report whether it listens
};

// Runs a script of ours (ScriptParser) against the applications it tells: each command goes to
// the application's endpoint; an application that is not running is started from
// <bundle>/Contents/MacOS/<CFBundleExecutable> and waited for (StartReport): a copy that cannot
// listen fails the command with its reason, one that ends is seen at once. An "open" that starts the
// application gives it the paths on its command line instead, so that they count as opened
// before its launch finished. Every wait has a limit; the calls block the calling thread.
class ScriptRunner {
public:
    using Limits = ScriptRunnerLimits;

    struct Outcome {
        bool succeeded = false;
        QString errorMessage; // when it did not succeed
        QString message;      // when it did: what the application said, e.g. of paths it did not take
    };

    // Compiles and runs the script; a script with an open handler runs it with the items.
    static Outcome run(const QString& script, const QStringList& droppedItems = {}, const Limits& limits = Limits());
    // Sends one command to the application, starting it when it is not running. Inside
    // "ignoring application responses" a refusal by the application is no failure.
    static Outcome tell(const QString& bundlePath, const ScriptCommand& command, bool ignoringResponses = false,
                        const Limits& limits = Limits());
};

} // namespace Platform
