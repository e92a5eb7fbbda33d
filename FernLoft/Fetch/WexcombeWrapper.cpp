/*
 * Starts the helper tool for single queries and turns its printed text into values. A query builds
 * its arguments, runTool() collects the output until the tool exits, and readers such as
 * nbpLookupResult() and papStatusResult() interpret the text without running anything. Each run
 * has its own QProcess, so worker threads can run queries side by side; the limits are shared
 * between them and guarded by a mutex.
 */
#include "FernLoft/Fetch/WexcombeWrapper.h"

#include "Common/AppUtil.h"
#include "FernLoft/DestinationInfo.h"
#include "FernLoft/DestinationKeys.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <iterator>
#include <limits>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

const QString kWexcombeName = u"Wexcombe"_s;
// A killed tool has this long to be reaped.
constexpr int kReapMs = 5'000;
// Unix exit codes lie between 0 and 255, so this value cannot be mistaken for one the tool
// returned.
constexpr int kFailedStatus = -1;

// A static inside a function is built on first use, and only once even when several threads arrive
// together.
std::mutex& limitsMutex()
{
    static std::mutex mutex;
    return mutex;
}

WexcombeWrapper::Limits& sharedLimits()
{
    static WexcombeWrapper::Limits limits;
    return limits;
}

// Reads the tool's output until it exits; nullopt (the tool killed and reaped) when it passes
// the time limit or the output cap.
std::optional<QByteArray> readUntilExit(QProcess& process, const WexcombeWrapper::Limits& limits, const QString& path)
{
    const QDeadlineTimer deadline(limits.runMs);
    QByteArray output;
    for (;;) {
        // The wait returns false on exit as well as on timeout, so the output is drained before
        // either is considered. Once the deadline has passed, remainingTime() is 0 and the wait
        // merely polls.
        const bool readable = process.waitForReadyRead(int(deadline.remainingTime()));
        output += process.readAllStandardOutput();
        if (output.size() > limits.maxOutputBytes) {
            Platform::Log::line(
                Platform::cocoaFormat(u"##### %@ printed more than %d bytes"_s, path, qint64(limits.maxOutputBytes)));
            WexcombeWrapper::killAndReap(process);
            return std::nullopt;
        }
        if (readable)
            continue;
        // Exit is tested before the deadline, so a tool that ended just as its time ran out still
        // delivers its output.
        if (process.state() == QProcess::NotRunning)
            return output;
        if (deadline.hasExpired()) {
            Platform::Log::line(Platform::cocoaFormat(u"##### %@ did not end within %d ms"_s, path, limits.runMs));
            WexcombeWrapper::killAndReap(process);
            return std::nullopt;
        }
    }
}

struct ToolRun {
    // Stays in place unless the tool exits normally, so a failed start, a timeout, too much output
    // and a crash all report the same status.
    int status = kFailedStatus;
    QByteArray output;
};

// A run to the tool's end; a status other than 0 is logged as "##### Error=<status> from <path>".
ToolRun runTool(const QString& path, const QStringList& arguments)
{
    QProcess process;
    // A tool that reads its input sees the end at once instead of waiting for bytes that nobody
    // sends.
    process.setStandardInputFile(QProcess::nullDevice());
    ToolRun run;
    if (WexcombeWrapper::startTool(process, path, arguments, QIODevice::ReadOnly)) {
        std::optional<QByteArray> output = readUntilExit(process, WexcombeWrapper::limits(), path);
        // After a crash the exit code has no meaning, so the status is left alone and the output
        // is dropped.
        if (output && process.exitStatus() == QProcess::NormalExit) {
            run.status = process.exitCode();
            run.output = std::move(*output);
        }
    }
    if (run.status != 0)
        Platform::Log::line(Platform::cocoaFormat(u"##### Error=%d from %@"_s, run.status, path));
    return run;
}

const QByteArray kIdleAnswers[] = {"status: idle\n", "status: Idle\n"};

} // namespace

// Returns a copy made under the lock, so a run already under way keeps its limits when setLimits()
// is called.
WexcombeWrapper::Limits WexcombeWrapper::limits()
{
    const std::lock_guard lock(limitsMutex());
    return sharedLimits();
}

void WexcombeWrapper::setLimits(const Limits& limits)
{
    const std::lock_guard lock(limitsMutex());
    sharedLimits() = limits;
}

bool WexcombeWrapper::startTool(QProcess& process, const QString& path, const QStringList& arguments,
                                QIODevice::OpenMode mode)
{
    // Only standard output is read here and in WexcombeSession; error text would otherwise pile up
    // unread in the process's buffer.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments, mode);
    // This wait uses Qt's default of 30 seconds and is not governed by Limits.
    if (process.waitForStarted())
        return true;
    Platform::Log::line(Platform::cocoaFormat(u"##### Exception: %@"_s, process.errorString()));
    return false;
}

void WexcombeWrapper::killAndReap(QProcess& process)
{
    // kill() only sends the signal. The wait that follows collects the exit status, without which
    // the child would remain as a zombie.
    process.kill();
    process.waitForFinished(kReapMs);
}

std::optional<QString> WexcombeWrapper::executeCommand(const QString& path, const QStringList& arguments)
{
    // Success without output gives an empty string rather than nullopt, which is why myZone()
    // tests for both.
    const ToolRun run = runTool(path, arguments);
    if (run.status != 0)
        return std::nullopt;
    return QString::fromUtf8(run.output);
}

