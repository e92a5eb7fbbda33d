#pragma once

#include <QString>
#include <QStringList>

// What the printing application makes of its command-line arguments once Qt has taken its own:
// "--help" asks for the usage line; any other argument that begins with "-" is an error, except
// after "--", which ends the options so that a path beginning with "-" can still be given; every
// other argument is a document path.
struct CommandLine {
    enum class Action { Run, Help, UsageError };

    static constexpr int kExitUsage = 2;

    Action action = Action::Run;
    QStringList paths; // Run
    QString badOption; // UsageError

    // The arguments without the program name.
    static CommandLine parse(const QStringList& arguments);
    static QString usageLine(const QString& programName);
    // Help: the usage line to stdout, exit code 0. UsageError: the unknown option and the usage
    // line to stderr, exit code kExitUsage.
    int printUsage(const QString& programName) const;
};
