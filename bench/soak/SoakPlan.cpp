/*
 * Draws up a whole soak in advance: a list of runs, each with its documents, the way they reach
 * the application, and possibly a fault and a second batch of documents. The constructor does the
 * planning and takes its random choices from the one seeded generator in a fixed order, so the
 * same job count and seed repeat the plan with the same standard library. Adding, removing or
 * moving a draw changes what follows it for a given seed. The static functions turn carriers and
 * steps into report names and server commands.
 */
#include "SoakPlan.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
// With pieces of 20 MiB, the largest document takes three: 20, 20 and 5 MiB.
constexpr qint64 kLargestDocument = 45 * kMiB;
// A run is faulted two times in three; with about 2.6 documents a run (bursts included), about
// one job in four meets a fault.
constexpr double kFaultedRun = 0.65;
// Chance of a second batch in a run, drawn only while documents are left to plan.
constexpr double kBurstRun = 0.3;
// "HTTP/1.0 200 OK", "Content-Type", a two-digit "Content-Length" and "Connection: close".
constexpr int kReplyHeadBytes = 84;

// The name tells apart kinds that share a key. "cut head" and "cut body" both set
// drop-after-reply-bytes, to 10 and to 84 + 5 = 89, so one falls inside the 84-byte head and the
// other five bytes into the body.
struct FaultKind {
    const char* name;
    QString key;
    QString value;
};

// The ways the server fails a command, as the job fault matrix crosses them with the steps. The
// timing faults outlast the soak's reply limits (SoakHost).
const std::array<FaultKind, 12> kFaultKinds{{
    {"Y_RESULT 1", u"result"_s, u"1"_s},
    {"status 500", u"status"_s, u"500"_s},
    {"garbage", u"garbage"_s, u"1"_s},
    {"bad-head 1", u"bad-head"_s, u"1"_s},
    {"bad-head 2", u"bad-head"_s, u"2"_s},
    {"bad-head 3", u"bad-head"_s, u"3"_s},
    {"close-on-accept", u"close-on-accept"_s, u"1"_s},
    {"reset", u"reset"_s, u"1"_s},
    {"cut head", u"drop-after-reply-bytes"_s, u"10"_s},
    {"cut body", u"drop-after-reply-bytes"_s, QString::number(kReplyHeadBytes + 5)},
    {"trickle", u"trickle-ms"_s, u"600"_s},
    {"late", u"delay-ms"_s, u"8000"_s},
}};

// FaultStep::None is left out, so a drawn fault always has a step.
constexpr std::array<FaultStep, 5> kSteps{FaultStep::IsStart, FaultStep::Start, FaultStep::FirstImage,
                                          FaultStep::LaterImage, FaultStep::End};

} // namespace

// Plans exactly the given number of documents, numbered from 1 across runs and bursts; zero or
// fewer jobs give an empty plan.
SoakPlan::SoakPlan(int jobs, std::uint64_t seed) : m_random(seed)
{
    std::uniform_int_distribution<int> count(1, 3);
    std::uniform_int_distribution<int> carrier(0, 99);
    std::bernoulli_distribution faulted(kFaultedRun);
    std::bernoulli_distribution burst(kBurstRun);
    int planned = 0;
    // Each batch is capped at what is left. With 5 jobs, a batch of 3 leaves 2, so a burst that
    // draws 3 gets 2 and the loop ends.
    while (planned < jobs) {
        Run run;
        run.number = int(m_runs.size()) + 1;
        // One roll of 0 to 99 splits 45, 20, 20 and 15 percent in the order of the branches.
        const int roll = carrier(m_random);
        run.carrier = roll < 45   ? Carrier::DropFilesDirect
                      : roll < 65 ? Carrier::DropFilesWindow
                      : roll < 85 ? Carrier::HandOver
                                  : Carrier::Applet;
        // The count is worked out before the call, which then advances planned through its
        // reference.
        run.documents = documents(std::min(count(m_random), jobs - planned), planned);
        if (faulted(m_random)) {
            run.fault = fault();
            // A zero-based index into this run's own documents, burst excluded: three documents
            // give 0 to 2. The loop condition guarantees at least one, so the range is valid.
            run.fault.fromJob = std::uniform_int_distribution<int>(0, int(run.documents.size()) - 1)(m_random);
        }
        // planned is tested first, so a full plan neither draws for a burst nor asks for an empty
        // one.
        if (planned < jobs && burst(m_random)) {
            run.burst = documents(std::min(count(m_random), jobs - planned), planned);
            run.burstCarrier =
                std::bernoulli_distribution(0.5)(m_random) ? Carrier::HandOver : Carrier::DropFilesDirect;
        }
        m_runs.push_back(std::move(run));
    }
}

