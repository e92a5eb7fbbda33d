#include "FernLoft/Fetch/WexcombeWrapper.h"

#include "FernLoft/DestinationInfo.h"
#include "LogCapture.h"
#include "Platform/Bundle.h"
#include "PrintTo.h"
#include "WexcombeData.h"
#include "WexcombeDataFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The tool runs on worker threads in the application; so it does here.
template <typename Fn> auto onWorker(Fn fn)
{
    return std::async(std::launch::async, std::move(fn)).get();
}

DestinationInfo node(const QString& object, const QString& type, const QString& zone)
{
    DestinationInfo info;
    info.setNbpObject(object);
    info.setNbpType(type);
    info.setNbpZone(zone);
    return info;
}

class WexcombeWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        // The fields after printer are zone, type, object, device type, sub type and, if given,
        // host name. Third differs from the first two in its zone and Fourth in its type, so a
        // lookup that ignored either would find more than two.
        writeData("myzone Zone A\n"
                  "printer Zone A\tSampleType\tFirst\t3\t1\tfirst.example\n"
                  "printer Zone A\tSampleType\tSecond\t3\t2\n"
                  "printer Zone B\tSampleType\tThird\t4\t0\n"
                  "printer Zone A\tOtherType\tFourth\t5\t0\n");
    }
    void TearDown() override { WexcombeWrapper::setLimits(m_savedLimits); }

    void writeData(const QByteArray& text) { writeWexcombeData(m_dir, text); }

    QTemporaryDir m_dir;
    const WexcombeWrapper::Limits m_savedLimits = WexcombeWrapper::limits();
};

TEST_F(WexcombeWrapperTest, TheToolIsAmongTheBundleResources)
{
    EXPECT_TRUE(QFile::exists(WexcombeWrapper::wexcombePath())) << WexcombeWrapper::wexcombePath().toStdString();
}

TEST_F(WexcombeWrapperTest, NbpLookupGivesTheDictionariesOfTheZone)
{
    // = stands for any printer name and * for the own zone, which the data sets to Zone A. First
    // and Second match; the zone in the answer is the real name and not the * asked for.
    const auto found = onWorker([] { return WexcombeWrapper::nbpLookup(u"="_s, u"SampleType"_s, u"*"_s, 100); });
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    const auto first = DestinationInfo::destinationInfoWithDictionary(found->at(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nbpObject(), u"First"_s);
    EXPECT_EQ(first->nbpZone(), u"Zone A"_s);
    EXPECT_EQ(first->iotSubType(), 1);

    const auto one = onWorker([] { return WexcombeWrapper::nbpLookup(u"="_s, u"SampleType"_s, u"Zone A"_s, 1); });
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 1u) << "at most max answers";
    const auto none = onWorker([] { return WexcombeWrapper::nbpLookup(u"="_s, u"SampleType"_s, u"Zone C"_s, 100); });
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty()) << "an empty array when nothing is found";
}

TEST_F(WexcombeWrapperTest, ZoneDeviceTypeAndHostName)
{
    EXPECT_EQ(onWorker([] { return WexcombeWrapper::myZone(); }), u"Zone A"_s);
    // The device type fills the upper 16 bits and the sub type the lower: 3 * 65536 + 2 = 196610
    // for Second.
    EXPECT_EQ(
        onWorker([] { return WexcombeWrapper::getIotTypeForNode(node(u"Second"_s, u"SampleType"_s, u"Zone A"_s)); }),
        (3 << 16) | 2);
    const auto words = onWorker([] {
        return WexcombeWrapper::executeWexcombe(
            {u"--hostname"_s, u"-o"_s, u"First"_s, u"-t"_s, u"SampleType"_s, u"-z"_s, u"Zone A"_s});
    });
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, u"hostName=first.example iotType=3 iotSubType=1"_s);

    writeData("");
    EXPECT_EQ(onWorker([] { return WexcombeWrapper::myZone(); }), u"*"_s) << "no zone printed";
}

