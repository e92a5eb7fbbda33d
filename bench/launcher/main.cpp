// The launcher's three timings, each the median of ten runs in a private home:
//   launch to window   - process start of FernSpindle to its "###### launcher window shown"
//                        line, with the peak resident memory at that moment;
//   hand-over to a running FernQuill  - Next of a launcher controller in this process to the
//                        Sample product's "###### run started" line, the copy already listening;
//   hand-over starting FernQuill      - the same when Next must start the copy.
// Processes tell their moments by log lines in the file named in FERNHARBOUR_LOG_FILE.
//
//   launcher [runs]    (default 10)
#include "BenchArguments.h"
#include "Common/AppPreference.h"
#include "Common/PreferenceKeys.h"
#include "FernSpindle/FernSpindleController.h"
#include "FernSpindle/LauncherKeys.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/Panels.h"
#include "Platform/UserDefaults.h"
#include "Platform/Windows/PlatformWindows.h"
#include "tools/support/ProcessScan.h"

#include "PeakResident.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLimitMs = 60'000;

QString launcherExecutable()
{
    return QStringLiteral(FERN_LAUNCHER_BUNDLE) + u"/Contents/MacOS/FernSpindle"_s;
}

QString quillExecutable()
{
    return QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s;
}

bool waitForLine(const QString& logPath, const QByteArray& line, const QElapsedTimer& timer)
{
    while (timer.elapsed() < kLimitMs) {
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains(line))
            return true;
        QThread::usleep(500);
    }
    return false;
}

void end(qint64 pid)
{
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo::exists(u"/proc/%1/exe"_s.arg(pid)) && timer.elapsed() < 10'000)
        QThread::msleep(5);
}

// The copies of FernQuill that write to the log file: the one Next started.
std::vector<pid_t> quillsLoggingTo(const QString& logPath)
{
    return processesStartedWith(quillExecutable(),
                                QByteArray(Platform::Log::kLogFileVariable) + '=' + QFile::encodeName(logPath));
}

// The printer-list files in /var/tmp; a run's hand-over leaves one, which the run removes.
QStringList listFiles()
{
    return QDir(u"/var/tmp"_s).entryList({u"__QORA_PRINTER_LIST__*"_s}, QDir::Files);
}

void removeListFilesSince(const QStringList& before)
{
    for (const QString& name : listFiles()) {
        if (!before.contains(name) && QFileInfo(u"/var/tmp/"_s + name).ownerId() == ::getuid())
            QFile::remove(u"/var/tmp/"_s + name);
    }
}

struct Run {
    double seconds = -1;
    qint64 peakKiB = 0;
};

Run launchToWindow(const QString& logPath)
{
    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    launcher.start(launcherExecutable());
    Run run;
    if (launcher.waitForStarted(kLimitMs) && waitForLine(logPath, "###### launcher window shown", timer)) {
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
        run.peakKiB = peakResidentKiB(launcher.processId());
    }
    end(launcher.processId());
    launcher.waitForFinished(10'000);
    return run;
}

Run handOver(FernSpindleController& controller, const QString& logPath, bool running)
{
    QProcess quill;
    QElapsedTimer started;
    started.start();
    if (running) {
        quill.setProcessChannelMode(QProcess::ForwardedChannels);
        quill.start(quillExecutable());
        if (!quill.waitForStarted(kLimitMs) || !waitForLine(logPath, "###### FernQuill listening", started))
            return {};
    }
    QElapsedTimer timer;
    timer.start();
    controller.clickedNextButton();
    Run run;
    if (waitForLine(logPath, "###### run started", timer))
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
    if (running) {
        end(quill.processId());
        quill.waitForFinished(10'000);
    } else {
        for (const pid_t pid : quillsLoggingTo(logPath))
            end(pid);
    }
    return run;
}

// Runs the measure with a fresh log file each time; false when a run did not reach its line.
bool measure(const char* row, int runs, QTemporaryDir& home, const std::function<Run(const QString&)>& once)
{
    std::vector<double> times;
    qint64 peakKiB = 0;
    for (int i = 0; i < runs; ++i) {
        static int logFiles = 0;
        const QString logPath = home.filePath(u"log-%1.txt"_s.arg(++logFiles));
        qputenv(Platform::Log::kLogFileVariable, QFile::encodeName(logPath));
        const QStringList listFilesBefore = listFiles();
        const Run run = once(logPath);
        removeListFilesSince(listFilesBefore);
        if (run.seconds < 0) {
            std::fprintf(stderr, "launcher: run %d of \"%s\" did not reach its line\n", i + 1, row);
            return false;
        }
        times.push_back(run.seconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    std::sort(times.begin(), times.end());
    const double median =
        times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("%s: median %.3f s of %d runs (min %.3f s, max %.3f s)", row, median, runs, times.front(),
                times.back());
    if (peakKiB > 0)
        std::printf(", peak RSS %.1f MiB", double(peakKiB) / 1024.0);
    std::printf("\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A private home for this process and the ones it starts, before anything reads a setting.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Platform::installWindows();
    const int runs = int(BenchArguments(argc, argv, "[RUNS]", 1).number(1, 10, 1, 1000));

    if (!measure("launch to window", runs, home, launchToWindow))
        return 1;

    // Next hands the Sample product a destination that needs no server to start the run.
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_LAUNCHER_BUNDLE));
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    defaults.setObject(0, LauncherKeys::kSelectedProductIndex);
    AppPreference::sharedInstance().saveDestinationInfoList(
        {*DestinationInfo::destinationInfoWithString(u"127.0.0.1:9\thttp\tSample\t3\t0\tBench"_s)},
        PreferenceKeys::kDestinationsHttp + u"SMP01"_s);
    defaults.setObject(0, PreferenceKeys::kDestinationsHttpIndex + u"SMP01"_s);
    const QString document = QStringLiteral(FERN_SOURCE_DIR) + u"/Resources/Samples/Sample.pdf"_s;
    FernSpindleController controller([] {});
    controller.awakeFromNib();
    Platform::Panels::setOpenResponder(
        [document](const Platform::OpenPanelRequest&) { return std::optional<QStringList>(QStringList{document}); });
    controller.chooseFiles();
    const bool running = measure("hand-over to a running FernQuill", runs, home,
                                 [&](const QString& logPath) { return handOver(controller, logPath, true); });
    const bool starting = measure("hand-over starting FernQuill", runs, home,
                                  [&](const QString& logPath) { return handOver(controller, logPath, false); });
    return running && starting ? 0 : 1;
}
