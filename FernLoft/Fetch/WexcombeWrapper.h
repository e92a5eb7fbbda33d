#pragma once

#include "Platform/PlistValue.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>

class DestinationInfo;
class QProcess;

// Runs the AppleTalk helper tool "Wexcombe" of the application bundle's resources as a child
// process and reads what it prints. A run blocks the calling thread until the tool ends or its
// time limit passes, so callers run it on a worker thread; a tool past its limit is killed and
// reaped and counts as exit status -1, as does one that prints more than the output cap.
// Interactive connections (WexcombeSession) start the tool here too and keep to the same limits.
class WexcombeWrapper {
public:
    struct Limits {
        int runMs = 30'000;                  // from the start of the tool to its exit
        qint64 maxOutputBytes = 1024 * 1024; // standard output of one run
        // One answer of an interactive connection, from the command's write. A printer that is
        // busy with the pages before may hold an answer back for a while.
        int answerMs = 120'000;
        int exitMs = 5'000; // from the closing of a connection's input to the tool's exit
    };
    static Limits limits();
    // Tests shorten the limits; the next run takes them.
    static void setLimits(const Limits& limits);

    // The tool's standard output decoded as UTF-8 when it exits with status 0. Otherwise logs
    // "##### Error=<status> from <path>" and answers nullopt; a tool that cannot be started logs
    // "##### Exception: <reason>" first and counts as status -1.
    static std::optional<QString> executeCommand(const QString& path, const QStringList& arguments);
    static std::optional<QString> executeWexcombe(const QStringList& arguments);
    // The resource "Wexcombe" of the application bundle; null when it is missing.
    static QString wexcombePath();
    // Starts the tool at the path with its standard error to the null device and waits until it
    // runs; false, logged as "##### Exception: <reason>", when it cannot be started.
    static bool startTool(QProcess& process, const QString& path, const QStringList& arguments,
                          QIODevice::OpenMode mode);
    static void killAndReap(QProcess& process);

    // What the printer's status query ("--papstatus") says.
    enum class PapStatus {
        Idle,
        Busy,   // the tool answered with another text
        Failed, // the tool did not run to its end, or failed without a word
    };
    static PapStatus papStatus(const DestinationInfo& node);

    // The destinations' dictionaries found for the object, type and zone, at most max of them;
    // nullopt when the run failed or its output is no property-list array.
    static std::optional<Platform::PlistArray> nbpLookup(const QString& object, const QString& type,
                                                         const QString& zone, int max);
    // The workstation's own zone; "*" when the run failed or printed nothing.
    static QString myZone();
    // Device type in the high 16 bits, subtype in the low 16 bits; 0 when the run failed.
    static int getIotTypeForNode(const DestinationInfo& node);

    // The readers of the tool's output, apart from the runs.

    // Idle for exit status 0 with exactly "status: idle\n" or "status: Idle\n"; Failed for a
    // failed run (status -1) and for any other status without output; Busy otherwise.
    static PapStatus papStatusResult(int exitStatus, const QByteArray& output);

    // The array of dictionaries that "--nbp_lookup" prints; non-dictionary elements and
    // destinations holding a name DestinationInfo::isValidName refuses are dropped (the latter
    // logged). nullopt for output that is no property-list array.
    static std::optional<Platform::PlistArray> nbpLookupResult(const QString& output);
    // The decimal integer that "--iottype" prints (white space around it allowed), as the 32 bits
    // it stands for; 0 for any other output.
    static int iotTypeResult(const QString& output);
    // The words of "--hostname" output ("key=value" separated by single spaces) applied to the
    // node: "hostName" as text, "iotType" and "iotSubType" as integers; other keys are ignored,
    // and so is (logged) a host name that DestinationInfo::isValidName refuses.
    static void applyHostNameWords(const QString& output, DestinationInfo& node);
};
