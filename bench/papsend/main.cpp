// Sends one document of random bytes to the AppleTalk helper tool's stand-in through the AppleTalk
// job sender (worker thread, step machine, one segment of 4096 bytes and its answer a step) and
// prints the throughput of the data phase: from the length tag's acceptance to the last segment's
// answer, as the job's captions report them. A step that waits per segment shows at once, since a
// document of 64 MiB takes about 16,000 round trips.
//
//   papsend [MiB] [runs]    (default 64 and 5)
#include "BenchArguments.h"
#include "Common/AppUtil.h"
#include "FernQuill/Jobs/JobKeys.h"
#include "FernQuill/Jobs/SendFileTask.h"
#include "FernQuill/Jobs/TaskWorkThread.h"
#include "FernQuill/Jobs/taskInfo.h"
#include "Platform/Bundle.h"
#include "RandomFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Ends the event loop when the job has ended and times its data phase.
class BenchController : public TaskController {
public:
    explicit BenchController(const taskInfo* job) : m_job(job) {}
    void setServer(Platform::TaskChannel<TaskMethods> task, int) override
    {
        m_task = task;
        m_clock.start();
        m_task.send(&TaskMethods::setJob, m_job);
        m_task.send(&TaskMethods::start);
    }
    void notifyJobState(int state) override
    {
        if (state == kJobFailed)
            failed = true;
        if (state == kJobEnded) {
            jobMs = double(m_clock.nsecsElapsed()) / 1e6;
            m_task.send(&TaskMethods::exitThread);
            QCoreApplication::quit();
        }
    }
    void setCaption(QString text, int field) override
    {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        if (field == kCaptionStatus && text == BSLocalizedString(JobKeys::kStrSendRawData))
            m_dataStartMs = now;
        // The size caption after the last segment is the last one.
        if (field == kCaptionSize && !text.isEmpty())
            dataMs = now - m_dataStartMs;
    }
    void setProgress(double) override {}
    void setProgressMax(double) override {}
    void setProgressIndeterminate(bool) override {}
    void setProgressAnimation(bool) override {}

    bool failed = false;
    double dataMs = -1;
    double jobMs = -1;

private:
    const taskInfo* m_job;
    Platform::TaskChannel<TaskMethods> m_task;
    QElapsedTimer m_clock;
    double m_dataStartMs = 0;
};

struct Run {
    double dataMs = -1;
    double jobMs = -1;
};

Run sendOnce(QCoreApplication& app, const QString& document)
{
    DestinationInfo destination;
    destination.setNbpObject(u"Bench"_s);
    destination.setNbpType(u"LaserWriter"_s);
    destination.setNbpZone(u"Zone A"_s);
    taskInfo job;
    job.copyFromParam(&document, &destination, nullptr, false, false);
    BenchController controller(&job);
    QObject receiver;
    auto thread = TaskObject::startWorkThreadWithTag<SendFileTask>(0, &controller, &receiver);
    app.exec();
    thread.reset();
    if (controller.failed)
        return {};
    return {controller.dataMs, controller.jobMs};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchArguments arguments(argc, argv, "[MIB] [RUNS]", 2);
    const qint64 mib = qint64(arguments.number(1, 64, 1, 64 * 1024));
    const int runs = int(arguments.number(2, 5, 1, 1000));
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    QTemporaryDir work;
    const QString document = QDir(work.path()).filePath(u"document.bin"_s);
    const QString data = QDir(work.path()).filePath(u"wexcombe.txt"_s);
    QFile dataFile(data);
    if (!work.isValid() || mib <= 0 || runs <= 0 ||
        !writeRandomFile(document, mib * kMiB, *QRandomGenerator::global()) || !dataFile.open(QIODevice::WriteOnly) ||
        dataFile.write("printer Zone A\tLaserWriter\tBench\t1\t0\n") < 0)
        return 2;
    dataFile.close();
    qputenv("WEXCOMBE_DATA", QFile::encodeName(data));

    std::vector<double> dataMs, jobMs;
    for (int i = 0; i < runs; ++i) {
        const Run run = sendOnce(app, document);
        if (run.dataMs <= 0)
            return 1;
        dataMs.push_back(run.dataMs);
        jobMs.push_back(run.jobMs);
        std::printf("run %d: data %.0f ms (%.1f MiB/s), job %.0f ms\n", i + 1, run.dataMs,
                    double(mib) / (run.dataMs / 1000), run.jobMs);
    }
    const double ms = median(dataMs);
    std::printf("document %lld MiB, %lld round trips\nmedian data phase %.0f ms: %.1f MiB/s (goal 20)\n"
                "median job %.0f ms\n",
                mib, mib * kMiB / SendFileTask::kSegmentBytes + 1, ms, double(mib) / (ms / 1000), median(jobMs));
    return double(mib) / (ms / 1000) >= 20 ? 0 : 1;
}