// A data file the stand-in refuses (each way the door refuses one is a row of the outside-file
// readers' table) fails the run at once, as missing data does: a FIFO without a writer does not
// hold it.
TEST_F(WexcombeWrapperTest, ARefusedDataFileFailsTheRunAtOnce)
{
    const QString path = m_dir.filePath(u"planted"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    qputenv("WEXCOMBE_DATA", QFile::encodeName(path));
    Platform::LogCapture log;
    EXPECT_EQ(onWorker([] { return WexcombeWrapper::myZone(); }), u"*"_s);
    // Status 66 comes from the tool itself. A run killed at its time limit would be logged with
    // -1, so this also shows that the FIFO did not block the tool.
    EXPECT_TRUE(log.contains(u"##### Error=66 from "_s)) << log.lines().join(u'\n').toStdString();
}

TEST_F(WexcombeWrapperTest, AFailedRunIsLoggedAndAnswersNothing)
{
    Platform::LogCapture log;
    EXPECT_EQ(
        onWorker([] { return WexcombeWrapper::getIotTypeForNode(node(u"Nobody"_s, u"SampleType"_s, u"Zone A"_s)); }),
        0);
    EXPECT_TRUE(log.contains(u"##### Error=1 from "_s)) << log.lines().join(u'\n').toStdString();

    // A program that cannot be started has no exit status; it is logged with -1 together with an
    // exception line, and the caller gets an empty optional.
    EXPECT_FALSE(onWorker([] { return WexcombeWrapper::executeCommand(u"/nonexistent/Wexcombe"_s, {}); }));
    EXPECT_TRUE(log.contains(u"##### Exception: "_s));
    EXPECT_TRUE(log.contains(u"##### Error=-1 from /nonexistent/Wexcombe"_s));

    // The zone is in the data, yet the status is not 0, so myZone() falls back to * instead of
    // answering Zone A.
    writeData("exit-status 3\nmyzone Zone A\n");
    EXPECT_EQ(onWorker([] { return WexcombeWrapper::myZone(); }), u"*"_s) << "output of a failed run is not used";
    writeData("no-such-key 1\n");
    EXPECT_EQ(onWorker([] { return WexcombeWrapper::myZone(); }), u"*"_s) << "the stand-in refuses unknown keys";
}

TEST_F(WexcombeWrapperTest, AToolPastItsLimitIsKilledAndCountsAsFailed)
{
    WexcombeWrapper::Limits limits = m_savedLimits;
    limits.runMs = 300;
    WexcombeWrapper::setLimits(limits);
    writeData("myzone Zone A\ndelay-ms 30000\n");
    Platform::LogCapture log;
    EXPECT_EQ(onWorker([] { return WexcombeWrapper::myZone(); }), u"*"_s);
    EXPECT_TRUE(log.contains(u"did not end within 300 ms"_s)) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(u"##### Error=-1 from "_s));

    // The time limit goes up again so that only the output cap can fail the next run; the new data
    // file has no delay either. The zone name is 31 bytes long against a cap of 16.
    limits.runMs = 10'000;
    limits.maxOutputBytes = 16;
    WexcombeWrapper::setLimits(limits);
    writeData("myzone A zone name longer than the cap\n");
    EXPECT_EQ(onWorker([] { return WexcombeWrapper::myZone(); }), u"*"_s) << "output past the cap";
}

TEST(WexcombeWrapperOutputTest, NbpLookupResultKeepsTheDictionaries)
{
    // The stray string sits between the two dictionaries, so B at index 1 shows that it is left
    // out without a gap and that the order is kept.
    const QString plist = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
                          "<dict><key>nbpObject</key><string>A</string></dict><string>stray</string>"
                          "<dict><key>nbpObject</key><string>B</string></dict></array></plist>"_s;
    const auto dictionaries = WexcombeWrapper::nbpLookupResult(plist);
    ASSERT_TRUE(dictionaries);
    ASSERT_EQ(dictionaries->size(), 2u);
    EXPECT_EQ(dictionaries->at(1).toDict().value(u"nbpObject"_s).toString(), u"B"_s);
    EXPECT_FALSE(WexcombeWrapper::nbpLookupResult(u"<plist version=\"1.0\"><dict/></plist>"_s)) << "not an array";
    EXPECT_FALSE(WexcombeWrapper::nbpLookupResult(u""_s));
}

TEST(WexcombeWrapperOutputTest, NbpLookupResultLeavesOutDestinationsWithRefusedNames)
{
    // Each bad entry follows a good one in the same array: only the bad entry may go, not the
    // whole answer. The numeric character references 9 and 10 become a TAB and a line feed once
    // the plist is read.
    const struct {
        const char* name;
        QString entry;
    } cases[] = {
        {"a TAB in the printer name", u"<key>nbpObject</key><string>Bad&#9;Name</string>"_s},
        {"a line feed in the type", u"<key>nbpType</key><string>Bad&#10;Type</string>"_s},
        {"a line separator in the zone", u"<key>nbpZone</key><string>Bad\u2028Zone</string>"_s},
        {"a C1 control in the host name", u"<key>hostName</key><string>host\u0085</string>"_s},
        {"a leading blank in the printer name", u"<key>nbpObject</key><string> Name</string>"_s},
    };
    for (const auto& c : cases) {
        const QString plist = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
                              "<dict><key>nbpObject</key><string>Good</string></dict><dict>"_s +
                              c.entry + u"</dict></array></plist>"_s;
        // A new capture for each row, or the line logged for an earlier row would satisfy the
        // check.
        const Platform::LogCapture log;
        const auto dictionaries = WexcombeWrapper::nbpLookupResult(plist);
        ASSERT_TRUE(dictionaries) << c.name;
        ASSERT_EQ(dictionaries->size(), 1u) << c.name;
        EXPECT_EQ(dictionaries->front().toDict().value(u"nbpObject"_s).toString(), u"Good"_s) << c.name;
        EXPECT_TRUE(log.contains(u"##### destination left out for its names"_s)) << c.name;
    }
}

