#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

// The seeded workload of the soak: runs of one to three documents, each carried to the printing
// application one way, some with a fault of the print server and some with a burst of documents
// sent while the run is being sent. The same seed gives the same plan.

// How a run's documents reach the application.
enum class Carrier {
    DropFilesDirect, // "drop files" with "isPrintWithoutDlg": no window
    DropFilesWindow, // "drop files" that shows the option window, whose Print the soak presses
    HandOver,        // the launcher's hand-over: a printer-list file and an "open" command
    // A saved applet's runner (direct print), never in a burst: a refused runner waits on its
    // alert.
    Applet,
};

// Where in a job the fault strikes.
enum class FaultStep { None, IsStart, Start, FirstImage, LaterImage, End };

// A switch of the simulator that fails the command of the step.
struct Fault {
    FaultStep step = FaultStep::None;
    int fromJob = 0; // the run's job (from 0) that meets it first; the jobs before it go out whole
    const char* name = "";
    QString key;
    QString value;
};

struct Document {
    QString name; // unique within the soak; the job's name at the server
    qint64 size = 0;
    int number = 0; // from 1, in plan order
};

struct Run {
    int number = 0;
    Carrier carrier = Carrier::DropFilesDirect;
    std::vector<Document> documents;
    Fault fault;
    // Sent while the run is under way: as "drop files" (refused then) or as a hand-over (opened,
    // and taken in a run of its own), once the run's job burstAtJob (from 0) is being sent, or
    // with -1 while the option window shows.
    std::vector<Document> burst;
    Carrier burstCarrier = Carrier::DropFilesDirect;
    int burstAtJob = 0;
};

class SoakPlan {
public:
    // Runs until `jobs` documents are planned, bursts included.
    SoakPlan(int jobs, std::uint64_t seed);
    const std::vector<Run>& runs() const { return m_runs; }

    static const char* carrierName(Carrier carrier);
    static const char* stepName(FaultStep step);
    // The simulator's command that a step's fault applies to.
    static QString stepCommand(FaultStep step);

private:
    std::vector<Document> documents(int count, int& planned);
    qint64 documentSize();
    Fault fault();

    std::mt19937_64 m_random;
    std::vector<Run> m_runs;
};
