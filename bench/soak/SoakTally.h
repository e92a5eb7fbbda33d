#pragma once

#include "SoakHost.h"
#include "SoakPlan.h"
#include "SoakServer.h"

#include <QHash>
#include <QString>

#include <vector>

// What the soak counts per job, and the invariants over one run's jobs: every job ends stored
// whole, failed with its alert, dropped behind its run's failure (that alert is its notice) or
// refused with an answer to the sender; none is stored twice or differently from its source; every
// session the server granted ended, but one whose grant the fault kept from the client.
class SoakTally {
public:
    // The documents of one command as the soak sent them, with their sources' checksums.
    struct Command {
        std::vector<Document> documents;
        QHash<QString, quint32> sourceCrc; // by name
        bool accepted = false;
        QString answer; // the application's message to the sender
    };

    // Counts the commands of one run from what the server stored and the alerts that came;
    // false with the first broken invariant, naming the job, in *failure.
    bool countRun(const Run& run, const std::vector<Command>& commands,
                  const std::vector<SoakServer::Session>& sessions, const std::vector<SoakHost::AlertSeen>& alerts,
                  QString* failure);

    int jobs() const { return stored + failed + dropped + refused + lost; }

    int stored = 0;
    int failed = 0;
    int dropped = 0;
    int refused = 0;
    int lost = 0;
    int duplicated = 0;
    int unended = 0; // sessions granted while the fault kept the grant from the client

private:
    enum class Outcome { Stored, Failed, Dropped, Refused, Lost };
    Outcome countJob(const Command& command, const Document& document, bool behindFailure,
                     const std::vector<SoakServer::Session>& sessions, const std::vector<SoakHost::AlertSeen>& alerts,
                     QString* failure);
};
