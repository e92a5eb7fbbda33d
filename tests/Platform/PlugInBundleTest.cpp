/*
 * Checks how plug-in bundles are found in a folder and loaded. makeBundle() lays out a bundle on
 * disk under the fixture's temporary folder, and the tests then list that folder or load a bundle
 * from it. A failed load returns null and leaves its reason in the error string.
 */
#include "Platform/PlugInBundle.h"
#include "LogCapture.h"

#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlugInBundle;

namespace {

class PlugInBundleTest : public ::testing::Test {
protected:
    // Lays out <folder>/<name>.bundle with the test plug-in as its executable (or none).
    QString makeBundle(const QString& folder, const QString& name, bool withExecutable = true)
    {
        const QString contents = folder + u'/' + name + u".bundle/Contents"_s;
        // mkpath also creates the missing parents, so the PlugIns folder comes into being with its
        // first bundle.
        EXPECT_TRUE(QDir().mkpath(contents + u"/MacOS"_s));
        EXPECT_TRUE(QDir().mkpath(contents + u"/Resources"_s));
        QFile info(contents + u"/Info.plist"_s);
        EXPECT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleExecutable</key><string>libpane.so</string>"
                   "<key>CFBundleIdentifier</key><string>org.fernharbour.test.pane</string></dict></plist>\n");
        info.close();
        // Without the copy, Info.plist still names libpane.so, but no such file is there.
        if (withExecutable) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(FERN_TEST_PLUGIN), contents + u"/MacOS/libpane.so"_s));
        }
        return folder + u'/' + name + u".bundle"_s;
    }

    QString plugIns() const { return m_root.filePath(u"PlugIns"_s); }

    QTemporaryDir m_root;
};

TEST_F(PlugInBundleTest, DirectChildrenOnlyAndSorted)
{
    const QString color = makeBundle(plugIns(), u"Color"_s);
    const QString page = makeBundle(plugIns(), u"Page"_s);
    // Inner sits inside another bundle and Deep one plain folder down, so neither is a direct
    // child. The folder notes.txt.d is a direct child but no bundle.
    makeBundle(page + u"/Contents/PlugIns"_s, u"Inner"_s);
    makeBundle(plugIns() + u"/Extra"_s, u"Deep"_s);
    ASSERT_TRUE(QDir().mkpath(plugIns() + u"/notes.txt.d"_s));

    Platform::LogCapture log;
    EXPECT_EQ(PlugInBundle::bundlePathsInFolder(plugIns()), (QStringList{color, page}));
    EXPECT_TRUE(log.contains(u"nested bundle skipped"_s));
    // Counted before the missing folder is listed below, so only the first listing is measured:
    // two lines, with two bundles lying too deep.
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(PlugInBundle::bundlePathsInFolder(m_root.filePath(u"missing"_s)).isEmpty());
}

TEST_F(PlugInBundleTest, LoadsTheRootObjectOfItsExecutable)
{
    QString error;
    // The name has a dot of its own, so cutting at the first dot would give "My" instead of
    // "My.Pane".
    const auto plugIn = PlugInBundle::load(makeBundle(plugIns(), u"My.Pane"_s), &error);
    ASSERT_NE(plugIn, nullptr) << error.toStdString();
    EXPECT_EQ(plugIn->bundleName(), u"My.Pane"_s);
    EXPECT_EQ(plugIn->bundle().bundleIdentifier(), u"org.fernharbour.test.pane"_s);
    ASSERT_NE(plugIn->principalInstance(), nullptr);
    EXPECT_EQ(plugIn->principalInstance()->objectName(), u"TestPlugIn"_s);
}

TEST_F(PlugInBundleTest, RefusesWhatCannotBeLoaded)
{
    QString error;
    EXPECT_EQ(PlugInBundle::load(m_root.filePath(u"none.bundle"_s), &error), nullptr);
    EXPECT_TRUE(error.contains(u"no bundle"_s));

    EXPECT_EQ(PlugInBundle::load(makeBundle(plugIns(), u"Empty"_s, false), &error), nullptr);
    EXPECT_TRUE(error.contains(u"no executable"_s));

    const QString notAPlugIn = makeBundle(plugIns(), u"Text"_s, false);
    // A file of the expected name gets past the check for an executable, so the refusal has to
    // come from loading it.
    QFile bogus(notAPlugIn + u"/Contents/MacOS/libpane.so"_s);
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("not a shared library");
    bogus.close();
    // The load before this one left its message here. Without clearing it, the last check would
    // pass even if this load reported nothing.
    error.clear();
    EXPECT_EQ(PlugInBundle::load(notAPlugIn, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
