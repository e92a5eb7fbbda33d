/*
 * Checks how a print job turns its option dictionary into the tagged text for the server and for
 * job files. The fixture writes a small bundle to a temporary folder, makes it the main bundle and
 * fixes the login name, so the expected texts rest only on known input. The first test fills a new
 * job through copyFromParam and compares what buildPrintOptionChars returns for two separators.
 * The second fills one job twice and reads its accessors, to show what a later call replaces and
 * what it leaves.
 */
#include "FernQuill/Jobs/taskInfo.h"

#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"
#include "Platform/SystemInfo.h"
#include "PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// A bundle whose convert table is the fixture, and a login name with a blank in it.
class TaskInfoTest : public ::testing::Test {
protected:
    // The bundle is complete on disk before it becomes the main one. Each step is an ASSERT, so a
    // failed write ends the setup there and the test body does not run against half a bundle.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString contents = m_dir.path() + u"/Fixture.app/Contents"_s;
        ASSERT_TRUE(QDir().mkpath(contents + u"/Resources"_s));
        ASSERT_TRUE(Platform::PropertyList::writeFile(contents + u"/Info.plist"_s,
                                                      PlistDict{{u"CFBundleName"_s, PlistValue(u"Fixture"_s)}}));
        // The names have to agree: the outer key "Fixture" equals CFBundleName in the Info.plist
        // above, and "JobTagTable" is the base name of the table copied in below.
        const PlistDict entry{{u"convertTableFileName"_s, PlistValue(u"JobTagTable"_s)}};
        ASSERT_TRUE(Platform::PropertyList::writeFile(contents + u"/Resources/miscellaneous.plist"_s,
                                                      PlistDict{{u"Fixture"_s, PlistValue(entry)}}));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FERN_TEST_FIXTURES "/JobTagTable.plist"),
                                contents + u"/Resources/JobTagTable.plist"_s));
        Platform::Bundle::setMainBundlePath(m_dir.path() + u"/Fixture.app"_s);
        Platform::SystemInfo::shared().setLoginName(u"pat ko"_s);
    }
    // Uses a new job for each call, so no option of one row can reach the next. The destination is
    // null, meaning not given, and both flags are off.
    static QByteArray optionText(const QString& path, const PlistDict& options, const QString& separator)
    {
        taskInfo job;
        job.copyFromParam(&path, nullptr, &options, false, false);
        return job.buildPrintOptionChars(separator, QString(), Platform::StringEncoding::UTF8);
    }

    QTemporaryDir m_dir;
};

TEST_F(TaskInfoTest, BuildsTheOptionTextForTheServerAndForJobFiles)
{
    struct Case {
        const char* name;
        QString path;
        PlistDict options;
        QByteArray url;  // separator "&"
        QByteArray tabs; // separator two TABs
    };
    // Tags from the options come first, then JJN from the file name and JUN from the login name,
    // unless the options supplied them. With "&" the values are percent-encoded: "Q3 r&d" becomes
    // Q3%20r%26d, so its ampersand cannot pass for a separator; with TABs it stays as typed. When
    // JUN comes from the options, the text ends with a separator after JJN. A calibration job
    // turns ":", ";" and "|" in the name into blanks, while otherwise ";" is kept.
    const Case cases[] = {
        {"no options", u"/docs/a b.pdf"_s, {}, "JJN=a%20b.pdf&JUN=pat%20ko", "JJN=a b.pdf\t\tJUN=pat ko"},
        {"a text",
         u"/d/x.ps"_s,
         {{u"Title"_s, PlistValue(u"Q3 r&d"_s)}},
         "JOB_TITLE=Q3%20r%26d&JJN=x.ps&JUN=pat%20ko",
         "JOB_TITLE=Q3 r&d\t\tJJN=x.ps\t\tJUN=pat ko"},
        {"a number",
         u"/d/x.ps"_s,
         {{u"Copies"_s, PlistValue(u"Two"_s)}},
         "OT_COPIES=2&JJN=x.ps&JUN=pat%20ko",
         "OT_COPIES=2\t\tJJN=x.ps\t\tJUN=pat ko"},
        {"a boolean on",
         u"/d/x.ps"_s,
         {{u"Collate"_s, PlistValue(u"True"_s)}},
         "OT_COLLT=1&JJN=x.ps&JUN=pat%20ko",
         "OT_COLLT=1\t\tJJN=x.ps\t\tJUN=pat ko"},
        {"a boolean off",
         u"/d/x.ps"_s,
         {{u"Collate"_s, PlistValue(u"False"_s)}},
         "OT_COLLT=0&JJN=x.ps&JUN=pat%20ko",
         "OT_COLLT=0\t\tJJN=x.ps\t\tJUN=pat ko"},
        {"a typed job name",
         u"/d/x.ps"_s,
         {{u"JobName"_s, PlistValue(u"My job"_s)}},
         "JJN=My%20job&JUN=pat%20ko",
         "JJN=My job\t\tJUN=pat ko"},
        {"an empty job name",
         u"/d/x.ps"_s,
         {{u"JobName"_s, PlistValue(u""_s)}},
         "JJN=x.ps&JUN=pat%20ko",
         "JJN=x.ps\t\tJUN=pat ko"},
        {"an empty user name",
         u"/d/x.ps"_s,
         {{u"UserName"_s, PlistValue(u""_s)}},
         "JJN=x.ps&JUN=pat%20ko",
         "JJN=x.ps\t\tJUN=pat ko"},
        {"a user name",
         u"/d/x.ps"_s,
         {{u"UserName"_s, PlistValue(u"kim"_s)}},
         "JUN=kim&JJN=x.ps&",
         "JUN=kim\t\tJJN=x.ps\t\t"},
        {"a calibration job",
         u"/d/a:b;c|d.ps"_s,
         {{u"Calibration"_s, PlistValue(u"1"_s)}},
         "CALIB_JOB=1&JJN=a%20b%20c%20d.ps&JUN=pat%20ko",
         "CALIB_JOB=1\t\tJJN=a b c d.ps\t\tJUN=pat ko"},
        {"no calibration", u"/d/a;b.ps"_s, {}, "JJN=a%3Bb.ps&JUN=pat%20ko", "JJN=a;b.ps\t\tJUN=pat ko"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(optionText(c.path, c.options, u"&"_s), c.url) << c.name;
        EXPECT_EQ(optionText(c.path, c.options, u"\t\t"_s), c.tabs) << c.name;
    }
}

// A null pointer means "not given" and keeps the earlier path, destination and options. The two
// flags have no such state and are overwritten by each call: the second call passes false and
// true, so the server setting priority goes off and saving to a file stays on.
TEST_F(TaskInfoTest, FillingCopiesWhatIsGivenAndKeepsTheRest)
{
    taskInfo job;
    EXPECT_TRUE(job.srcFilePath().isEmpty());
    EXPECT_TRUE(job.printOption().isEmpty());
    EXPECT_FALSE(job.isSaveToFile());
    const QString path = u"/d/x.ps"_s;
    DestinationInfo destination;
    destination.setNbpZone(u"10.0.0.1"_s);
    const PlistDict options{{u"Title"_s, PlistValue(u"t"_s)}};
    job.copyFromParam(&path, &destination, &options, true, true);
    job.copyFromParam(nullptr, nullptr, nullptr, false, true);
    EXPECT_EQ(job.srcFilePath(), path);
    EXPECT_EQ(job.destination().nbpZone(), u"10.0.0.1"_s);
    EXPECT_EQ(job.printOption(), options);
    EXPECT_FALSE(job.isServerSettingPriority());
    EXPECT_TRUE(job.isSaveToFile());
}

} // namespace