std::vector<Document> SoakPlan::documents(int count, int& planned)
{
    std::vector<Document> result;
    for (int i = 0; i < count; ++i) {
        // Incremented before use, so the first document is number 1, named j0001.bin. Four digits
        // are a minimum width: 10000 gives j10000.bin.
        ++planned;
        result.push_back({u"j%1.bin"_s.arg(planned, 4, 10, QChar(u'0')), documentSize(), planned});
    }
    return result;
}

// Empty, small, up to a few MiB, up to one piece, and above one piece (the sender's 20 MiB).
qint64 SoakPlan::documentSize()
{
    // The limits are cumulative: 5 percent empty, then 35, 30, 15 and 15 percent for the rising
    // size ranges.
    const int roll = std::uniform_int_distribution<int>(0, 99)(m_random);
    const auto between = [this](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(m_random);
    };
    if (roll < 5)
        return 0;
    if (roll < 40)
        return between(1, 64 * kKiB);
    if (roll < 70)
        return between(64 * kKiB, 4 * kMiB);
    if (roll < 85)
        return between(4 * kMiB, 20 * kMiB);
    // Both bounds are inclusive; one byte over 20 MiB is the smallest size that does not fit in
    // one piece.
    return between(20 * kMiB + 1, kLargestDocument);
}

Fault SoakPlan::fault()
{
    // Step and kind are drawn independently, giving 5 x 12 = 60 equally likely pairs. The
    // documents' sizes play no part in the choice.
    const FaultStep step = kSteps[std::uniform_int_distribution<size_t>(0, kSteps.size() - 1)(m_random)];
    const FaultKind& kind = kFaultKinds[std::uniform_int_distribution<size_t>(0, kFaultKinds.size() - 1)(m_random)];
    // The 0 is fromJob, which the constructor replaces once it knows how many documents the run
    // has.
    return {step, 0, kind.name, kind.key, kind.value};
}

const char* SoakPlan::carrierName(Carrier carrier)
{
    switch (carrier) {
    case Carrier::DropFilesDirect:
        return "drop files";
    case Carrier::DropFilesWindow:
        return "drop files, option window";
    case Carrier::HandOver:
        return "hand-over";
    case Carrier::Applet:
        return "applet";
    }
    // Reached only by a value outside the enumerators; a new carrier needs its own case above, or
    // its name is empty.
    return "";
}

const char* SoakPlan::stepName(FaultStep step)
{
    switch (step) {
    case FaultStep::None:
        return "none";
    case FaultStep::IsStart:
        return "FQ_ISSTART";
    case FaultStep::Start:
        return "FQ_START";
    case FaultStep::FirstImage:
        return "first FQ_IMAGE";
    case FaultStep::LaterImage:
        return "later FQ_IMAGE";
    case FaultStep::End:
        return "FQ_END";
    }
    return "";
}

// Both image steps map to the same command, so the command alone does not tell the first piece
// from a later one; stepName() keeps them apart. None gives a null string.
QString SoakPlan::stepCommand(FaultStep step)
{
    switch (step) {
    case FaultStep::IsStart:
        return u"FQ_ISSTART"_s;
    case FaultStep::Start:
        return u"FQ_START"_s;
    case FaultStep::FirstImage:
    case FaultStep::LaterImage:
        return u"FQ_IMAGE"_s;
    case FaultStep::End:
        return u"FQ_END"_s;
    case FaultStep::None:
        break;
    }
    return {};
}
