// Starts the Sample product's FernQuill offscreen with a document, ten times, and prints the
// median time from the start of the process to the option window shown for the document, and
// the largest peak resident memory of the runs. The application tells the moment by its log
// line, which it writes to the file named in FERNHARBOUR_LOG_FILE.
//
//   optionwindow [runs]    (default 10)
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLimitMs = 60'000;
const QByteArray kShownLine = "###### option window shown";

// VmHWM of the process in KiB; 0 when it cannot be read.
qint64 peakResidentKiB(qint64 pid)
{
    QFile status(u"/proc/"_s + QString::number(pid) + u"/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Run {
    double seconds = -1;
    qint64 peakKiB = 0;
};

Run runOnce(const QString& executable, const QString& document, const QTemporaryDir& home)
{
    const QString logPath = home.filePath(u"log.txt"_s);
    QFile::remove(logPath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(QString::fromLatin1(Platform::Log::kLogFileVariable), logPath);
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    app.start(executable, {document});
    Run run;
    if (!app.waitForStarted(kLimitMs))
        return run;
    while (timer.elapsed() < kLimitMs) {
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains(kShownLine)) {
            run.seconds = double(timer.nsecsElapsed()) / 1e9;
            run.peakKiB = peakResidentKiB(app.processId());
            break;
        }
        QThread::usleep(500);
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(10'000))
        app.kill();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const QString executable = QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s;
    const QString document = QStringLiteral(FERN_SOURCE_DIR) + u"/Resources/Samples/Sample.pdf"_s;
    QTemporaryDir home;
    std::vector<double> times;
    qint64 peakKiB = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(executable, document, home);
        if (run.seconds < 0) {
            std::fprintf(stderr, "optionwindow: run %d did not show the option window\n", i + 1);
            return 1;
        }
        times.push_back(run.seconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    std::sort(times.begin(), times.end());
    const double median =
        times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("launch to option window: median %.3f s of %d runs (min %.3f s, max %.3f s)\n", median, runs,
                times.front(), times.back());
    std::printf("peak RSS: %.1f MiB\n", double(peakKiB) / 1024.0);
    return 0;
}
