#include "SoakTally.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isDocumentOf(const SoakTally::Command& command, const QString& name)
{
    return std::any_of(command.documents.begin(), command.documents.end(),
                       [&](const Document& document) { return document.name == name; });
}

// A fault at FQ_ISSTART or FQ_START fails the job before the client holds a session: one the
// server granted all the same cannot be ended by it.
bool keepsTheGrant(FaultStep step)
{
    return step == FaultStep::IsStart || step == FaultStep::Start;
}

} // namespace

bool SoakTally::countRun(const Run& run, const std::vector<Command>& commands,
                         const std::vector<SoakServer::Session>& sessions,
                         const std::vector<SoakHost::AlertSeen>& alerts, QString* failure)
{
    // A failure drops every job queued behind it, a later command's included.
    bool behindFailure = false;
    for (const Command& command : commands) {
        for (const Document& document : command.documents) {
            const Outcome outcome = countJob(command, document, behindFailure, sessions, alerts, failure);
            if (!failure->isEmpty())
                return false;
            behindFailure = behindFailure || outcome == Outcome::Failed;
        }
    }
    for (const SoakServer::Session& session : sessions) {
        const bool known = std::any_of(commands.begin(), commands.end(),
                                       [&](const Command& command) { return isDocumentOf(command, session.jobName); });
        if (!known) {
            *failure = u"session %1 names no job of the run: \"%2\""_s.arg(session.number).arg(session.jobName);
            return false;
        }
        if (session.end.isEmpty() && !keepsTheGrant(run.fault.step)) {
            *failure = u"job %1: session %2 never ended"_s.arg(session.jobName).arg(session.number);
            return false;
        }
        unended += session.end.isEmpty() ? 1 : 0;
    }
    for (const SoakHost::AlertSeen& alert : alerts) {
        const bool known = std::any_of(commands.begin(), commands.end(),
                                       [&](const Command& command) { return isDocumentOf(command, alert.file); });
        if (!known) {
            *failure =
                u"an alert names no job of the run: %1 | %2 (file \"%3\")"_s.arg(alert.title, alert.text, alert.file);
            return false;
        }
    }
    return true;
}

SoakTally::Outcome SoakTally::countJob(const Command& command, const Document& document, bool behindFailure,
                                       const std::vector<SoakServer::Session>& sessions,
                                       const std::vector<SoakHost::AlertSeen>& alerts, QString* failure)
{
    const QString job = u"job "_s + document.name;
    std::vector<SoakServer::Session> ended;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(ended), [&](const SoakServer::Session& session) {
        return session.jobName == document.name && session.end == "FQ_END";
    });
    const auto alertCount = std::count_if(
        alerts.begin(), alerts.end(), [&](const SoakHost::AlertSeen& alert) { return alert.file == document.name; });
    if (ended.size() > 1) {
        ++duplicated;
        *failure = job + u": stored %1 times"_s.arg(ended.size());
        return Outcome::Stored;
    }
    if (!command.accepted || command.answer.contains(document.name)) {
        if (command.answer.isEmpty()) {
            ++lost;
            *failure = job + u": refused without an answer"_s;
            return Outcome::Lost;
        }
        if (!ended.empty()) {
            ++duplicated;
            *failure = job + u": refused, yet stored"_s;
        }
        ++refused;
        return Outcome::Refused;
    }
    if (alertCount > 1) {
        *failure = job + u": %1 alerts"_s.arg(alertCount);
        return Outcome::Failed;
    }
    if (alertCount == 1) {
        ++failed;
        return Outcome::Failed;
    }
    if (ended.size() == 1) {
        const SoakServer::Session& session = ended.front();
        if (session.bytes != document.size || session.crc != command.sourceCrc.value(document.name)) {
            *failure = job + u": stored %1 bytes, CRC-32 %2; the source has %3 bytes, CRC-32 %4"_s.arg(session.bytes)
                                 .arg(session.crc, 8, 16, QChar(u'0'))
                                 .arg(document.size)
                                 .arg(command.sourceCrc.value(document.name), 8, 16, QChar(u'0'));
            return Outcome::Lost;
        }
        ++stored;
        return Outcome::Stored;
    }
    if (behindFailure) {
        ++dropped;
        return Outcome::Dropped;
    }
    ++lost;
    *failure = job + u": neither stored nor told of (no alert, no answer)"_s;
    return Outcome::Lost;
}
