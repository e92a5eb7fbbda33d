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
#include "OutsideFilePlants.h"
#include "PrintTo.h"
#include "WexcombeData.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using Platform::OutsideFileFailure;

namespace {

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
    // The stand-in says why on its stderr; the row hands the reason to the log the table reads.
    {"helper-tool stand-in data", WexcombeData::kMaxFileBytes,
     [](const QString& path) {
         QString error;
         const bool read = WexcombeData::readFile(path, &error).has_value();
         if (!read)
             Platform::Log::line(error);
         return read;
     }},
};

TEST(OutsideFileReadersTest, EachReaderRefusesWhatIsPlantedWithTheDoorsFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(u"good"_s);
    ASSERT_TRUE(makeOutsideFile(good, 4));
    int n = 0;
    for (const Reader& reader : kReaders) {
        for (const OutsideFilePlant& plant : outsideFilePlants()) {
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
