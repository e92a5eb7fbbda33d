/*
 * Checks how files from outside the application are opened and read under a size cap and a set of
 * rules. Each test plants something in a temporary folder, asks for it by path and compares the
 * reported failure, and where reading succeeds also the bytes. The default rules refuse links and
 * things that are not regular files, while the document rules follow a link and judge what lies
 * behind it. Two tests depend on the uid they run under and skip themselves otherwise.
 */
#include "Platform/OutsideFile.h"

#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Platform::OutsideFileFailure;
using Platform::OutsideFileRules;

namespace {

// A uid that owns nothing on a test machine.
constexpr uid_t kOtherUid = 54'321;

// The folder is made anew for each test and deleted with the fixture, so planted files never meet
// those of another test.
class OutsideFileTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    // True only if all bytes were taken; for an empty array that is 0 == 0. The file is closed
    // when the function returns, so a reader called next finds the content on disk.
    static bool writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_dir;
};

// What is planted at the path, and what the door says of it with the default rules.
TEST_F(OutsideFileTest, EachPlantedThingGivesItsFailure)
{
    // Serves as the target of the link case and, with its 5 bytes, as the file that fits a cap of
    // 5 exactly.
    const QString regular = pathOf(u"regular"_s);
    ASSERT_TRUE(writeBytes(regular, "12345"));
    struct Case {
        const char* what;
        std::function<bool(const QString&)> plant;
        OutsideFileFailure failure;
    };
    // Some of these would hang a careless reader instead of failing: opening a FIFO for reading
    // normally blocks until a writer comes, and /dev/zero never ends. The sparse file claims 2^40
    // bytes but takes up hardly any disk space.
    const Case cases[] = {
        {"a regular file", [](const QString& path) { return writeBytes(path, "abc"); }, OutsideFileFailure::None},
        {"an empty file", [](const QString& path) { return writeBytes(path, {}); }, OutsideFileFailure::None},
        {"nothing", [](const QString&) { return true; }, OutsideFileFailure::NotFound},
        {"a FIFO without a writer",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         OutsideFileFailure::NotRegularFile},
        {"a link to a regular file", [&](const QString& path) { return QFile::link(regular, path); },
         OutsideFileFailure::NotRegularFile},
        {"a dangling link", [&](const QString& path) { return QFile::link(pathOf(u"nowhere"_s), path); },
         OutsideFileFailure::NotRegularFile},
        {"a link to a device", [](const QString& path) { return QFile::link(u"/dev/zero"_s, path); },
         OutsideFileFailure::NotRegularFile},
        {"a folder", [](const QString& path) { return QDir().mkdir(path); }, OutsideFileFailure::NotRegularFile},
        {"one byte over the cap", [](const QString& path) { return writeBytes(path, QByteArray(9, 'x')); },
         OutsideFileFailure::TooLarge},
        {"a sparse file far over the cap",
         [](const QString& path) { return writeBytes(path, {}) && QFile(path).resize(qint64(1) << 40); },
         OutsideFileFailure::TooLarge},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case a path of its own, so mkfifo, mkdir and link do not fail on
        // what an earlier case left.
        const QString path = pathOf(u"planted%1"_s.arg(++n));
        ASSERT_TRUE(c.plant(path));
        // With a cap of 8, the 3 bytes of "abc" are read and the file of 9 bytes is refused.
        const Platform::OutsideFile file = Platform::readOutsideFile(path, 8);
        EXPECT_EQ(file.failure, c.failure) << Platform::outsideFileFailureText(file.failure).toStdString();
        EXPECT_EQ(file.isRead(), c.failure == OutsideFileFailure::None);
        EXPECT_TRUE(file.isRead() || file.bytes.isEmpty()) << "no bytes of a refused file";
    }
    EXPECT_EQ(Platform::readOutsideFile(regular, 5).bytes, "12345") << "exactly the cap is read";
    EXPECT_EQ(Platform::readOutsideFile(QString(), 5).failure, OutsideFileFailure::NotFound);
    // The literal keeps its length of 3 with the null inside. Passed on as a C string, the path
    // would end after "a" and name a different file.
    EXPECT_EQ(Platform::readOutsideFile(u"a\0b"_s, 5).failure, OutsideFileFailure::NotFound);
}

