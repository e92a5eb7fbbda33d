/*
 * Moves the process into a temporary root and runs the tests there under the isolation listener.
 * The constructor must run before the application object is made, because Qt reads QT_QPA_PLATFORM
 * then, and runAllTests() after it.
 */
#include "TestProcess.h"

#include "TestIsolationListener.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

void usePrivateFolders(const QString& root)
{
    const auto set = [&](const char* name, const QString& sub) {
        const QString path = root + u'/' + sub;
        QDir().mkpath(path);
        // Owner-only access is what the XDG rules demand of the runtime folder.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", QStringLiteral("home"));
    set("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    set("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    set("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    set("TMPDIR", QStringLiteral("tmp"));
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"})
        qunsetenv(name);
}

} // namespace

TestProcess::TestProcess(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Without a root the environment stays untouched, and the mains return 2.
    if (!isReady())
        return;
    usePrivateFolders(m_root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// GoogleTest owns the appended listener and deletes it.
int TestProcess::runAllTests()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolationListener(m_root.path()));
    return RUN_ALL_TESTS();
}
