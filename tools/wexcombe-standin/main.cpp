// Our stand-in for the AppleTalk helper tool: answers the name-lookup modes and the printers' job
// modes (the status query and the interactive connection) from the data file named by the
// environment variable WEXCOMBE_DATA (see WexcombeData.h); without it the network holds no zone
// and no printer.
#include "Connection.h"
#include "WexcombeData.h"

#include "FernLoft/DestinationKeys.h"
#include "Platform/PlistValue.h"
#include "Platform/PropertyList.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUsage = 64;
constexpr int kNoData = 66;
constexpr int kNotFound = 1;
const QStringList kPrinterModes{u"--iottype"_s, u"--hostname"_s, u"--papstatus"_s, u"--interactive"_s};

int complain(const QString& text, int status)
{
    std::fprintf(stderr, "Wexcombe: %s\n", text.toLocal8Bit().constData());
    return status;
}

void print(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// "-o object -t type -z zone -x max": each option followed by its value.
std::optional<QHash<QString, QString>> options(const QStringList& arguments)
{
    QHash<QString, QString> values;
    for (qsizetype i = 2; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size() || !arguments[i].startsWith(u'-'))
            return std::nullopt;
        values.insert(arguments[i], arguments[i + 1]);
    }
    return values;
}

std::optional<WexcombeData> loadData(QString* error)
{
    const QByteArray path = qgetenv("WEXCOMBE_DATA");
    if (path.isEmpty())
        return WexcombeData();
    return WexcombeData::readFile(QFile::decodeName(path), error);
}

Platform::PlistValue dictionaryOf(const WexcombeData::Printer& printer)
{
    using namespace DestinationKeys;
    return Platform::PlistDict{{kNbpZone, printer.zone},
                               {kNbpType, printer.type},
                               {kNbpObject, printer.object},
                               {kIotType, printer.iotType},
                               {kIotSubType, printer.iotSubType}};
}

// One line of the run's arguments after the program, TAB-separated.
void logRun(const QString& path, const QStringList& arguments)
{
    QFile log(path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(arguments.mid(1).join(u'\t').toUtf8() + '\n');
}

int answer(const WexcombeData& data, const QString& mode, const QHash<QString, QString>& args)
{
    const QString object = args.value(u"-o"_s), type = args.value(u"-t"_s), zone = args.value(u"-z"_s);
    if (mode == u"--myzone") {
        print(data.myZone.toUtf8());
        return 0;
    }
    if (mode == u"--nbp_lookup") {
        bool ok = false;
        const int max = args.value(u"-x"_s).toInt(&ok);
        if (!ok || max < 0)
            return complain(u"-x needs a count"_s, kUsage);
        Platform::PlistArray found;
        for (const WexcombeData::Printer& printer : data.lookup(object, type, zone, max))
            found.push_back(dictionaryOf(printer));
        print(Platform::PropertyList::write(found));
        return 0;
    }
    const WexcombeData::Printer* printer = data.find(object, type, zone);
    if (!kPrinterModes.contains(mode))
        return complain(u"unknown mode "_s + mode, kUsage);
    if (!printer)
        return complain(u"no such entity"_s, kNotFound);
    if (mode == u"--papstatus") {
        print(data.statusText);
    } else if (mode == u"--interactive") {
        return Connection::run(data, stdin, stdout);
    } else if (mode == u"--iottype") {
        print(QByteArray::number((quint32(printer->iotType) << 16) | quint32(printer->iotSubType)));
    } else if (!printer->hostName.isEmpty()) {
        print(u"hostName=%1 iotType=%2 iotSubType=%3"_s.arg(printer->hostName)
                  .arg(printer->iotType)
                  .arg(printer->iotSubType)
                  .toUtf8());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const std::optional<QHash<QString, QString>> args = options(arguments);
    if (arguments.size() < 2 || !args)
        return complain(u"usage: Wexcombe --nbp_lookup|--myzone|--iottype|--hostname|--papstatus|--interactive "
                        "[-o obj -t type -z zone -x max]"_s,
                        kUsage);
    QString error;
    const std::optional<WexcombeData> data = loadData(&error);
    if (!data)
        return complain(error, kNoData);
    if (!data->runLogPath.isEmpty())
        logRun(data->runLogPath, arguments);
    // A connection waits before each of its answers instead.
    if (data->delayMs > 0 && arguments[1] != u"--interactive")
        QThread::msleep(ulong(data->delayMs));
    const int status = answer(*data, arguments[1], *args);
    std::fflush(stdout);
    return status != 0 ? status : data->exitStatus;
}
