// The seeded soak: hundreds of jobs of mixed sizes, in runs of one to three documents, carried to
// the Sample product's printing application as "drop files" commands through its endpoint (some
// through the option window, some in bursts while a run is sent), by the launcher's hand-over and
// by a saved applet's runner, to the print-server simulator, with a fault of the server in about
// one job in four. Every job is counted, the invariants checked after each run, and the process's
// descriptors, threads and peak memory compared at the end. See bench/README.md.
//
//   soak [JOBS] [SEED]    (default 200 jobs and a seed of the moment; the seed is printed)
#include "BenchArguments.h"
#include "Common/AppPreference.h"
#include "Common/StringExtensions.h"
#include "FernQuill/AppletScript.h"
#include "FernQuill/Jobs/TaskObject.h"
#include "Platform/Bundle.h"
#include "Platform/HttpStream.h"
#include "Platform/Log.h"
#include "Platform/ScriptCommand.h"
#include "Platform/TerminationSignal.h"
#include "Platform/Windows/PlatformWindows.h"
#include "RandomFile.h"
#include "SoakHost.h"
#include "SoakPlan.h"
#include "SoakServer.h"
#include "SoakTally.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <zlib.h>

using namespace Qt::StringLiterals;
namespace SK = Platform::ScriptCommandKeys;

namespace {

// The soak's pace: steps of the job tasks are 0.02 s apart instead of 0.2 s.
constexpr double kStepDelay = 0.02;
constexpr int kRunStartMs = 15'000;
constexpr int kRunLimitMs = 300'000;
// A run has ended once the application has been idle this long.
constexpr int kIdleMs = 400;
constexpr int kSettleMs = 60'000;
constexpr int kAppletSavedMs = 60'000;
constexpr int kRssBaselineJobs = 20;
constexpr qint64 kRssGrowthKiB = 8 * 1024;
// The address sanitizer's allocator keeps freed blocks and their shadow for a while: there the
// peak memory is the sanitizer's, reported but not held to the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kChecksPeakMemory = false;
#else
constexpr bool kChecksPeakMemory = true;
#endif

struct Resources {
    int fds = 0;
    int threads = 0;
    qint64 peakKiB = 0;

    static Resources now()
    {
        Resources resources;
        resources.fds = int(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()) - 1;
        QFile status(u"/proc/self/status"_s);
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Threads:"))
                    resources.threads = line.mid(8).trimmed().toInt();
                else if (line.startsWith("VmHWM:"))
                    resources.peakKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
        }
        return resources;
    }
};

// Writes the document of random bytes (the same for the same seed); its CRC-32, as the simulator
// computes it.
std::optional<quint32> writeDocument(const QString& path, qint64 size, quint32 seed)
{
    QRandomGenerator random(seed);
    uLong crc = crc32(0, nullptr, 0);
    const bool written = writeRandomFile(path, size, random, [&crc](const char* data, qint64 length) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(length));
    });
    if (!written)
        return std::nullopt;
    return quint32(crc);
}

// Short reply limits, so that the timing faults fail within seconds; the timing faults of the
// plan outlast them.
void setShortLimits()
{
    Platform::HttpStream::Limits limits = Platform::HttpStream::defaultLimits();
    limits.connectMs = 5'000;
    limits.writeStallMs = 10'000;
    limits.firstDataMs = 3'000;
    limits.idleMs = 3'000;
    limits.replyOverallMs = 4'000;
    Platform::HttpStream::setDefaultLimits(limits);
}

