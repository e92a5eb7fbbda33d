// Sends one document of random bytes to the print-server simulator on loopback through the job
// sender, then the same requests with curl in one process, then the document's bytes with
// sendfile into a listener that discards them (the loopback limit), and prints the three
// throughputs, the ratios and the sender's peak resident memory. The simulator keeps only request
// heads and counts the document's bytes, so that neither client measures its disk. Both jobs are
// timed alike, as the simulator sees them: from the first byte of FQ_START's request to FQ_END's
// reply.
//
//   send [MiB]    (default 1024)
#include "BenchArguments.h"
#include "FernQuill/Jobs/SendFileTaskByHttp.h"
#include "FernQuill/Jobs/TaskWorkThread.h"
#include "FernQuill/Jobs/taskInfo.h"
#include "Platform/Bundle.h"
#include "RandomFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kPollMs = 100;
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Ends the event loop when the job has ended.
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
    void setProgressIndeterminate(bool) override {}
    void setProgressAnimation(bool) override {}

    bool failed = false;

private:
    const taskInfo* m_job;
    Platform::TaskChannel<TaskMethods> m_task;
};

// Times jobs as the simulator's store shows them: a request's raw file is created when its first
// byte arrives, and a command's log line is written just before its reply goes out.
class StoreClock {
public:
    explicit StoreClock(const QString& store) : m_store(store), m_fd(inotify_init1(IN_NONBLOCK))
    {
        m_logWatch = inotify_add_watch(m_fd, qPrintable(store), IN_CLOSE_WRITE);
        m_requestWatch = inotify_add_watch(m_fd, qPrintable(QDir(store).filePath(u"requests"_s)), IN_CREATE);
        m_thread = std::thread([this] { run(); });
    }
    ~StoreClock()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    bool isValid() const { return m_logWatch >= 0 && m_requestWatch >= 0; }

    // From the last FQ_START request's first byte to the last FQ_END's reply; -1 when either is
    // missing.
    double lastJobMs()
    {
        QFile file(QDir(m_store).filePath(u"commands.log"_s));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> lines = file.readAll().split('\n');
        QByteArray startRequest;
        qsizetype endLine = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split(' ');
            if (fields.value(1) == "FQ_START")
                startRequest = fields[0].rightJustified(4, '0') + ".raw";
            else if (fields.value(1) == "FQ_END")
                endLine = i;
        }
        const std::lock_guard lock(m_mutex);
        const auto created = m_created.find(startRequest);
        if (created == m_created.end() || endLine < 0 || endLine >= qsizetype(m_logLines.size()))
            return -1;
        return msBetween(created->second, m_logLines[size_t(endLine)]);
    }

private:
    void run()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        while (!m_stop) {
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, kPollMs) <= 0)
                continue;
            const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
            const Clock::time_point now = Clock::now();
            const std::lock_guard lock(m_mutex);
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QByteArray name(event->len ? event->name : "");
                if (event->wd == m_requestWatch)
                    m_created.emplace(name, now);
                else if (name == "commands.log")
                    m_logLines.push_back(now);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    QString m_store;
    int m_fd;
    int m_logWatch = -1;
    int m_requestWatch = -1;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::map<QByteArray, Clock::time_point> m_created; // raw file name, creation
    std::vector<Clock::time_point> m_logLines;         // one per line of the command log
    std::thread m_thread;
};

// The sender's job; false when it failed.
bool sendWithSender(QCoreApplication& app, const QString& address, const QString& document)
{
    taskInfo job;
    DestinationInfo destination;
    destination.setNbpZone(address);
    destination.setNbpObject(u"Sample"_s);
    job.copyFromParam(&document, &destination, nullptr, false, false);
    BenchController controller(&job);
    QObject receiver;
    const auto worker = TaskObject::startWorkThreadWithTag<SendFileTaskByHttp>(0, &controller, &receiver);
    app.exec();
    return !controller.failed;
}

// One curl request's options; --next separates the requests of one run.
QStringList curlRequest(const QString& url, const QStringList& data)
{
    return QStringList{u"--next"_s,
                       u"-s"_s,
                       u"--http1.0"_s,
                       u"-H"_s,
                       u"Content-Type: application/x-www-form-urlencoded"_s,
                       u"-H"_s,
                       u"X-QORA-Language: Japanese"_s,
                       u"-o"_s,
                       u"/dev/null"_s} +
           data + QStringList{url};
}

// The sender's FQ_IMAGE bodies, each written to a file of its own beforehand.
QStringList writeImageBodies(const QString& document, qint64 size, int session, const QString& work)
{
    QFile source(document);
    source.open(QIODevice::ReadOnly);
    QStringList paths;
    for (qint64 offset = 0;; offset += SendFileTaskByHttp::kSegmentBytes) {
        const qint64 length = std::min(SendFileTaskByHttp::kSegmentBytes, size - offset);
        paths.append(QDir(work).filePath(u"body"_s + QString::number(paths.size())));
        QFile body(paths.last());
        body.open(QIODevice::WriteOnly | QIODevice::Truncate);
        body.write((u"X_PROTOCOL=140&X_COMMAND=FQ_IMAGE&X_SESSION="_s + QString::number(session) + u"&X_FILEPOS="_s +
                    QString::number(offset) + u"&X_FILESIZE="_s + QString::number(length) + u"&X_FILEDATA="_s)
                       .toLatin1());
        for (qint64 left = length; left > 0;) {
            const QByteArray piece = source.read(std::min(left, kMiB));
            body.write(piece);
            left -= piece.size();
        }
        if (length < SendFileTaskByHttp::kSegmentBytes)
            return paths;
    }
}

