// Names of folder entries that are not valid text never reach the system: each listing leaves
// them out and logs them escaped, and keeps a valid name that merely holds a replacement
// character.
#include "Platform/FolderListing.h"
#include "Platform/Bundle.h"
#include "Platform/PlugInBundle.h"

#include "LogCapture.h"
#include "UndecodableName.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reduces paths to sorted names, so the expectation needs neither the temporary folder's path nor
// the order of the listing.
QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    names.sort();
    return names;
}

// One way to list a folder. The test makes its entries from suffix, folders and folder, then calls
// list with the root, so a new listing needs just another row in the table.
struct Lister {
    const char* name;
    QByteArray suffix; // how the entries the listing takes end
    bool folders;      // the entries are folders
    // The folder the entries go in, below the test's root.
    QString folder;
    // The file names the listing gives for the root.
    std::function<QStringList(const QString& root)> list;
};

// The rows expect their entries in different places below the root, and the test makes that folder
// from the row. The last two share Resources and differ in suffix and in whether the entries are
// folders.
const Lister kListers[] = {
    {"a plain listing", ".txt", false, u"Plain"_s,
     [](const QString& root) {
         // No sort order is asked of this listing, so the result is sorted here before it is
         // compared; the next row asks for QDir::Name instead.
         QStringList names =
             Platform::decodableEntryList(QDir(root + u"/Plain"_s), {}, QDir::Files | QDir::NoDotAndDotDot);
         names.sort();
         return names;
     }},
    {"a listing by name filter", ".txt", false, u"Plain"_s,
     [](const QString& root) {
         return Platform::decodableEntryList(QDir(root + u"/Plain"_s), {u"*.txt"_s}, QDir::Files, QDir::Name);
     }},
    {"plug-in bundles", ".bundle", true, u"PlugIns"_s,
     [](const QString& root) { return fileNames(Platform::PlugInBundle::bundlePathsInFolder(root + u"/PlugIns"_s)); }},
    {"bundle resources", ".conf", false, u"B.app/Contents/Resources"_s,
     [](const QString& root) {
         return fileNames(Platform::Bundle(root + u"/B.app"_s).pathsForResourcesOfType(u"conf"_s));
     }},
    {"bundle localisations", ".lproj", true, u"B.app/Contents/Resources"_s,
     [](const QString& root) {
         return fileNames(Platform::Bundle(root + u"/B.app"_s).pathsForResourcesOfType(u"lproj"_s));
     }},
};

TEST(FolderListingTest, EachListingLeavesOutNamesThatAreNotTextAndLogsThem)
{
    for (const Lister& lister : kListers) {
        SCOPED_TRACE(lister.name);
        // A new root for each row, so entries made for one listing cannot turn up in another that
        // reads the same folder.
        const QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(lister.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Two valid names the listing must keep. The second holds a real replacement character, so
        // a filter that just looked for that character would wrongly drop it.
        for (const QByteArray& name : {"good" + lister.suffix, kReplacementCharacterName + lister.suffix})
            ASSERT_TRUE(makeEntryNamed(folder, name, lister.folders)) << name.toStdString();
        // Declared after root, so it is destroyed before the temporary folder is.
        const EntryNamed bad(folder, kUndecodableName + lister.suffix, lister.folders);
        ASSERT_TRUE(bad.isMade());
        // Started once the entries exist, so it holds what the listing itself logs.
        const Platform::LogCapture log;
        const QStringList expected{QString::fromUtf8("good" + lister.suffix),
                                   QString::fromUtf8(kReplacementCharacterName + lister.suffix)};
        EXPECT_EQ(lister.list(root.path()), expected);
        EXPECT_TRUE(log.contains(kUndecodableNameInLog + QString::fromLatin1(lister.suffix)))
            << log.lines().join(u'\n').toStdString();
        // Covers two mistakes: logging the bad name after a lossy decoding, and logging the valid
        // name that contains this character.
        EXPECT_FALSE(log.contains(QString(QChar::ReplacementCharacter))) << log.lines().join(u'\n').toStdString();
    }
}

// The filter must change nothing for ordinary names: the same entries in the same order as QDir
// gives, an empty list for a missing folder, and no log line in any of these calls.
TEST(FolderListingTest, AFolderWithoutSuchNamesIsListedAsQDirListsIt)
{
    const QTemporaryDir root;
    for (const char* name : {"b", "a", "c.txt"})
        ASSERT_TRUE(makeEntryNamed(root.path(), name, false));
    const Platform::LogCapture log;
    const QDir dir(root.path());
    EXPECT_EQ(Platform::decodableEntryList(dir, {}, QDir::Files, QDir::Name), dir.entryList(QDir::Files, QDir::Name));
    EXPECT_EQ(Platform::decodableEntryList(dir, {u"*.txt"_s}, QDir::Files), QStringList{u"c.txt"_s});
    EXPECT_TRUE(Platform::decodableEntryList(QDir(root.filePath(u"missing"_s)), {}, QDir::Files).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
