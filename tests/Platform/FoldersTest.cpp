/*
 * Checks where Folders puts the libraries and the private temporary folder, and which file modes
 * it makes or accepts. Environment variables steer these choices, so the tests set them with
 * ScopedEnv objects that live as long as the calls they are for. The process's umask is changed in
 * two tests and put back by hand, with no assertion in between that could leave the test early.
 */
#include "Platform/Folders.h"

#include "Platform/Log.h"

#include "LogCapture.h"
#include "PrintTo.h"
#include "ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Uses lstat, so a symbolic link is reported as itself and not as its target. A failed call gives
// 0, which matches no mode expected here.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

TEST(FoldersTest, LibrariesAndTheirOverrides)
{
    {
        // An inner block, so these two are gone before the overriding pair below is made.
        ScopedEnv user("FERNHARBOUR_USER_LIBRARY", QString());
        ScopedEnv local("FERNHARBOUR_LOCAL_LIBRARY", QString());
        EXPECT_EQ(Platform::Folders::userLibrary(),
                  QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/FernHarbour/Library"_s);
        EXPECT_EQ(Platform::Folders::localLibrary(), u"/usr/local/share/FernHarbour/Library"_s);
    }
    ScopedEnv user("FERNHARBOUR_USER_LIBRARY", u"/x/u/Library"_s);
    // The trailing slash is dropped from the result, so callers can append "/name" to either
    // library.
    ScopedEnv local("FERNHARBOUR_LOCAL_LIBRARY", u"/x/l/Library/"_s);
    EXPECT_EQ(Platform::Folders::userLibrary(), u"/x/u/Library"_s);
    EXPECT_EQ(Platform::Folders::localLibrary(), u"/x/l/Library"_s);
}

class PrivateTemporaryFolderTest : public ::testing::Test {
protected:
    QString runtime() const { return m_dir.filePath(u"run"_s); }
    QString tmp() const { return m_dir.filePath(u"tmp"_s); }
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(runtime()));
        ASSERT_TRUE(QDir().mkpath(tmp()));
    }
    QTemporaryDir m_dir;
};

TEST_F(PrivateTemporaryFolderTest, CreatedPrivateInTheRuntimeFolderElseInTmp)
{
    // With no mask in force, mode 0700 has to come from the call itself; a usual mask could hide a
    // folder made too open.
    const mode_t previous = ::umask(0);
    {
        ScopedEnv run("XDG_RUNTIME_DIR", runtime());
        const auto folder = Platform::Folders::privateTemporaryFolder();
        EXPECT_EQ(folder, std::optional<QString>(runtime() + u"/fernharbour"_s));
        // The mask strips the file type and keeps the permission and special bits.
        EXPECT_EQ(modeOf(runtime() + u"/fernharbour"_s) & 07777, 0700u);
        EXPECT_EQ(Platform::Folders::privateTemporaryFolder(), folder) << "an existing private folder is reused";
    }
    {
        ScopedEnv run("XDG_RUNTIME_DIR", QString());
        ScopedEnv temp("TMPDIR", tmp());
        // The name carries the user's number here because a temporary folder is commonly shared
        // between users, unlike a runtime folder.
        const QString expected = tmp() + u"/fernharbour-"_s + QString::number(::getuid());
        EXPECT_EQ(Platform::Folders::privateTemporaryFolder(), std::optional<QString>(expected));
        EXPECT_EQ(modeOf(expected) & 07777, 0700u);
    }
    ::umask(previous);
}

// An unsuitable entry at the expected path has to give no folder at all: it is not repaired, and
// the temporary folder is not tried instead.
TEST_F(PrivateTemporaryFolderTest, RefusesFoldersOthersCouldReachOrSwap)
{
    ScopedEnv run("XDG_RUNTIME_DIR", runtime());
    const QString folder = runtime() + u"/fernharbour"_s;
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"symlink to a private folder",
         [&] {
             // The target is private and would pass on its own, so being a link is the sole reason
             // left to refuse it.
             QDir().mkpath(tmp() + u"/elsewhere"_s);
             ::chmod(QFile::encodeName(tmp() + u"/elsewhere"_s).constData(), 0700);
             QFile::link(tmp() + u"/elsewhere"_s, folder);
         }},
        {"group-readable folder",
         [&] {
             // The mode is set in a second step because the one mkdir gives depends on the umask.
             QDir().mkdir(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0750);
         }},
        {"a plain file",
         [&] {
             QFile f(folder);
             f.open(QIODevice::WriteOnly);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left. The link has to go first: removing recursively through
        // it would empty the folder it points to. On a real folder this first call fails and the
        // next one does the work.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        c.prepare();
        EXPECT_FALSE(Platform::Folders::privateTemporaryFolder().has_value());
    }
}

// A level that cannot be made is logged with the reason the system gave for that level.
TEST(FoldersTest, CreateFoldersLogsTheRealReasonAndMakesTheModeAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(u"plain"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* what;
        QString path;
        int error;
    };
    // The same plain file fails in two ways: as the folder itself it already exists, and as a
    // parent it is not a directory.
    const Case cases[] = {
        {"a file where a folder should be", dir.filePath(u"plain"_s), EEXIST},
        {"below a file", dir.filePath(u"plain/sub"_s), ENOTDIR},
    };
    for (const Case& c : cases) {
        const Platform::LogCapture log;
        EXPECT_FALSE(Platform::Folders::createPrivateFolders(c.path)) << c.what;
        // Compared with the system's own text, so the check holds in whatever language that text
        // is.
        EXPECT_TRUE(log.contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << c.what << ": " << log.lines().join(u'\n').toStdString();
    }
    const QString made = dir.filePath(u"a/b"_s);
    // This mask would cut 0775 down to 0700, so the mode has to be set regardless of it.
    const mode_t previousMask = ::umask(077);
    EXPECT_TRUE(Platform::Folders::createFolders(made, [](const QString&) { return mode_t(0775); }));
    ::umask(previousMask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u) << "exactly the mode asked, whatever the mask";
}

} // namespace