TEST(WexcombeWrapperOutputTest, IotTypeResultReadsTheDecimalValue)
{
    struct Case {
        QString output;
        int value;
    };
    // 196609 is 3 * 65536 + 1, device type 3 with sub type 1. Blanks around the number are
    // allowed, but trailing letters make it 0. 4294967295 is 2^32 - 1 and comes back as -1, which
    // has the same 32 bits, while the last value needs more than 32 bits and gives 0.
    const Case cases[] = {
        {u"196609"_s, 196609},
        {u"196609\n"_s, 196609},
        {u" 12 "_s, 12},
        {u""_s, 0},
        {u"abc"_s, 0},
        {u"12abc"_s, 0},
        {u"-1"_s, -1},
        {u"4294967295"_s, -1},
        {u"99999999999999"_s, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WexcombeWrapper::iotTypeResult(c.output), c.value) << c.output.toStdString();
}

TEST(WexcombeWrapperOutputTest, PapStatusResultIsIdleForTheTwoIdleAnswersWithStatusZeroOnly)
{
    using Status = WexcombeWrapper::PapStatus;
    struct Case {
        int exitStatus;
        QByteArray output;
        Status status;
    };
    // The idle text is compared byte for byte, so with status 0 a missing or doubled line end
    // means Busy, as does empty output. With status 1 the output decides: some text is Busy, none
    // is Failed. Status -1 is Failed whatever was printed.
    const Case cases[] = {
        {0, "status: idle\n", Status::Idle},    {0, "status: Idle\n", Status::Idle},
        {0, "status: IDLE\n", Status::Busy},    {0, "status: idle", Status::Busy},
        {0, "status: idle\n\n", Status::Busy},  {0, "", Status::Busy},
        {1, "status: idle\n", Status::Busy},    {1, "", Status::Failed},
        {-1, "status: idle\n", Status::Failed}, {-1, "", Status::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WexcombeWrapper::papStatusResult(c.exitStatus, c.output), c.status)
            << c.exitStatus << " " << c.output.toStdString();
}

TEST(WexcombeWrapperOutputTest, HostNameWordsSetTheirKeysOnly)
{
    DestinationInfo info = node(u"First"_s, u"SampleType"_s, u"Zone A"_s);
    // The words are split at blanks. other is no known key, =7 has no key and bare has no value,
    // so all three are passed over; 2x counts as 2, whereas iotTypeResult() gives 0 for a number
    // with letters behind it.
    WexcombeWrapper::applyHostNameWords(u"hostName=first.example iotType=3 other=9 iotSubType=2x =7 bare\n"_s, info);
    EXPECT_EQ(info.hostName(), u"first.example"_s);
    EXPECT_EQ(info.iotType(), 3);
    EXPECT_EQ(info.iotSubType(), 2);
    EXPECT_EQ(info.nbpObject(), u"First"_s);
    EXPECT_FALSE(info.toDictionary().contains(u"other"_s));

    // A host name the settings could not store is left out; the other words still apply.
    const Platform::LogCapture log;
    // info keeps the values of the first call, so the old host name shows that the bad one did not
    // overwrite it. The log gives the control character in escaped form, on the only line written.
    WexcombeWrapper::applyHostNameWords(u"hostName=bad\u0001host iotType=5"_s, info);
    EXPECT_EQ(info.hostName(), u"first.example"_s);
    EXPECT_EQ(info.iotType(), 5);
    EXPECT_EQ(log.lines(), QStringList{u"##### host name ignored: bad\\u0001host"_s});
}

TEST(WexcombeDataTest, TheStandInRefusesWhatItDoesNotKnow)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool accepted;
    };
    // 65536 is the first value that no longer fits the 16 bits of a device type. The oversized
    // text is one long # comment, which would be accepted at a smaller size, so only the cap can
    // refuse it.
    const Case cases[] = {
        {"comments, blank lines and CR LF", "# data\r\n\r\nmyzone Z\r\nprinter Z\tT\tP\t1\t2\r\n", true},
        {"host name field", "printer Z\tT\tP\t1\t2\th.example\n", true},
        {"unknown key", "zones Z\n", false},
        {"too few printer fields", "printer Z\tT\tP\t1\n", false},
        {"empty printer name", "printer Z\tT\t\t1\t2\n", false},
        {"device type out of range", "printer Z\tT\tP\t65536\t0\n", false},
        {"delay not a number", "delay-ms soon\n", false},
        {"file past the cap", QByteArray(WexcombeData::kMaxFileBytes + 1, '#'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WexcombeData::parse(c.text).has_value(), c.accepted) << c.name;
    const auto data = WexcombeData::parse("myzone Z\nprinter Z\tT\tP\t1\t2\th\ndelay-ms 5\nexit-status 4\n");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->myZone, u"Z"_s);
    ASSERT_EQ(data->printers.size(), 1);
    EXPECT_EQ(data->printers[0].hostName, u"h"_s);
    EXPECT_EQ(data->delayMs, 5);
    EXPECT_EQ(data->exitStatus, 4);
}

} // namespace