// The offscreen platform's notes on every window raised or sized would bury the soak's own lines.
QtMessageHandler& standardMessages()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(u"This plugin does not support"_s))
        return;
    if (standardMessages())
        standardMessages()(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Puts the run's fault in place as its job comes: at once for the first job, else once the jobs
// before it have ended (FQ_END answered). A later piece's fault waits behind a slow first piece
// of that job until the piece has been answered.
class FaultTrigger {
public:
    FaultTrigger(const Fault& fault, SoakServer& server)
        : m_fault(fault), m_server(server), m_from(server.commandLines()), m_stage(Stage::Waiting)
    {
        m_server.setScenario({});
        follow();
    }

    void follow()
    {
        if (m_fault.step == FaultStep::None || m_stage == Stage::Armed)
            return;
        const QStringList commands = m_server.commandsFrom(m_from);
        if (m_stage == Stage::Waiting && commands.count(u"FQ_END"_s) >= m_fault.fromJob) {
            m_from = m_server.commandLines();
            m_stage = m_fault.step == FaultStep::LaterImage ? Stage::FirstPiece : Stage::Armed;
            m_server.setScenario(m_stage == Stage::Armed ? strike()
                                                         : QHash<QString, QString>{{u"FQ_IMAGE.delay-ms"_s, u"600"_s}});
        } else if (m_stage == Stage::FirstPiece && commands.contains(u"FQ_IMAGE"_s)) {
            m_stage = Stage::Armed;
            m_server.setScenario(strike());
        }
    }

private:
    enum class Stage { Waiting, FirstPiece, Armed };
    QHash<QString, QString> strike() const
    {
        return {{SoakPlan::stepCommand(m_fault.step) + u'.' + m_fault.key, m_fault.value}};
    }

    const Fault& m_fault;
    SoakServer& m_server;
    qsizetype m_from;
    Stage m_stage;
};

class Soak {
public:
    Soak(const QString& work, std::uint64_t seed)
        : m_work(work), m_seed(seed), m_server(QDir(work).filePath(u"store"_s)),
          m_host(QStringLiteral(FERN_SAMPLE_BUNDLE))
    {
    }

    bool start(QString* error)
    {
        if (!QDir().mkpath(QDir(m_work).filePath(u"store"_s)) || !QDir().mkpath(documentFolder()))
            return false;
        return m_server.start(QStringLiteral(FERN_PRINT_SERVER_SIM), error) && m_host.start(error) && saveApplet(error);
    }
    SoakHost& host() { return m_host; }
    const SoakTally& tally() const { return m_tally; }

    // Sends the run, waits for its end and counts it; false with the broken invariant.
    bool run(const Run& run, QString* failure)
    {
        SoakTally::Command main = makeCommand(run.documents, failure);
        SoakTally::Command burst = makeCommand(run.burst, failure);
        if (!failure->isEmpty())
            return false;
        const size_t alertsBefore = m_host.alerts().size();
        FaultTrigger trigger(run.fault, m_server);
        QString listFile;
        QString burstListFile;
        if (!send(run.carrier, main, &listFile, failure))
            return false;
        bool burstSent = run.burst.empty();
        if (main.accepted && !m_host.runEventsUntil([&] { return !m_host.isIdle(); }, kRunStartMs)) {
            *failure = u"the run's command was accepted, and no run started"_s;
            return false;
        }
        QElapsedTimer idle;
        const bool ended = m_host.runEventsUntil(
            [&] {
                // A burst whose job never came (dropped behind a failure) goes once the run has ended.
                if (!burstSent && (isBurstMoment(run) || m_host.isIdle())) {
                    burstSent = true;
                    send(run.burstCarrier, burst, &burstListFile, failure);
                }
                trigger.follow();
                if (!m_host.isIdle() || !burstSent) {
                    idle.invalidate();
                    return false;
                }
                if (!idle.isValid())
                    idle.start();
                return idle.elapsed() >= kIdleMs;
            },
            kRunLimitMs);
        m_server.setScenario({});
        for (const QString& path : {listFile, burstListFile}) {
            if (!path.isEmpty())
                QFile::remove(path);
        }
        if (!ended) {
            *failure = u"the run did not end within %1 s"_s.arg(kRunLimitMs / 1000);
            return false;
        }
        if (!failure->isEmpty())
            return false;
        const std::vector<SoakServer::Session> sessions = m_server.sessionsFrom(m_nextSession);
        if (!sessions.empty())
            m_nextSession = sessions.back().number + 1;
        const std::vector<SoakHost::AlertSeen> alerts(m_host.alerts().begin() + qsizetype(alertsBefore),
                                                      m_host.alerts().end());
        const bool counted = m_tally.countRun(run, {main, burst}, sessions, alerts, failure);
        removeDocuments(main);
        removeDocuments(burst);
        return counted;
    }

private:
    QString documentFolder() const { return QDir(m_work).filePath(u"documents"_s); }
    QString pathOf(const Document& document) const { return QDir(documentFolder()).filePath(document.name); }
    QString destinationText() const { return m_server.hostPort() + u"\thttp\tSample\t3\t0\tSimulator"_s; }

    SoakTally::Command makeCommand(const std::vector<Document>& documents, QString* failure)
    {
        SoakTally::Command command;
        command.documents = documents;
        for (const Document& document : documents) {
            const std::optional<quint32> crc =
                writeDocument(pathOf(document), document.size, quint32(m_seed) + quint32(document.number));
            if (!crc)
                *failure = u"cannot write "_s + pathOf(document);
            command.sourceCrc.insert(document.name, crc.value_or(0));
        }
        return command;
    }
    void removeDocuments(const SoakTally::Command& command) const
    {
        for (const Document& document : command.documents)
            QFile::remove(pathOf(document));
    }

    // The window shows (before Print is pressed), or the job is being sent.
    bool isBurstMoment(const Run& run) const
    {
        if (run.burstAtJob < 0)
            return m_host.isWindowShown();
        return m_host.isSending() && m_host.fileBeingSent() == run.documents[size_t(run.burstAtJob)].name;
    }

    QString appletPath() const { return QDir(m_work).filePath(u"Soak.app"_s); }

    // The applet of the runs it carries: a direct print to the simulator. Saved as the option
    // window saves one; it is in place once its launcher file is.
    bool saveApplet(QString* error)
    {
        AppletScriptSettings settings;
        settings.destinationText = destinationText();
        settings.applicationPath = toClassicPath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        settings.direct = true;
        settings.passPrintOrderDlg = true;
        AppPreference::sharedInstance().makeDroplet(appletPath(), appletScript(settings, true));
        const QString launcher = QDir(m_work).filePath(u"Soak.desktop"_s);
        if (m_host.runEventsUntil([&] { return QFile::exists(launcher); }, kAppletSavedMs))
            return true;
        *error = u"the applet was not saved: "_s + appletPath();
        return false;
    }

    bool send(Carrier carrier, SoakTally::Command& command, QString* listFile, QString* failure)
    {
        QStringList paths;
        for (const Document& document : command.documents)
            paths << pathOf(document);
        if (carrier == Carrier::Applet) {
            command.accepted = m_host.runApplet(appletPath(), paths, failure);
            return command.accepted;
        }
        if (carrier == Carrier::HandOver) {
            command.accepted =
                m_host.handOver(QStringLiteral(FERN_SOAK_HANDOVER), destinationText(), paths, listFile, failure);
            return command.accepted;
        }
        Platform::PlistArray list;
        for (const QString& path : paths)
            list.emplace_back(path);
        Platform::PlistDict arguments{{SK::kFilePathList, list}, {SK::kToPrinter, destinationText()}};
        if (carrier == Carrier::DropFilesDirect) {
            arguments.insert(SK::kIsPrintWithoutDlg, true);
            arguments.insert(SK::kIsPassPrintOrderDlg, true);
        } else {
            arguments.insert(SK::kIsSameSettingForNext, true);
        }
        const std::optional<Platform::ScriptCommand::Verdict> verdict = m_host.dropFiles(arguments, failure);
        if (!verdict) {
            *failure = u"\"drop files\" got no answer: "_s + *failure;
            return false;
        }
        command.accepted = verdict->isAccepted();
        command.answer = verdict->message;
        return true;
    }

    QString m_work;
    std::uint64_t m_seed;
    SoakServer m_server;
    SoakHost m_host;
    SoakTally m_tally;
    int m_nextSession = 1;
};

void describeRun(const Run& run, std::uint64_t seed)
{
    QStringList documents;
    for (const Document& document : run.documents)
        documents << u"%1 (%2 bytes)"_s.arg(document.name).arg(document.size);
    QStringList burst;
    for (const Document& document : run.burst)
        burst << document.name;
    std::fprintf(stderr, "soak: run %d of seed %llu: %s; %s; fault %s / %s from job %d; burst %s (%s, at job %d)\n",
                 run.number, static_cast<unsigned long long>(seed), SoakPlan::carrierName(run.carrier),
                 qPrintable(documents.join(u", "_s)), SoakPlan::stepName(run.fault.step), run.fault.name,
                 run.fault.fromJob + 1, burst.isEmpty() ? "none" : qPrintable(burst.join(u", "_s)),
                 SoakPlan::carrierName(run.burstCarrier), run.burstAtJob + 1);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchArguments arguments(argc, argv, "[JOBS] [SEED]", 2);
    const int jobs = int(arguments.number(1, 200, 1, 100'000));
    const std::uint64_t seed = arguments.number(2, std::random_device()(), 0, std::numeric_limits<quint64>::max());
    std::printf("soak: %d jobs, seed %llu\n", jobs, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    // A private home for this process and the launcher's, before anything reads a setting.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString logPath = home.filePath(u"soak.log"_s);
    qputenv(Platform::Log::kLogFileVariable, QFile::encodeName(logPath));
    standardMessages() = qInstallMessageHandler(quietMessages);
    QApplication application(argc, argv);
    Platform::installWindows();
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    TaskObject::setStepDelay(kStepDelay);
    setShortLimits();

    Soak soak(home.path(), seed);
    // Ctrl-C or SIGTERM stops the soak where it is; returning from here ends the simulator and
    // removes the documents and the store.
    const Platform::TerminationSignal stopOnSignal([&soak] { soak.host().interrupt(); });
    const auto stopped = [&](int runNumber) {
        std::fprintf(stderr, "soak: interrupted in run %d, seed %llu; nothing measured\n", runNumber,
                     static_cast<unsigned long long>(seed));
        return 130;
    };
    QString failure;
    if (!soak.start(&failure)) {
        if (soak.host().interrupted())
            return stopped(0);
        std::fprintf(stderr, "soak: %s\n", qPrintable(failure));
        return 2;
    }
    soak.host().runEvents(1'000);
    const Resources start = Resources::now();
    std::optional<Resources> baseline;
    const SoakPlan plan(jobs, seed);
    QElapsedTimer timer;
    timer.start();
    for (const Run& run : plan.runs()) {
        if (qEnvironmentVariableIsSet("SOAK_TRACE"))
            describeRun(run, seed);
        if (!soak.run(run, &failure)) {
            if (soak.host().interrupted())
                return stopped(run.number);
            describeRun(run, seed);
            std::fprintf(stderr, "soak: FAILED in run %d, seed %llu: %s\n", run.number,
                         static_cast<unsigned long long>(seed), qPrintable(failure));
            QFile::copy(logPath, u"/tmp/soak-%1.log"_s.arg(seed));
            return 1;
        }
        if (!baseline && soak.tally().jobs() >= kRssBaselineJobs)
            baseline = Resources::now();
    }
    const double minutes = double(timer.elapsed()) / 60'000.0;
    // Worker threads and connections of the last job end shortly after it.
    soak.host().runEventsUntil(
        [&] {
            const Resources now = Resources::now();
            return now.fds <= start.fds && now.threads <= start.threads;
        },
        kSettleMs);
    if (soak.host().interrupted())
        return stopped(plan.runs().back().number);
    const Resources end = Resources::now();
    const SoakTally& tally = soak.tally();
    const qint64 rssStart = baseline ? baseline->peakKiB : start.peakKiB;
    std::printf("| seed | jobs | stored | failed | dropped | refused | lost | duplicated | RSS start | RSS end | "
                "fds start | fds end | threads start | threads end | jobs per minute |\n");
    std::printf("| %llu | %d | %d | %d | %d | %d | %d | %d | %.1f MiB | %.1f MiB | %d | %d | %d | %d | %.0f |\n",
                static_cast<unsigned long long>(seed), tally.jobs(), tally.stored, tally.failed, tally.dropped,
                tally.refused, tally.lost, tally.duplicated, double(rssStart) / 1024, double(end.peakKiB) / 1024,
                start.fds, end.fds, start.threads, end.threads, tally.jobs() / minutes);
    const auto faults = std::count_if(plan.runs().begin(), plan.runs().end(),
                                      [](const Run& run) { return run.fault.step != FaultStep::None; });
    std::printf("faults given %lld; sessions left without an end by a fault before the client held them: %d; "
                "alerts %zu; beeps %d\n",
                static_cast<long long>(faults), tally.unended, soak.host().alerts().size(), soak.host().beeps());
    if (!kChecksPeakMemory)
        std::printf("peak RSS reported, not held to its limit: a sanitizer build\n");
    QStringList broken;
    if (tally.jobs() != jobs)
        broken << u"%1 jobs counted of %2"_s.arg(tally.jobs()).arg(jobs);
    if (end.fds != start.fds)
        broken << u"descriptors %1 at the start, %2 at the end"_s.arg(start.fds).arg(end.fds);
    if (end.threads != start.threads)
        broken << u"threads %1 at the start, %2 at the end"_s.arg(start.threads).arg(end.threads);
    if (kChecksPeakMemory && end.peakKiB > rssStart + kRssGrowthKiB)
        broken << u"peak RSS grew from %1 KiB to %2 KiB"_s.arg(rssStart).arg(end.peakKiB);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "soak: FAILED at the end, seed %llu: %s\n", static_cast<unsigned long long>(seed),
                     qPrintable(broken.join(u"; "_s)));
        return 1;
    }
    return 0;
}