// The same job from one curl process: FQ_START, the FQ_IMAGE bodies, FQ_END. The simulator
// numbers sessions from 1, so the session is known before FQ_START is answered.
bool sendWithCurl(const QString& url, const QString& document, qint64 size, int session, const QString& work)
{
    QStringList arguments = curlRequest(
        url, {u"--data-binary"_s, u"X_PROTOCOL=140&X_COMMAND=FQ_START&X_PRINTER=Sample&X_CLIENT=curl&JJN=c&JUN=c"_s});
    arguments.removeFirst();
    for (const QString& body : writeImageBodies(document, size, session, work))
        arguments += curlRequest(url, {u"-X"_s, u"POST"_s, u"-T"_s, body});
    arguments += curlRequest(
        url, {u"--data-binary"_s, u"X_PROTOCOL=140&X_COMMAND=FQ_END&X_SESSION="_s + QString::number(session)});
    QProcess curl;
    curl.start(u"curl"_s, arguments);
    return curl.waitForFinished(-1) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

// The document sent with sendfile into a listener that only reads: milliseconds from the connect
// to the listener's end of the stream, or -1.
double sendToDiscardListener(const QString& document, qint64 size)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    Clock::time_point drained;
    std::thread reader([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        std::vector<char> buffer(kMiB);
        while (::recv(peer, buffer.data(), buffer.size(), 0) > 0) {
        }
        drained = Clock::now();
        ::close(peer);
    });
    const int file = ::open(qPrintable(document), O_RDONLY);
    const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
    const Clock::time_point start = Clock::now();
    bool ok = file >= 0 && ::connect(sender, reinterpret_cast<sockaddr*>(&address), length) == 0;
    for (off_t offset = 0; ok && offset < size;)
        ok = ::sendfile(sender, file, &offset, size_t(size - offset)) > 0;
    ::close(sender);
    reader.join();
    ::close(file);
    ::close(listener);
    return ok ? msBetween(start, drained) : -1;
}

QByteArray documentSum(const QString& store, int session)
{
    QFile file(QDir(store).filePath(u"jobs/"_s + QString::number(session) + u"/document.sum"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = qint64(BenchArguments(argc, argv, "[MIB]", 1).number(1, 1024, 1, 64 * 1024));
    const qint64 size = mib * kMiB;
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    QTemporaryDir work;
    const QString document = QDir(work.path()).filePath(u"document.bin"_s);
    if (!work.isValid() || !writeRandomFile(document, size, *QRandomGenerator::global()))
        return 2;

    const QString store = QDir(work.path()).filePath(u"store"_s);
    QProcess sim;
    sim.start(QStringLiteral(FERN_PRINT_SERVER_SIM),
              {u"--listen"_s, u"127.0.0.1"_s, u"--cgi-port"_s, u"0"_s, u"--store"_s, store, u"--set"_s,
               u"heads-only=1"_s, u"--set"_s, u"count-document=1"_s});
    sim.waitForReadyRead(10'000);
    const QString port =
        QRegularExpression(u"cgi-port=(\\d+)"_s).match(QString::fromLatin1(sim.readLine())).captured(1);
    StoreClock clock(store);
    if (port.isEmpty() || !clock.isValid())
        return 2;
    const QString address = u"127.0.0.1:"_s + port;

    const bool senderOk = sendWithSender(app, address, document);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double senderMs = clock.lastJobMs();
    const bool curlOk =
        senderOk && sendWithCurl(u"http://"_s + address + u"/cgi-bin/fernquill.exe"_s, document, size, 2, work.path());
    const double curlMs = clock.lastJobMs();
    const double loopbackMs = sendToDiscardListener(document, size);
    sim.terminate();
    sim.waitForFinished();
    if (!senderOk || !curlOk || senderMs <= 0 || curlMs <= 0 || loopbackMs <= 0)
        return 1;

    const auto throughput = [&](double ms) { return double(mib) / (ms / 1000); };
    std::printf("document %lld MiB\nsender   %.1f MiB/s (%.0f ms)\ncurl     %.1f MiB/s (%.0f ms)\n"
                "loopback %.1f MiB/s (%.0f ms)\nsender/curl %.3f\nsender/loopback %.3f\n"
                "sender peak RSS %.1f MiB\nsums     sender %s, curl %s\n",
                mib, throughput(senderMs), senderMs, throughput(curlMs), curlMs, throughput(loopbackMs), loopbackMs,
                curlMs / senderMs, loopbackMs / senderMs, double(usage.ru_maxrss) / 1024,
                documentSum(store, 1).constData(), documentSum(store, 2).constData());
    return documentSum(store, 1) == documentSum(store, 2) && !documentSum(store, 1).isEmpty() ? 0 : 1;
}
