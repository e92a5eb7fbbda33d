/*
 * Checks how SafeFile writes files inside a temporary folder: replaceContents may overwrite a
 * regular file of the current user, while createContents succeeds only where the name is free. The
 * fixture plants links, FIFOs and folders at the target paths, tries a write on each and compares
 * the folder's listing before and after, so a leftover sibling or a vanished planting shows up.
 * Listings carry names only, so tests that plant links also read the victim's bytes and look for
 * the dangling link's target.
 */
#include "Platform/SafeFile.h"

#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Platform::SafeFile;

namespace {

// Something an attacker may leave at a path in a shared folder.
struct Planting {
    const char* what;
    // Returns whether the planting succeeded; a false stops the run before the write is tried.
    std::function<bool(const QString&)> plant;
};

class SafeFileTest : public ::testing::Test {
protected:
    // The dangling-link case captures the fixture, so the result must not outlive it. Its target
    // is never created, which means that a write following the link would make "nowhere" appear.
    std::vector<Planting> plantings(const QString& victim) const
    {
        return {
            {"a link to a file", [victim](const QString& path) { return QFile::link(victim, path); }},
            {"a dangling link", [this](const QString& path) { return QFile::link(pathOf(u"nowhere"_s), path); }},
            {"a FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
            {"a folder", [](const QString& path) { return QDir().mkdir(path); }},
        };
    }

    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    // A file that can't be opened reads the same as an empty one, so compare the result with
    // non-empty text.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static mode_t modeOf(const QString& path)
    {
        struct stat st {};
        // lstat reports on a link itself rather than its target. The mask drops the file type and
        // keeps the permission and special bits; 0 also stands for a failed call.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QStringList entries() const
    {
        // System is what makes FIFOs and dangling links show up, and Hidden does so for dot files,
        // so a temporary sibling can't go unnoticed.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }

    // Plants each at a path of its own ("planted1", ...) and lets the write try that path, which
    // must leave the folder as it was.
    void writeAtEachPlanting(const std::vector<Planting>& cases, const std::function<void(const QString&)>& write)
    {
        int n = 0;
        for (const Planting& c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = pathOf(u"planted%1"_s.arg(++n));
            ASSERT_TRUE(c.plant(path));
            // Taken after planting, so the planted thing itself must still be listed after the
            // write.
            const QStringList before = entries();
            write(path);
            EXPECT_EQ(entries(), before);
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(SafeFileTest, CreatesAndReplacesRegularFilesOfThisUser)
{
    const QString path = pathOf(u"f.txt"_s);
    QString reason;
    // The mask belongs to the whole process, so it is fixed just for this call and then restored.
    // With 022, a requested 0666 becomes 0644 whatever the environment had set.
    const mode_t previousMask = ::umask(022);
    EXPECT_TRUE(SafeFile::replaceContents(path, "first", 0666, &reason)) << reason.toStdString();
    ::umask(previousMask);
    EXPECT_EQ(bytesOf(path), "first");
    EXPECT_EQ(modeOf(path), 0644u) << "the mode less the file-creation mask";

    // An ordinary user can't open a file of mode 0400 for writing, so success here can't come from
    // writing it in place. The 0600 seen afterwards is the requested mode, not the old one.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    EXPECT_TRUE(SafeFile::replaceContents(path, "second", 0600, &reason)) << "a read-only file of ours is replaced";
    EXPECT_EQ(bytesOf(path), "second");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(entries(), QStringList{u"f.txt"_s}) << "no sibling is left behind";
}

// Whatever is planted at the path is refused and left as it was, and so is what it points to.
TEST_F(SafeFileTest, RefusesLinksAndWhatIsNotARegularFileOfThisUser)
{
    const QString victim = pathOf(u"victim"_s);
    writeBytes(victim, "precious");
    writeAtEachPlanting(plantings(victim), [](const QString& path) {
        QString reason;
        EXPECT_FALSE(SafeFile::replaceContents(path, "evil", 0600, &reason));
        EXPECT_EQ(reason, u"not a regular file of this user"_s);
    });
    // The listing would not reveal a write through the link, hence the look at the contents.
    EXPECT_EQ(bytesOf(victim), "precious");
    EXPECT_FALSE(QFileInfo::exists(pathOf(u"nowhere"_s)));
}

TEST_F(SafeFileTest, RefusesAFileOfAnotherUser)
{
    const QString path = pathOf(u"theirs"_s);
    writeBytes(path, "theirs");
    // Past this point the process is privileged enough to overwrite the file, so the refusal has
    // to come from a check of the owner, not from the system's permissions.
    if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file to another user needs privileges";
    QString reason;
    EXPECT_FALSE(SafeFile::replaceContents(path, "mine", 0600, &reason));
    EXPECT_EQ(bytesOf(path), "theirs");
}

TEST_F(SafeFileTest, AFolderThatCannotBeWrittenGivesTheReason)
{
    QString reason;
    EXPECT_FALSE(SafeFile::replaceContents(pathOf(u"missing/f"_s), "x", 0600, &reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(SafeFileTest, ANewFileIsCreatedWholeOnlyWhereNothingStands)
{
    const QString path = pathOf(u"new"_s);
    QString reason;
    EXPECT_EQ(SafeFile::createContents(path, "first", 0600, &reason), SafeFile::NewFile::Created)
        << reason.toStdString();
    EXPECT_EQ(bytesOf(path), "first");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(entries(), QStringList{u"new"_s}) << "no sibling is left behind";
}

// Anything at the path makes the name taken: nothing there or behind it changes.
TEST_F(SafeFileTest, ANewFileNeverTakesTheNameOfWhatStandsThere)
{
    const QString victim = pathOf(u"victim"_s);
    writeBytes(victim, "precious");
    std::vector<Planting> cases = plantings(victim);
    // Goes in front so that it lands at "planted1", the path read back below. replaceContents
    // would accept such a file; createContents must report it as taken.
    cases.insert(cases.begin(), {"a file of ours", [&](const QString& path) { return QFile::copy(victim, path); }});
    writeAtEachPlanting(cases, [](const QString& path) {
        QString reason;
        EXPECT_EQ(SafeFile::createContents(path, "evil", 0600, &reason), SafeFile::NewFile::Taken);
        EXPECT_FALSE(reason.isEmpty());
    });
    EXPECT_EQ(bytesOf(victim), "precious");
    EXPECT_EQ(bytesOf(pathOf(u"planted1"_s)), "precious");
    EXPECT_FALSE(QFileInfo::exists(pathOf(u"nowhere"_s)));
}

TEST_F(SafeFileTest, ANewFileWhereNoneCanBeMadeFailsWithTheReason)
{
    // These must give Failed, not Taken, since nothing stands at the path. A C path ends at the
    // first NUL, so the last name would be cut to "a"; the empty listing at the end shows that no
    // such file was made.
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"a missing folder", pathOf(u"missing/f"_s)},
        {"no name", QString()},
        {"a NUL in the name", pathOf(u"a"_s) + QChar(0) + u"b"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_EQ(SafeFile::createContents(c.path, "x", 0600, &reason), SafeFile::NewFile::Failed);
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
