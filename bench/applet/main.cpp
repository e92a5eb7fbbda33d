// Saves an applet of the Sample product (direct print to the simulator) ten times and prints the
// median time from AppPreference::makeDroplet to the applet and its launcher file in place; then
// starts the applet with a document ten times with the printing application running and ten times
// with it to be started, and prints the median time from the runner's start to the application's
// "###### run started" line (its log file, FERNHARBOUR_LOG_FILE). Every run prints its job to the
// simulator, after which the application quits by itself.
//
//   applet [runs]    (default 10)
#include "BenchArguments.h"
#include "Common/AppPreference.h"
#include "Common/StringExtensions.h"
#include "FernQuill/AppletScript.h"
#include "Platform/ApplicationEndpoint.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLimitMs = 60'000;
const QString kSample = QStringLiteral(FERN_SAMPLE_BUNDLE);

// Polls every millisecond until done() or the limit; false at the limit.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kLimitMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

int linesWith(const QString& logPath, const QByteArray& fragment)
{
    QFile file(logPath);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(fragment)) : 0;
}

bool applicationIsRunning()
{
    const std::optional<QString> socket = Platform::ApplicationEndpoint::socketPathForBundle(kSample);
    QLocalSocket probe;
    probe.connectToServer(socket.value_or(QString()));
    return probe.waitForConnected(100);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// One environment of its own: defaults, private folder and log below the work folder.
void isolate(const QTemporaryDir& work)
{
    const QString runtime = work.filePath(u"runtime"_s);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(work.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(u"data"_s)));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(Platform::Log::kLogFileVariable, QFile::encodeName(work.filePath(u"log.txt"_s)));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir work;
    if (!work.isValid())
        return 2;
    isolate(work);
    QCoreApplication app(argc, argv);
    const int runs = int(BenchArguments(argc, argv, "[RUNS]", 1).number(1, 10, 1, 1000));
    Platform::Bundle::setMainBundlePath(kSample);
    const QString logPath = work.filePath(u"log.txt"_s);

    QProcess sim;
    sim.start(QStringLiteral(FERN_PRINT_SERVER_SIM),
              {u"--listen"_s, u"127.0.0.1"_s, u"--cgi-port"_s, u"0"_s, u"--store"_s, work.filePath(u"store"_s)});
    sim.waitForReadyRead(10'000);
    const QString port =
        QRegularExpression(u"cgi-port=(\\d+)"_s).match(QString::fromLatin1(sim.readLine())).captured(1);
    if (port.isEmpty())
        return 2;

    AppletScriptSettings settings;
    settings.destinationText = u"127.0.0.1:"_s + port + u"\thttp\tSample\t3\t0\tBench"_s;
    settings.applicationPath = toClassicPath(kSample);
    settings.direct = true;
    settings.passPrintOrderDlg = true;
    const QString script = appletScript(settings, true);
    const QString applet = work.filePath(u"Bench.app"_s);
    const QString launcher = work.filePath(u"Bench.desktop"_s);

    std::vector<double> saveMs;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(launcher);
        QElapsedTimer timer;
        timer.start();
        AppPreference::sharedInstance().makeDroplet(applet, script);
        if (!waitFor([&] { return QFile::exists(launcher); }))
            return 3;
        saveMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const QString document = QStringLiteral(FERN_SOURCE_DIR) + u"/Resources/Samples/Sample.pdf"_s;
    const auto runApplet = [&](bool running) -> double {
        QProcess application;
        if (running) {
            const int listening = linesWith(logPath, "###### FernQuill listening");
            application.start(kSample + u"/Contents/MacOS/FernQuill"_s, {});
            if (!waitFor([&] { return linesWith(logPath, "###### FernQuill listening") > listening; }))
                return -1;
        }
        const int started = linesWith(logPath, "###### run started");
        QElapsedTimer timer;
        timer.start();
        QProcess runner;
        runner.start(applet + u"/Contents/MacOS/AppletRunner"_s, {document});
        if (!waitFor([&] { return linesWith(logPath, "###### run started") > started; }))
            return -1;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        runner.waitForFinished(kLimitMs);
        // The application quits by itself once the job is sent.
        if (!waitFor([] { return !applicationIsRunning(); }))
            return -1;
        application.waitForFinished(kLimitMs);
        return ms;
    };
    std::vector<double> runningMs;
    std::vector<double> startingMs;
    for (int i = 0; i < runs; ++i) {
        runningMs.push_back(runApplet(true));
        startingMs.push_back(runApplet(false));
    }
    sim.terminate();
    sim.waitForFinished();
    if (std::count(runningMs.cbegin(), runningMs.cend(), -1.0) +
        std::count(startingMs.cbegin(), startingMs.cend(), -1.0))
        return 3;
    std::printf("makeDroplet to applet and launcher: median %.1f ms of %d (goal under 1000 ms)\n", median(saveMs),
                runs);
    std::printf("applet to run started, application running: median %.1f ms (goal under 500 ms)\n", median(runningMs));
    std::printf("applet to run started, application started: median %.1f ms (goal under 1000 ms)\n",
                median(startingMs));
    return 0;
}
