#include "FernLoft/Fetch/WexcombeWrapper.h"

#include "Common/AppUtil.h"
#include "FernLoft/DestinationInfo.h"
#include "FernLoft/DestinationKeys.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <limits>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

const QString kWexcombeName = u"Wexcombe"_s;
// A killed tool has this long to be reaped.
constexpr int kReapMs = 5'000;
constexpr int kFailedStatus = -1;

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

void killAndReap(QProcess& process)
{
    process.kill();
    process.waitForFinished(kReapMs);
}

// Reads the tool's output until it exits; nullopt (the tool killed and reaped) when it passes
// the time limit or the output cap.
std::optional<QByteArray> readUntilExit(QProcess& process, const WexcombeWrapper::Limits& limits, const QString& path)
{
    const QDeadlineTimer deadline(limits.runMs);
    QByteArray output;
    for (;;) {
        const bool readable = process.waitForReadyRead(int(deadline.remainingTime()));
        output += process.readAllStandardOutput();
        if (output.size() > limits.maxOutputBytes) {
            Platform::Log::line(
                Platform::cocoaFormat(u"##### %@ printed more than %d bytes"_s, path, qint64(limits.maxOutputBytes)));
            killAndReap(process);
            return std::nullopt;
        }
        if (readable)
            continue;
        if (process.state() == QProcess::NotRunning)
            return output;
        if (deadline.hasExpired()) {
            Platform::Log::line(Platform::cocoaFormat(u"##### %@ did not end within %d ms"_s, path, limits.runMs));
            killAndReap(process);
            return std::nullopt;
        }
    }
}

} // namespace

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

std::optional<QString> WexcombeWrapper::executeCommand(const QString& path, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments, QIODevice::ReadOnly);
    int status = kFailedStatus;
    std::optional<QByteArray> output;
    if (!process.waitForStarted()) {
        Platform::Log::line(Platform::cocoaFormat(u"##### Exception: %@"_s, process.errorString()));
    } else {
        output = readUntilExit(process, limits(), path);
        if (output && process.exitStatus() == QProcess::NormalExit)
            status = process.exitCode();
    }
    if (status != 0) {
        Platform::Log::line(Platform::cocoaFormat(u"##### Error=%d from %@"_s, status, path));
        return std::nullopt;
    }
    return QString::fromUtf8(*output);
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
    const qint64 value = output.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > qint64(std::numeric_limits<quint32>::max()))
        return 0;
    // The tool prints the 32 bits unsigned; the record keeps them as a signed integer.
    return int(quint32(value));
}

void WexcombeWrapper::applyHostNameWords(const QString& output, DestinationInfo& node)
{
    for (const QString& word : output.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(u'=');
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
