// The printing application's command line: the arguments are the input cut at its NULs. A
// run's paths are the arguments that are no option, in order, and only an argument that
// begins with "-" is ever an error.
#include "FernQuill/CommandLine.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments;
    for (const QByteArray& part : FuzzSupport::bytes(data, size).split('\0'))
        arguments << QString::fromUtf8(part);
    const CommandLine parsed = CommandLine::parse(arguments);
    switch (parsed.action) {
    case CommandLine::Action::Run: {
        const qsizetype end = arguments.indexOf(QStringLiteral("--"));
        QStringList expected;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (i != end)
                expected << arguments[i];
        }
        if (parsed.paths != expected)
            __builtin_trap();
        break;
    }
    case CommandLine::Action::Help:
        if (!parsed.paths.isEmpty() || !arguments.contains(QStringLiteral("--help")))
            __builtin_trap();
        break;
    case CommandLine::Action::UsageError:
        if (!parsed.badOption.startsWith(u'-') || !arguments.contains(parsed.badOption))
            __builtin_trap();
        break;
    }
    return 0;
}
