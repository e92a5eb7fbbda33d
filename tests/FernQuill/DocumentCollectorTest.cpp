#include "FernQuill/DocumentCollector.h"

#include "PrintTo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DocumentCollectorTest, TellsMissingPathsAndFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.pdf"_s);
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(DocumentCollector::testDocument(file), DocumentCollector::Refusal::None);
    EXPECT_EQ(DocumentCollector::testDocument(dir.path()), DocumentCollector::Refusal::Folder);
    EXPECT_EQ(DocumentCollector::testDocument(dir.filePath(u"b.pdf"_s)), DocumentCollector::Refusal::NotFound);
    EXPECT_EQ(DocumentCollector::testDocument(QString()), DocumentCollector::Refusal::NotFound);
}

TEST(DocumentCollectorTest, DocumentsBeforeLaunchFinishedTurnOnAutoQuit)
{
    DocumentCollector withDocuments;
    EXPECT_TRUE(withDocuments.append(u"/a"_s));
    withDocuments.launchFinished();
    EXPECT_TRUE(withDocuments.isAutoQuit());

    DocumentCollector without;
    without.launchFinished();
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
    EXPECT_EQ(collector.filePathList(), QStringList{u"/a"_s});
    EXPECT_FALSE(collector.shouldQuit()) << "a run is under way";

    EXPECT_TRUE(collector.runEnded()) << "the waiting document asks for a run";
    EXPECT_EQ(collector.filePathList(), QStringList{u"/b"_s});
    EXPECT_FALSE(collector.shouldQuit()) << "a document waits for its run";
    collector.runStarted();
    EXPECT_FALSE(collector.runEnded());
    EXPECT_TRUE(collector.filePathList().isEmpty());
    EXPECT_TRUE(collector.shouldQuit());
}

} // namespace
