// Every test process runs with a private HOME, XDG folders and TMPDIR, so that no test reads or
// writes the user's real settings, and with an offscreen QApplication. After each test the
// isolation listener puts the process back as it was.
#include "TestIsolationListener.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void usePrivateFolders(const QString& root)
{
    const auto set = [&](const char* name, const QString& sub) {
        const QString path = root + u'/' + sub;
        QDir().mkpath(path);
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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    usePrivateFolders(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolationListener(root.path()));
    return RUN_ALL_TESTS();
}
