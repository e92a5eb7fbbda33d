/*
 * Fills combo boxes with profiles, favorites and a destination and checks rows, data and
 * selection. The fixture moves the library folders into a temporary directory and swaps in an
 * in-memory credential store, so the shared preferences work on files the test made itself. Each
 * test reuses one combo box for several builds, which also shows that a build replaces the earlier
 * rows.
 */
#include "Common/Windows/AppPreferencePopups.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Platform/Bundle.h"
#include "Platform/CredentialStore.h"
#include "Platform/MemoryCredentialStore.h"
#include "Platform/UserDefaults.h"
#include "PrintTo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

namespace {

class AppPreferencePopupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        // Environment variables last for the whole process, so every test points them at its own
        // temporary directory.
        qputenv("FERNHARBOUR_USER_LIBRARY", QFile::encodeName(m_root.filePath(u"home/Library"_s)));
        qputenv("FERNHARBOUR_LOCAL_LIBRARY", QFile::encodeName(m_root.filePath(u"local/Library"_s)));
        Platform::CredentialStore::setShared(std::make_unique<Platform::MemoryCredentialStore>());
        Platform::UserDefaults::resetStandardUserDefaults();
    }

    static AppPreference& prefs() { return AppPreference::sharedInstance(); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        // Opening a file for writing does not create its folder, so the path is made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static DestinationInfo destination(const QString& name, const QString& zone)
    {
        DestinationInfo info;
        info.setHttpDestinationName(name);
        info.setNbpZone(zone);
        info.setNbpType(u"http"_s);
        info.setNbpObject(u"prn"_s);
        return info;
    }

    QTemporaryDir m_root;
};

TEST_F(AppPreferencePopupsTest, PopupsOfProfilesAndFavorites)
{
    const QString profiles = prefs().firstProfileFolder(true);
    writeFile(profiles + u"/Fine.cps"_s, "A=1\r\n");
    // Only the .cps file may become a row; the count of 3 below would be 4 if this one were
    // listed.
    writeFile(profiles + u"/note.txt"_s, "x");
    QComboBox popup;
    AppPreferencePopups::buildProfilePopup(&popup, u"Fine"_s);
    ASSERT_EQ(popup.count(), 3); // "none", separator, Fine
    EXPECT_EQ(popup.itemText(0), BSLocalizedString(u"none"_s));
    EXPECT_EQ(popup.itemData(0).toString(), u""_s);
    EXPECT_EQ(popup.currentText(), u"Fine"_s);
    // The row shows the name without its extension, while its data holds the full path.
    EXPECT_EQ(popup.currentData().toString(), profiles + u"/Fine.cps"_s);
    // No title matches "fine", so the selection falls back to "none" in row 0.
    AppPreferencePopups::buildProfilePopup(&popup, u"fine"_s);
    EXPECT_EQ(popup.currentIndex(), 0) << "titles match in exact case only";
    EXPECT_TRUE(QFileInfo(prefs().firstSpotColorFolder(false)).isDir()) << "the profile popup creates it";
    EXPECT_TRUE(QFileInfo(prefs().firstSpotColorDataUserFolder(false)).isDir());

    AppPreferencePopups::buildFavoritePopup(&popup);
    ASSERT_EQ(popup.count(), 1) << "no favorites yet, so no separator";
    EXPECT_EQ(popup.itemText(0), BSLocalizedString(u"DefaultFavorite"_s));
    const auto saved = prefs().saveFavoriteOnFavoriteDirectory(u"Mine"_s, u"c"_s, PlistDict{{u"QZA"_s, u"1"_s}});
    ASSERT_TRUE(saved.has_value());
    // With one favorite the rows are the default at 0, the separator at 1 and "Mine" at 2. The new
    // favorite is listed but not selected.
    AppPreferencePopups::buildFavoritePopup(&popup);
    ASSERT_EQ(popup.count(), 3);
    EXPECT_EQ(popup.itemText(2), u"Mine"_s);
    EXPECT_EQ(popup.itemData(2).toString(), *saved);
    EXPECT_EQ(popup.currentIndex(), 0);
}

TEST_F(AppPreferencePopupsTest, DestinationPopupHoldsAtMostTheGivenDestination)
{
    QComboBox popup;
    // A leftover row shows that even a null destination empties the popup.
    popup.addItem(u"stale"_s);
    EXPECT_EQ(AppPreferencePopups::buildDestinationInfoListPupup(&popup, nullptr), 0);
    EXPECT_EQ(popup.count(), 0);

    const DestinationInfo info = destination(u"Office"_s, u"srv"_s);
    // The answer is 0 with and without a destination, so the row count has to tell the two cases
    // apart.
    EXPECT_EQ(AppPreferencePopups::buildDestinationInfoListPupup(&popup, &info), 0);
    ASSERT_EQ(popup.count(), 1);
    EXPECT_EQ(popup.currentText(), info.popupName());
    EXPECT_EQ(popup.currentData().value<DestinationInfo>().nbpZone(), u"srv"_s);
    // Building the popup also stores the destination in the preferences; this test never sets it
    // there itself.
    ASSERT_TRUE(prefs().getDestinationInfo().has_value());
    EXPECT_EQ(prefs().getDestinationInfo()->httpDestinationName(), u"Office"_s);
}

} // namespace
