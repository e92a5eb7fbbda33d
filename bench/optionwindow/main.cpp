// Starts the Sample product's FernQuill offscreen with a document, ten times for each of two
// destinations, and prints the median time from the start of the process to the option window
// shown for the document, and the largest peak resident memory of the runs. The destination is
// a print-server simulator on a loopback address of its own, named by a launcher's printer-list
// file: first one that answers every request, then one that takes every request and never
// answers. The application tells the moment by its log line, which it writes to the file named
// in FERNHARBOUR_LOG_FILE.
//
//   optionwindow [runs]    (default 10)
#include "BenchArguments.h"
#include "Platform/Log.h"

#include "PeakResident.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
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
// Where a launcher writes its printer-list file; the application takes it as the destination.
const QString kPrinterListPrefix = u"/var/tmp/__QORA_PRINTER_LIST_bench_"_s;
// A reply held longer than any run lasts: the server never answers.
constexpr int kNeverMs = 10 * kLimitMs;

// The simulator on a random loopback address; "host:port" of its CGI side, empty when it did not
// start. A silent one takes every request and holds its reply.
QString startSimulator(QProcess& sim, const QString& store, bool silent)
{
    auto* random = QRandomGenerator::global();
    const QString address =
        u"127.%1.%2.%3"_s.arg(random->bounded(1, 255)).arg(random->bounded(0, 256)).arg(random->bounded(1, 255));
    QStringList arguments{u"--listen"_s, address, u"--cgi-port"_s, u"0"_s, u"--store"_s, store};
    if (silent)
        arguments << u"--set"_s << u"delay-ms="_s + QString::number(kNeverMs);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(FERN_PRINT_SERVER_SIM), arguments);
    if (!sim.waitForReadyRead(10'000))
        return {};
    const QString port =
        QRegularExpression(u"cgi-port=(\\d+)"_s).match(QString::fromLatin1(sim.readLine())).captured(1);
    return port.isEmpty() ? QString() : address + u':' + port;
}

// A printer-list file naming the destination, as the launcher writes it; removed when it goes.
class PrinterList {
public:
    explicit PrinterList(const QString& hostPort)
        : m_file(kPrinterListPrefix + QString::number(QRandomGenerator::global()->generate64(), 16))
    {
        if (m_file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            m_file.write((hostPort + u"\thttp\tSample\t3\t0\tSimulator\n"_s).toUtf8());
        m_file.close();
    }
    ~PrinterList() { m_file.remove(); }
    QString path() const { return m_file.fileName(); }

private:
    QFile m_file;
};

struct Run {
    double seconds = -1;
    qint64 peakKiB = 0;
};

Run runOnce(const QString& executable, const QStringList& arguments, const QTemporaryDir& home)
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
    app.start(executable, arguments);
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

struct Row {
    double median = -1;
    double min = 0;
    double max = 0;
    qint64 peakKiB = 0;
};

// The runs against one simulator; a median of -1 when a run showed no window.
Row measure(const QString& executable, const QString& document, int runs, bool silent)
{
    QTemporaryDir home;
    QProcess sim;
    const QString hostPort = startSimulator(sim, home.filePath(u"store"_s), silent);
    Row row;
    if (hostPort.isEmpty()) {
        std::fprintf(stderr, "optionwindow: the simulator did not start\n");
        return row;
    }
    const PrinterList list(hostPort);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(executable, {list.path(), document}, home);
        if (run.seconds < 0) {
            std::fprintf(stderr, "optionwindow: run %d did not show the option window\n", i + 1);
            return row;
        }
        times.push_back(run.seconds);
        row.peakKiB = std::max(row.peakKiB, run.peakKiB);
    }
    sim.terminate();
    sim.waitForFinished();
    // Every run asked the destination for the panes' lists (the job folders, feeders, stackers and
    // devices, one query at a time): the silent server did hold the first.
    QFile log(home.filePath(u"store/soap.log"_s));
    const qsizetype queries = log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    if (queries < runs) {
        std::fprintf(stderr, "optionwindow: %lld server list queries for %d runs\n", qlonglong(queries), runs);
        return row;
    }
    std::sort(times.begin(), times.end());
    row.median =
        times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    row.min = times.front();
    row.max = times.back();
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = int(BenchArguments(argc, argv, "[RUNS]", 1).number(1, 10, 1, 1000));
    const QString executable = QStringLiteral(FERN_SAMPLE_BUNDLE) + u"/Contents/MacOS/FernQuill"_s;
    const QString document = QStringLiteral(FERN_SOURCE_DIR) + u"/Resources/Samples/Sample.pdf"_s;
    for (const bool silent : {false, true}) {
        const Row row = measure(executable, document, runs, silent);
        if (row.median < 0)
            return 1;
        std::printf("launch to option window, server %s: median %.3f s of %d runs (min %.3f s, max %.3f s), "
                    "peak RSS %.1f MiB\n",
                    silent ? "never answers" : "answers", row.median, runs, row.min, row.max,
                    double(row.peakKiB) / 1024.0);
    }
    return 0;
}
