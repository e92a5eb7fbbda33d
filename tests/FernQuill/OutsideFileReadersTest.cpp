// Every reader of files from outside goes through the one door: whatever is planted at the path
// it reads, each reader refuses it with the failure the door gives, and says which in its log.
#include "Common/AppPreference.h"
#include "Common/FavoriteFile.h"
#include "FernQuill/Conversion/ConvertTable.h"
#include "FernQuill/PanesTree.h"
#include "FernQuill/PpdFile.h"
#include "FernQuill/PrinterListFile.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include "LogCapture.h"
#include "PrintTo.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Platform::OutsideFileFailure;

namespace {

// A uid that owns nothing on a test machine.
constexpr uid_t kOtherUid = 54'321;

struct Reader {
    const char* name;
    // The reader's cap; nullopt when it streams the file and has none.
    std::optional<qint64> maxBytes;
    // Reads the path; true when the reader took the file.
    std::function<bool(const QString& path)> read;
};

bool readsProfile(const QString& path)
{
    try {
        return AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(path).has_value();
    } catch (const Platform::Exception&) {
        return false;
    }
}

const Reader kReaders[] = {
    {"property list (bundle tables, Info.plist, file types, miscellaneous)", Platform::PropertyList::kMaxFileBytes,
     [](const QString& path) { return Platform::PropertyList::readFile(path).has_value(); }},
    {"convert table", Platform::PropertyList::kMaxFileBytes,
     [](const QString& path) { return ConvertTable::readFile(path) != nullptr; }},
    {"panes tree", PanesTree::kMaxFileBytes, [](const QString& path) { return PanesTree::readFile(path).has_value(); }},
    {"user defaults", Platform::PropertyList::kMaxFileBytes,
     [](const QString& path) {
         const QString name = QFileInfo(path).fileName();
         const Platform::UserDefaults defaults(name.chopped(6), QFileInfo(path).path());
         return !defaults.objectForKey(u"K"_s).isNull();
     }},
    {"favorite", FavoriteFile::kMaxFileBytes,
     [](const QString& path) { return FavoriteFile().initWithContentsOfFile(path); }},
    {"profile", AppPreference::kMaxProfileBytes, readsProfile},
    {"printer list", PrinterListFile::kMaxBytes,
     [](const QString& path) { return PrinterListFile::readLines(path).has_value(); }},
    {"PPD", std::nullopt, [](const QString& path) { return PpdFile::initWithContentsOfFile(path) != nullptr; }},
};

struct Plant {
    const char* what;
    OutsideFileFailure failure;
    // Makes the thing at the path; the reader's cap is given for the oversized file. False when
    // it cannot be made here (the reason in *skip).
    std::function<bool(const QString& path, const QString& good, std::optional<qint64> cap, QString* skip)> make;
};

bool makeFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("K=1\n") == 4 && file.resize(size);
}

const Plant kPlants[] = {
    {"a FIFO", OutsideFileFailure::NotRegularFile,
     [](const QString& path, const QString&, std::optional<qint64>, QString*) {
         return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
     }},
    {"a link to a regular file", OutsideFileFailure::NotRegularFile,
     [](const QString& path, const QString& good, std::optional<qint64>, QString*) { return QFile::link(good, path); }},
    {"another user's file", OutsideFileFailure::NotThisUsers,
     [](const QString& path, const QString&, std::optional<qint64>, QString* skip) {
         if (::getuid() != 0) {
             *skip = u"giving a file to another user needs root"_s;
             return false;
         }
         return makeFile(path, 4) && ::chown(QFile::encodeName(path).constData(), kOtherUid, kOtherUid) == 0;
     }},
    {"a file one byte over the cap", OutsideFileFailure::TooLarge,
     [](const QString& path, const QString&, std::optional<qint64> cap, QString* skip) {
         if (!cap) {
             *skip = u"the reader has no cap"_s;
             return false;
         }
         // Sparse: the size is what counts, not the bytes on the disk.
         return makeFile(path, *cap + 1);
     }},
};

TEST(OutsideFileReadersTest, EachReaderRefusesWhatIsPlantedWithTheDoorsFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(u"good"_s);
    ASSERT_TRUE(makeFile(good, 4));
    int n = 0;
    for (const Reader& reader : kReaders) {
        for (const Plant& plant : kPlants) {
            SCOPED_TRACE(std::string(reader.name) + ", " + plant.what);
            // The user defaults reader takes "<domain>.plist".
            const QString path = dir.filePath(u"planted%1.plist"_s.arg(++n));
            QString skip;
            if (!plant.make(path, good, reader.maxBytes, &skip)) {
                ASSERT_FALSE(skip.isEmpty()) << "could not plant";
                std::printf("[ SKIPPED  ] %s, %s: %s\n", reader.name, plant.what, qPrintable(skip));
                continue;
            }
            const Platform::LogCapture log;
            EXPECT_FALSE(reader.read(path));
            EXPECT_TRUE(log.contains(Platform::outsideFileFailureText(plant.failure)))
                << log.lines().join(u'\n').toStdString();
        }
    }
}

} // namespace
