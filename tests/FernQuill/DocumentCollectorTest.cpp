/*
 * Checks how DocumentCollector judges a path and how it gathers documents for a run. The static
 * testDocument is tried on real files, links and a FIFO in temporary folders. The rest feeds a
 * collector the application's events by hand, where the order matters: what arrives before
 * launchFinished or resignedActive decides on auto-quit, and what is appended between runStarted
 * and runEnded waits for the next run.
 */
#include "FernQuill/DocumentCollector.h"

#include "PrintTo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DocumentCollectorTest, TellsMissingPathsAndFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.pdf"_s);
    // Opening for writing creates the file, and the temporary QFile closes it at once. It stays
    // empty, which is no reason for a refusal.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(DocumentCollector::testDocument(file), DocumentCollector::Refusal::None);
    EXPECT_EQ(DocumentCollector::testDocument(dir.path()), DocumentCollector::Refusal::Folder);
    EXPECT_EQ(DocumentCollector::testDocument(dir.filePath(u"b.pdf"_s)), DocumentCollector::Refusal::NotFound);
    EXPECT_EQ(DocumentCollector::testDocument(QString()), DocumentCollector::Refusal::NotFound);
}

// Each thing at a document's path that is no printable file has its own refusal; only a path
// with nothing there is "not found".
TEST(DocumentCollectorTest, EachKindOfUnprintablePathHasItsRefusal)
{
    using Refusal = DocumentCollector::Refusal;
    QTemporaryDir dir;
    const QString document = dir.filePath(u"doc.pdf"_s);
    ASSERT_TRUE(QFile(document).open(QIODevice::WriteOnly));
    const QString fifo = dir.filePath(u"fifo"_s);
    // Opening a FIFO for reading normally blocks until a writer comes, so a check that simply
    // opened the path would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* what;
        QString path;
        Refusal refusal;
    };
    // The undecodable name stands for no existing file either, yet UnreadableName is expected and
    // not NotFound, so the name has to be judged before the lookup.
    std::vector<Case> cases = {
        {"a FIFO", fifo, Refusal::NotRegularFile},
        {"a device", u"/dev/null"_s, Refusal::NotRegularFile},
        {"a link to a document", dir.filePath(u"link.pdf"_s), Refusal::None},
        {"a link to a FIFO", dir.filePath(u"fifo-link"_s), Refusal::NotRegularFile},
        {"a dangling link", dir.filePath(u"dangling"_s), Refusal::NotFound},
        // What a name whose bytes are not UTF-8 becomes once decoded.
        {"a name that was not text", dir.filePath(u"bad�name.pdf"_s), Refusal::UnreadableName},
    };
    // The links are made from the paths in the table, picked by position; moving a row means
    // changing these indices.
    ASSERT_TRUE(QFile::link(document, cases[2].path));
    ASSERT_TRUE(QFile::link(fifo, cases[3].path));
    // "nowhere" is not created, which leaves the link dangling.
    ASSERT_TRUE(QFile::link(dir.filePath(u"nowhere"_s), cases[4].path));
    const QString closed = dir.filePath(u"closed.pdf"_s);
    ASSERT_TRUE(QFile(closed).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::setPermissions(closed, {}));
    // Root may read a file whatever its permission bits say, so the case cannot be set up for that
    // user.
    if (::getuid() != 0)
        cases.push_back({"a document this user may not read", closed, Refusal::Unreadable});
    for (const Case& c : cases)
        EXPECT_EQ(DocumentCollector::testDocument(c.path), c.refusal) << c.what;
}

TEST(DocumentCollectorTest, DocumentsBeforeLaunchFinishedTurnOnAutoQuit)
{
    DocumentCollector withDocuments;
    EXPECT_TRUE(withDocuments.append(u"/a"_s));
    withDocuments.launchFinished();
    EXPECT_TRUE(withDocuments.isAutoQuit());

    DocumentCollector without;
    without.launchFinished();
    // A late document still asks for a run; it just no longer affects auto-quit.
    EXPECT_TRUE(without.append(u"/a"_s));
    EXPECT_FALSE(without.isAutoQuit());
}

TEST(DocumentCollectorTest, DropFilesTurnsOnAutoQuitOnlyBeforeTheFirstDeactivation)
{
    DocumentCollector early;
    early.launchFinished();
    early.dropFilesAccepted();
    EXPECT_TRUE(early.isAutoQuit());

    DocumentCollector late;
    late.launchFinished();
    late.resignedActive();
    late.dropFilesAccepted();
    EXPECT_FALSE(late.isAutoQuit());
}

TEST(DocumentCollectorTest, DocumentsDuringARunWaitForTheNext)
{
    DocumentCollector collector;
    collector.append(u"/a"_s);
    collector.launchFinished();
    collector.runStarted();
    EXPECT_FALSE(collector.append(u"/b"_s)) << "no request while the run is under way";
    // The list keeps to the documents of the current run, so /b does not show up in it yet.
    EXPECT_EQ(collector.filePathList(), QStringList{u"/a"_s});
    EXPECT_FALSE(collector.shouldQuit()) << "a run is under way";

    // Ending the run drops /a, moves /b into the list and returns whether there is something to
    // run.
    EXPECT_TRUE(collector.runEnded()) << "the waiting document asks for a run";
    EXPECT_EQ(collector.filePathList(), QStringList{u"/b"_s});
    EXPECT_FALSE(collector.shouldQuit()) << "a document waits for its run";
    collector.runStarted();
    EXPECT_FALSE(collector.runEnded());
    EXPECT_TRUE(collector.filePathList().isEmpty());
    EXPECT_TRUE(collector.shouldQuit());
}

} // namespace
