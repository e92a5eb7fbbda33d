/*
 * Records the environment and the main bundle path when constructed, and brings the process back
 * to them after each test. The shared instances go first, then the environment, waiting work,
 * platform seams and bundle path are dealt with, and the files come last. The folders to empty are
 * therefore asked for only once the environment is back. Each of them must prove to lie below the
 * private root before anything in it is removed.
 */
#include "TestIsolationListener.h"
#include "LogCapture.h"

#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/CredentialStore.h"
#include "Platform/Folders.h"
#include "Platform/HttpStream.h"
#include "Platform/KeychainCredentialStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Panels.h"
#include "Platform/RunLoop.h"
#include "Platform/SharedInstance.h"
#include "Platform/SystemInfo.h"
#include "Platform/SystemProxySettings.h"
#include "Platform/Ui.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

QHash<QByteArray, QByteArray> currentEnvironment()
{
    QHash<QByteArray, QByteArray> variables;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        const qsizetype equals = text.indexOf('=');
        // Splits at the first equals sign, so A=b=c gives A the value b=c; an entry without a name
        // is left out.
        if (equals > 0)
            variables.insert(text.left(equals), text.mid(equals + 1));
    }
    return variables;
}

void resetPlatform()
{
    Platform::Alert::clearResponder();
    Platform::Alert::resetEnded();
    Platform::Panels::clearResponders();
    Platform::Ui::clearHandlers();
    Platform::Clock::setShared(nullptr);
    Platform::SystemInfo::shared().reset();
    Platform::SystemProxySettings::setFake(std::nullopt);
    Platform::HttpStream::setDefaultLimits({});
    Platform::KeychainCredentialStore::s_jobTimeoutMs = Platform::KeychainCredentialStore::kDefaultJobTimeoutMs;
    Platform::CredentialStore::setShared(nullptr);
    Platform::LogCapture::endAllCaptures();
    Platform::UserDefaults::resetStandardUserDefaults();
}

// Nothing the test scheduled runs in a later test; what was already posted finds nothing left
// to do, and deferred deletions happen now.
void dropWaitingWork()
{
    Platform::RunLoop::cancelAllPerforms();
    Platform::NotificationQueue::defaultQueue().discardPending();
    Platform::NotificationCenter::defaultCenter().removeAllObservers();
    QCoreApplication::sendPostedEvents();
    // Deferred deletions wait for an event loop, and none runs between tests, so the general call
    // above leaves them and they must be asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The environment is copied as it stands now, so the private folders must already be set, or each
// test's end would put the user's own back. The root is made canonical because
// removeContentsBelowRoot() compares it with canonical paths.
TestIsolationListener::TestIsolationListener(const QString& privateRoot)
    : m_privateRoot(QDir(privateRoot).canonicalPath()), m_mainBundlePath(Platform::Bundle::mainBundle().bundlePath()),
      m_environment(currentEnvironment())
{
}

void TestIsolationListener::OnTestEnd(const ::testing::TestInfo&)
{
    // First, while the test's seams still answer: a drop may end a worker the test left running,
    // and what that worker posted then finds a fresh instance, which ignores it.
    Platform::SharedInstances::dropAll();
    restoreEnvironment();
    // Comes before resetPlatform(), so events delivered here still meet the seams the test
    // installed.
    dropWaitingWork();
    resetPlatform();
    Platform::Bundle::setMainBundlePath(m_mainBundlePath);
    removeContentsBelowRoot(Platform::UserDefaults::defaultsDirectory());
    removeContentsBelowRoot(Platform::Folders::userLibrary());
    if (const auto folder = Platform::Folders::privateTemporaryFolder())
        removeContentsBelowRoot(*folder);
}

void TestIsolationListener::restoreEnvironment() const
{
    // A copy is walked, because unsetting a variable changes the live table.
    const QHash<QByteArray, QByteArray> now = currentEnvironment();
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        if (!m_environment.contains(it.key()))
            qunsetenv(it.key().constData());
    }
    for (auto it = m_environment.constBegin(); it != m_environment.constEnd(); ++it) {
        const auto found = now.constFind(it.key());
        // Writes only what the test changed or removed.
        if (found == now.constEnd() || *found != it.value())
            qputenv(it.key().constData(), it.value());
    }
}

void TestIsolationListener::removeContentsBelowRoot(const QString& folder) const
{
    const QString path = QDir(folder).canonicalPath();
    // Canonical paths have their links resolved, so a link leading out of the root does not pass;
    // a missing folder gives an empty path. The slash matters: with the root /tmp/a, /tmp/a/home
    // passes, but /tmp/ab and the root itself do not.
    if (path.isEmpty() || m_privateRoot.isEmpty() || !path.startsWith(m_privateRoot + u'/'))
        return;
    const QDir dir(path);
    // Hidden and system entries are included, so that dot files, FIFOs and broken links go too.
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a link, leaving its target's contents alone.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}
