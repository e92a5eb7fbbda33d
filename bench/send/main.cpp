// Sends one document of random bytes to the print-server simulator on loopback through the job
// sender, then the same FQ_IMAGE bodies with curl, and prints both throughputs, their ratio and
// the sender's peak resident memory. The simulator keeps only request heads and counts the
// document's bytes, so that neither client measures its disk.
//
//   send [MiB]    (default 1024)
#include "FernQuill/SendFileTaskByHttp.h"
#include "FernQuill/TaskWorkThread.h"
#include "FernQuill/taskInfo.h"
#include "Platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Times the data phase: from the bar turning determinate to its turning busy again.
class BenchController : public TaskController {
public:
    explicit BenchController(const taskInfo* job) : m_job(job) {}
    void setServer(Platform::TaskChannel<TaskMethods> task, int) override
    {
        m_task = task;
        m_task.send(&TaskMethods::setJob, m_job);
        m_task.send(&TaskMethods::start);
    }
    void notifyJobState(int state) override
    {
        if (state == kJobFailed)
            failed = true;
        if (state == kJobEnded) {
            m_task.send(&TaskMethods::exitThread);
            QCoreApplication::quit();
        }
    }
    void setCaption(QString, int) override {}
    void setProgress(double) override {}
    void setProgressMax(double) override {}
    void setProgressIndeterminate(bool indeterminate) override
    {
        if (!indeterminate)
            clock.start();
        else if (clock.isValid() && dataMs < 0)
            dataMs = clock.nsecsElapsed() / 1e6;
    }
    void setProgressAnimation(bool) override {}

    QElapsedTimer clock;
    double dataMs = -1;
    bool failed = false;

private:
    const taskInfo* m_job;
    Platform::TaskChannel<TaskMethods> m_task;
};

bool writeRandomFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(kMiB, '\0');
    for (qint64 left = size; left > 0; left -= kMiB) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block.constData(), std::min(left, kMiB));
    }
    return true;
}

QString curlPost(const QString& url, const QStringList& extra)
{
    QProcess curl;
    curl.start(u"curl"_s,
               QStringList{u"-s"_s, u"--http1.0"_s, u"-H"_s, u"Content-Type: application/x-www-form-urlencoded"_s,
                           u"-H"_s, u"X-QORA-Language: Japanese"_s} +
                   extra + QStringList{url});
    curl.waitForFinished(-1);
    return QString::fromLatin1(curl.readAllStandardOutput());
}

// The FQ_IMAGE bodies of the sender, each written to a file and posted by curl; the time of
// the curl runs alone.
double curlDataMs(const QString& url, const QString& document, qint64 size, const QString& work)
{
    const QString started = curlPost(
        url, {u"--data-binary"_s, u"X_PROTOCOL=140&X_COMMAND=FQ_START&X_PRINTER=Sample&X_CLIENT=curl&JJN=c&JUN=c"_s});
    const QString session = QRegularExpression(u"Y_SESSION=(\\d+)"_s).match(started).captured(1);
    QFile source(document);
    source.open(QIODevice::ReadOnly);
    double totalMs = 0;
    for (qint64 offset = 0;; offset += SendFileTaskByHttp::kSegmentBytes) {
        const qint64 length = std::min(SendFileTaskByHttp::kSegmentBytes, size - offset);
        const QString bodyPath = QDir(work).filePath(u"body"_s);
        QFile body(bodyPath);
        body.open(QIODevice::WriteOnly | QIODevice::Truncate);
        body.write((u"X_PROTOCOL=140&X_COMMAND=FQ_IMAGE&X_SESSION="_s + session + u"&X_FILEPOS="_s +
                    QString::number(offset) + u"&X_FILESIZE="_s + QString::number(length) + u"&X_FILEDATA="_s)
                       .toLatin1());
        for (qint64 left = length; left > 0;) {
            const QByteArray piece = source.read(std::min(left, kMiB));
            body.write(piece);
            left -= piece.size();
        }
        body.close();
        QElapsedTimer clock;
        clock.start();
        curlPost(url, {u"-o"_s, u"/dev/null"_s, u"-X"_s, u"POST"_s, u"-T"_s, bodyPath});
        totalMs += clock.nsecsElapsed() / 1e6;
        if (length < SendFileTaskByHttp::kSegmentBytes)
            break;
    }
    curlPost(url, {u"--data-binary"_s, u"X_PROTOCOL=140&X_COMMAND=FQ_END&X_SESSION="_s + session});
    return totalMs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const qint64 size = mib * kMiB;
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    QTemporaryDir work;
    const QString document = QDir(work.path()).filePath(u"document.bin"_s);
    if (!work.isValid() || !writeRandomFile(document, size))
        return 2;

    QDir(work.path()).mkdir(u"store"_s);
    QProcess sim;
    sim.start(QStringLiteral(FERN_PRINT_SERVER_SIM), {u"--listen"_s, u"127.0.0.1"_s, u"--cgi-port"_s, u"0"_s,
                                                      u"--store"_s, QDir(work.path()).filePath(u"store"_s), u"--set"_s,
                                                      u"heads-only=1"_s, u"--set"_s, u"count-document=1"_s});
    sim.waitForReadyRead(10'000);
    const QString port =
        QRegularExpression(u"cgi-port=(\\d+)"_s).match(QString::fromLatin1(sim.readLine())).captured(1);
    if (port.isEmpty())
        return 2;
    const QString address = u"127.0.0.1:"_s + port;

    taskInfo job;
    DestinationInfo destination;
    destination.setNbpZone(address);
    destination.setNbpObject(u"Sample"_s);
    job.copyFromParam(&document, &destination, nullptr, false, false);
    BenchController controller(&job);
    QObject receiver;
    {
        const auto worker = TaskObject::startWorkThreadWithTag<SendFileTaskByHttp>(0, &controller, &receiver);
        app.exec();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (controller.failed || controller.dataMs <= 0)
        return 1;

    const double curlMs = curlDataMs(u"http://"_s + address + u"/cgi-bin/fernquill.exe"_s, document, size, work.path());
    const auto sum = [&](int session) {
        QFile file(QDir(work.path()).filePath(u"store/jobs/"_s + QString::number(session) + u"/document.sum"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    sim.terminate();
    sim.waitForFinished();
    const double senderMiBs = double(mib) / (controller.dataMs / 1000);
    const double curlMiBs = double(mib) / (curlMs / 1000);
    std::printf("document %lld MiB\nsender  %.1f MiB/s (%.0f ms)\ncurl    %.1f MiB/s (%.0f ms)\nratio   %.3f\n"
                "sender peak RSS %.1f MiB\nsums    sender %s, curl %s\n",
                mib, senderMiBs, controller.dataMs, curlMiBs, curlMs, senderMiBs / curlMiBs,
                double(usage.ru_maxrss) / 1024, sum(1).constData(), sum(2).constData());
    return sum(1) == sum(2) && !sum(1).isEmpty() ? 0 : 1;
}
