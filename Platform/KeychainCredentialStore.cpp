/*
 * Keeps passwords in the system's credential store through QtKeychain, whose asynchronous jobs are
 * turned into blocking calls by a local event loop. Each operation uses the in-memory store if one
 * is set and otherwise runs one job. When the system store cannot be reached, the instance
 * switches to memory and stays there, so later calls start no more jobs.
 */
#include "Platform/KeychainCredentialStore.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

struct JobResult {
    // False after a timeout. error then still reads NoError, so finished has to be checked first.
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString secret; // of a read job
};

// Runs the job and waits for it in a local loop that takes no user input; the wait is a modal
// session so that delayed performs and idle posts hold still meanwhile. A job that outlives the
// time limit is left to delete itself when the store finally answers.
JobResult runJob(std::unique_ptr<QKeychain::Job> job)
{
    JobResult result;
    // The unique_ptr owns the job; if the job also deleted itself, it would be freed twice.
    job->setAutoDelete(false);
    // Without a secure backend the job fails instead of storing the password in plain text.
    job->setInsecureFallback(false);
    Modal::Session session;
    QEventLoop loop;
    // The lambda refers to locals of this function. With loop as the context object the connection
    // ends when loop is destroyed, so a late answer cannot write to them.
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        result.finished = true;
        result.error = done->error();
        result.errorText = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            result.secret = read->textData();
        loop.quit();
    });
    QTimer::singleShot(KeychainCredentialStore::s_jobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start. Its quit would then come before exec and have no effect, and
    // the loop would run on until the timer.
    if (!result.finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!result.finished) {
        job->setAutoDelete(true);
        (void)job.release();
    }
    return result;
}

template <typename JobType> std::unique_ptr<QKeychain::Job> makeJob(const QString& service, const QString& account)
{
    auto job = std::make_unique<JobType>(service);
    job->setKey(account);
    return job;
}

bool isUnreachable(const JobResult& result)
{
    if (!result.finished)
        return true;
    // EntryNotFound falls to the default: a password that was never saved is an ordinary answer
    // and must not cause the switch to memory.
    switch (result.error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::OtherError:
        return true;
    default:
        return false;
    }
}

QString reasonOf(const JobResult& result)
{
    return result.finished ? result.errorText : u"no answer in time"_s;
}

} // namespace

void KeychainCredentialStore::_fallBackToMemory(const QString& reason)
{
    Log::line(u"##### credential store unavailable (%1); passwords are kept in memory for this run"_s.arg(reason));
    m_fallback = std::make_unique<MemoryCredentialStore>();
}

std::optional<QString> KeychainCredentialStore::password(const QString& service, const QString& account)
{
    if (m_fallback)
        return m_fallback->password(service, account);
    const JobResult result = runJob(makeJob<QKeychain::ReadPasswordJob>(service, account));
    if (result.finished && result.error == QKeychain::NoError)
        return result.secret;
    if (isUnreachable(result))
        _fallBackToMemory(reasonOf(result));
    // After a switch the new memory store is still empty, so there is nothing to look up in it.
    return std::nullopt;
}

bool KeychainCredentialStore::setPassword(const QString& service, const QString& account, const QString& password)
{
    if (!m_fallback) {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
        job->setKey(account);
        job->setTextData(password);
        const JobResult result = runJob(std::move(job));
        if (result.finished && result.error == QKeychain::NoError)
            return true;
        // Any failed write switches to memory, not just an unreachable store, so that the password
        // is at least kept for this run.
        _fallBackToMemory(reasonOf(result));
    }
    return m_fallback->setPassword(service, account, password);
}

bool KeychainCredentialStore::removePassword(const QString& service, const QString& account)
{
    if (m_fallback)
        return m_fallback->removePassword(service, account);
    const JobResult result = runJob(makeJob<QKeychain::DeletePasswordJob>(service, account));
    // A missing entry counts as removed, since the wanted state is reached.
    if (result.finished && (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound))
        return true;
    if (isUnreachable(result))
        _fallBackToMemory(reasonOf(result));
    return false;
}

void KeychainCredentialStore::installAsShared()
{
    CredentialStore::setShared(std::make_unique<KeychainCredentialStore>());
}

} // namespace Platform