// With headOnly the cap limits what is returned and no longer refuses the file: of 10 bytes a cap
// of 4 gives the first 4, and a cap of 20 gives them all.
TEST_F(OutsideFileTest, HeadOnlyGivesTheFirstBytesOfALongerFile)
{
    const QString path = pathOf(u"long"_s);
    ASSERT_TRUE(writeBytes(path, "0123456789"));
    const Platform::OutsideFile head = Platform::readOutsideFile(path, 4, {.headOnly = true});
    EXPECT_TRUE(head.isRead());
    EXPECT_EQ(head.bytes, "0123");
    EXPECT_EQ(Platform::readOutsideFile(path, 20, {.headOnly = true}).bytes, "0123456789");
}

// Another user's file, and root's, under each owner rule (needs root to give files away).
TEST_F(OutsideFileTest, OwnerRules)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const QString others = pathOf(u"others"_s);
    const QString roots = pathOf(u"roots"_s);
    ASSERT_TRUE(writeBytes(others, "o"));
    ASSERT_TRUE(writeBytes(roots, "r"));
    // Both files begin as root's, since the test runs as uid 0 here; only this one is given away,
    // and roots keeps its owner.
    ASSERT_EQ(::chown(QFile::encodeName(others).constData(), kOtherUid, kOtherUid), 0);
    using Owner = OutsideFileRules::Owner;
    struct Case {
        Owner owner;
        OutsideFileFailure others;
    };
    const Case cases[] = {
        {Owner::ThisUser, OutsideFileFailure::NotThisUsers},
        {Owner::ThisUserOrRoot, OutsideFileFailure::NotThisUsers},
        {Owner::Anyone, OutsideFileFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.owner));
        EXPECT_EQ(Platform::readOutsideFile(others, 8, {.owner = c.owner}).failure, c.others);
        EXPECT_TRUE(Platform::readOutsideFile(roots, 8, {.owner = c.owner}).isRead()) << "root is this user here";
    }
}

TEST_F(OutsideFileTest, AFileThisUserMayNotReadIsNoPermission)
{
    // Permission bits do not stop root, so the read below would succeed.
    if (::getuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = pathOf(u"closed"_s);
    ASSERT_TRUE(writeBytes(path, "x"));
    // Takes away all permissions, the owner's included. The file still belongs to this user, so
    // the refusal comes from the permissions and not from the owner rule.
    ASSERT_TRUE(QFile::setPermissions(path, {}));
    EXPECT_EQ(Platform::readOutsideFile(path, 8).failure, OutsideFileFailure::NoPermission);
}

// A document handed in by its link is followed to its file; a FIFO behind the link is still
// refused.
TEST_F(OutsideFileTest, DocumentRulesFollowALinkAndStillRefuseAFifo)
{
    const QString document = pathOf(u"doc.pdf"_s);
    ASSERT_TRUE(writeBytes(document, "%PDF"));
    const QString link = pathOf(u"link.pdf"_s);
    ASSERT_TRUE(QFile::link(document, link));
    QFile file;
    OutsideFileFailure failure = OutsideFileFailure::None;
    // Opening hands back a QFile to read from instead of the bytes. The size is that of the
    // document, which shows that the link was followed.
    ASSERT_TRUE(Platform::openOutsideFile(file, link, Platform::kDocumentRules, &failure));
    EXPECT_EQ(file.size(), 4);
    EXPECT_EQ(file.readAll(), "%PDF");

    const QString fifo = pathOf(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = pathOf(u"fifo-link"_s);
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    QFile other;
    // Following the link must not lead to a blocking open of the FIFO. The refusal also has to
    // leave the caller's QFile closed, so nothing can be read through it.
    EXPECT_FALSE(Platform::openOutsideFile(other, fifoLink, Platform::kDocumentRules, &failure));
    EXPECT_EQ(failure, OutsideFileFailure::NotRegularFile);
    EXPECT_FALSE(other.isOpen());
}

} // namespace