QString WexcombeWrapper::wexcombePath()
{
    return BSPrincipalBundle().pathForResource(kWexcombeName, QString());
}

std::optional<QString> WexcombeWrapper::executeWexcombe(const QStringList& arguments)
{
    return executeCommand(wexcombePath(), arguments);
}

std::optional<Platform::PlistArray> WexcombeWrapper::nbpLookup(const QString& object, const QString& type,
                                                               const QString& zone, int max)
{
    const std::optional<QString> output = executeWexcombe(
        {u"--nbp_lookup"_s, u"-o"_s, object, u"-t"_s, type, u"-z"_s, zone, u"-x"_s, QString::number(max)});
    if (!output)
        return std::nullopt;
    return nbpLookupResult(*output);
}

QString WexcombeWrapper::myZone()
{
    const std::optional<QString> output = executeWexcombe({u"--myzone"_s});
    return output && !output->isEmpty() ? *output : u"*"_s;
}

WexcombeWrapper::PapStatus WexcombeWrapper::papStatus(const DestinationInfo& node)
{
    // Calls runTool() directly because executeCommand() drops the output of a nonzero exit, and
    // papStatusResult() needs it to tell Busy from Failed.
    const ToolRun run = runTool(wexcombePath(), {u"--papstatus"_s, u"-o"_s, node.nbpObject(), u"-t"_s, node.nbpType(),
                                                 u"-z"_s, node.nbpZone()});
    return papStatusResult(run.status, run.output);
}

int WexcombeWrapper::getIotTypeForNode(const DestinationInfo& node)
{
    const std::optional<QString> output =
        executeWexcombe({u"--iottype"_s, u"-o"_s, node.nbpObject(), u"-t"_s, node.nbpType(), u"-z"_s, node.nbpZone()});
    return output ? iotTypeResult(*output) : 0;
}

std::optional<Platform::PlistArray> WexcombeWrapper::nbpLookupResult(const QString& output)
{
    const std::optional<Platform::PlistValue> value = Platform::PropertyList::read(output.toUtf8());
    if (!value || !value->isArray())
        return std::nullopt;
    Platform::PlistArray dictionaries;
    for (const Platform::PlistValue& element : value->toArray()) {
        // The conversion serves only as a check: the returned array holds the original elements,
        // and a caller that wants DestinationInfo objects converts them again.
        const std::optional<DestinationInfo> found = DestinationInfo::destinationInfoWithDictionary(element);
        if (!found)
            continue;
        if (found->hasValidNames())
            dictionaries.push_back(element);
        else
            Platform::Log::line(u"##### destination left out for its names: "_s +
                                Platform::Log::nameForLog(found->description()));
    }
    return dictionaries;
}

int WexcombeWrapper::iotTypeResult(const QString& output)
{
    bool ok = false;
    // Parsed as 64 bits so that the signed and the unsigned spelling of a 32-bit value both fit.
    const qint64 value = output.trimmed().toLongLong(&ok);
    // 4294967295 and -1 are the same 32 bits and both give -1; 65538 (0x00010002) stays 65538,
    // which is type 1 with subtype 2. 4294967296 is out of range and gives 0.
    if (!ok || value < std::numeric_limits<qint32>::min() || value > qint64(std::numeric_limits<quint32>::max()))
        return 0;
    // The tool prints the 32 bits unsigned; the record keeps them as a signed integer.
    return int(quint32(value));
}

void WexcombeWrapper::applyHostNameWords(const QString& output, DestinationInfo& node)
{
    // Words apply from left to right, so the later accepted value of a repeated key wins. A field
    // whose key does not appear keeps what the node already had.
    for (const QString& word : output.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(u'=');
        // The index is -1 for a word without an equals sign and 0 for one that starts with it;
        // neither has a key. Only the first sign splits, so "a=b=c" has the key "a" and the value
        // "b=c".
        if (equals <= 0)
            continue;
        const QString key = word.left(equals);
        const Platform::PlistValue value(word.mid(equals + 1));
        if (key == DestinationKeys::kHostName && DestinationInfo::isValidName(value.toString()))
            node.setHostName(value.toString());
        else if (key == DestinationKeys::kHostName)
            Platform::Log::line(u"##### host name ignored: "_s + Platform::Log::nameForLog(value.toString()));
        else if (key == DestinationKeys::kIotType)
            node.setIotType(value.toInt());
        else if (key == DestinationKeys::kIotSubType)
            node.setIotSubType(value.toInt());
    }
}

WexcombeWrapper::PapStatus WexcombeWrapper::papStatusResult(int exitStatus, const QByteArray& output)
{
    // Any text from a nonzero exit counts as an answer: status 1 with no output is Failed, status
    // 1 with some text is Busy, and status 0 with no output is Busy too.
    if (exitStatus == kFailedStatus || (exitStatus != 0 && output.isEmpty()))
        return PapStatus::Failed;
    // The comparison is byte for byte, so "status: idle" without its line break counts as Busy.
    const bool idle = exitStatus == 0 &&
                      std::find(std::begin(kIdleAnswers), std::end(kIdleAnswers), output) != std::end(kIdleAnswers);
    return idle ? PapStatus::Idle : PapStatus::Busy;
}
