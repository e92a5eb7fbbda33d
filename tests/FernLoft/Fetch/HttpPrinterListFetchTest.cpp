/*
 * Checks the fetching of a server's printer list, first the helpers on their own and then the
 * whole path against a simulated server. A reply is split into names, names without an accepted
 * product code or unfit for storage are dropped, and the ones left become copies of the working
 * destination with the object replaced. The fixture starts the server before it fills in that
 * destination, since the zone holds the server's host and port. Failures are told apart by code,
 * though they share one alert.
 */
#include "FernLoft/Fetch/HttpPrinterListFetch.h"

#include "Common/AppPreference.h"
#include "LogCapture.h"
#include "Platform/Bundle.h"
#include "Platform/HttpStream.h"
#include "Platform/XmlPropertyListWriter.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Failure = HttpPrinterListFetch::Failure;

namespace {

const QStringList kSample{u"SMP01"_s};

TEST(HttpPrinterListFetchTest, ParsePrintersTakesEachNameUpToItsCarriageReturn)
{
    struct Case {
        const char* name;
        QString value;
        QStringList printers;
    };
    // A slash ends an entry and a carriage return ends the name, with the state behind it ignored.
    // Blanks and line ends in front of an entry are skipped first, so an entry starting with a
    // carriage return gives idle as its name instead of an empty one.
    const Case cases[] = {
        {"two entries with states", u"SMP01A\ridle/SMP01B\rbusy/"_s, {u"SMP01A"_s, u"SMP01B"_s}},
        {"leading blanks and line ends", u" \n\tSMP01A/ \r\nSMP01B/"_s, {u"SMP01A"_s, u"SMP01B"_s}},
        {"empty entries", u"//SMP01A///"_s, {u"SMP01A"_s}},
        {"a last entry without its slash", u"SMP01A/SMP01B"_s, {u"SMP01A"_s, u"SMP01B"_s}},
        {"an entry that is only a state", u"\ridle/"_s, {u"idle"_s}},
        {"a name with a blank inside", u"SMP01My printer\r/"_s, {u"SMP01My printer"_s}},
        {"nothing", u""_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpPrinterListFetch::_parsePrinters(c.value), c.printers) << c.name;
}

TEST(HttpPrinterListFetchTest, CheckNameWantsAnAcceptedCodeFollowedByAName)
{
    struct Case {
        const char* name;
        QString printer;
        QStringList codes;
        bool kept;
    };
    // The code alone is no name, and an empty code must not match as the beginning of everything.
    // A blank right after the code is refused because it would come first in the object name once
    // the code is cut off, while one at the end stays.
    const Case cases[] = {
        {"accepted code and a name", u"SMP01Sample"_s, kSample, true},
        {"second of two codes", u"SMP02Sample"_s, {u"SMP01"_s, u"SMP02"_s}, true},
        {"another product", u"OTH01Sample"_s, kSample, false},
        {"the code alone", u"SMP01"_s, kSample, false},
        {"no accepted code at all", u"SMP01Sample"_s, {}, false},
        {"an empty code accepts nothing", u"SMP01Sample"_s, {u""_s}, false},
        {"a TAB would break the text form", u"SMP01Sam\tple"_s, kSample, false},
        {"a line feed", u"SMP01Sam\nple"_s, kSample, false},
        {"a carriage return", u"SMP01Sam\rple"_s, kSample, false},
        {"a control character the settings file cannot hold", u"SMP01Bad\u0001Name"_s, kSample, false},
        {"DEL", u"SMP01Bad\u007fName"_s, kSample, false},
        {"a C1 control", u"SMP01Bad\u0085Name"_s, kSample, false},
        {"a line separator", u"SMP01Bad\u2028Name"_s, kSample, false},
        {"a leading blank the text form would drop", u"SMP01 Name"_s, kSample, false},
        {"a trailing blank the text form keeps", u"SMP01Name "_s, kSample, true},
        {"a control character in the code", u"SMP0\u0001Name"_s, kSample, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpPrinterListFetch::_checkName(c.printer, c.codes), c.kept) << c.name;

    // Captures from here on, so refusals from the table above are not counted. A name with another
    // product's code stays silent even when it holds a bad character; an accepted code with the
    // same fault is logged, with the control character written as an escape.
    const Platform::LogCapture log;
    HttpPrinterListFetch::_checkName(u"OTH01Bad\u0001Name"_s, kSample);
    EXPECT_TRUE(log.lines().isEmpty()) << "another product's printer is no refusal";
    HttpPrinterListFetch::_checkName(u"SMP01Bad\u0001Name"_s, kSample);
    EXPECT_EQ(log.lines(), QStringList{u"##### printer left out for its name: SMP01Bad\\u0001Name"_s});
}

TEST(HttpPrinterListFetchTest, ServerAddressKeepsThePortAndThePlainZone)
{
    struct Case {
        QString typed;
        QString kept;
    };
    // The port is read as a number, so 080 comes back as 80, while the case of the host is kept.
    // An IPv6 zone such as %en0 stays unencoded. A blank in the host or a port of 0 gives no
    // address.
    const Case cases[] = {
        {u"printserver"_s, u"printserver"_s},
        {u"192.0.2.7:8080"_s, u"192.0.2.7:8080"_s},
        {u"Printserver.Example:080"_s, u"Printserver.Example:80"_s},
        {u"fe80::1%en0"_s, u"fe80::1%en0"_s},
        {u"[fe80::1%en0]:631"_s, u"[fe80::1%en0]:631"_s},
        {u"bad host"_s, QString()},
        {u"host:0"_s, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpPrinterListFetch::serverAddressOf(c.typed), c.kept) << c.typed.toStdString();
}

TEST(HttpPrinterListFetchTest, EveryFailureShowsTheSameAlert)
{
    // Success has no message key, which is why the loop below leaves None out.
    EXPECT_TRUE(HttpPrinterListFetch::alertMessageKey(Failure::None).isNull());
    for (Failure failure :
         {Failure::NoUrl, Failure::TimedOut, Failure::NoReply, Failure::NoPrinterList, Failure::NoAcceptedPrinter})
        EXPECT_EQ(HttpPrinterListFetch::alertMessageKey(failure), u"msgHttpCantGetPrinterList"_s);
}

class HttpPrinterListFetchServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        m_working.setHttpDestinationName(u"Office"_s);
        m_working.setNbpZone(m_sim.hostPort());
        m_working.setNbpType(u"http"_s);
        // Differs from the names the tests expect back, so a fetched printer that kept it would be
        // noticed.
        m_working.setNbpObject(u"earlier"_s);
        m_working.setUserName(u"alice"_s);
        m_working.setPassword(u"secret"_s);
    }
    HttpPrinterListFetch::Result fetch()
    {
        // Reads m_working at the time of the call, so a test can change the zone between two
        // fetches.
        return HttpPrinterListFetch::_taskGetPrinterList(
            m_working, AppPreference::sharedInstance().supportedIotTypesWithAppName());
    }

    PrintServerSim m_sim;
    DestinationInfo m_working;
    const Platform::HttpStream::Limits m_savedLimits = Platform::HttpStream::defaultLimits();
};

TEST_F(HttpPrinterListFetchServerTest, OnePrinterIsACopyOfTheWorkingDestination)
{
    const HttpPrinterListFetch::Result result = fetch();
    ASSERT_TRUE(result.succeeded()) << HttpPrinterListFetch::failureName(result.failure).toStdString();
    ASSERT_EQ(result.printers.size(), 1);
    const DestinationInfo& printer = result.printers.first();
    EXPECT_EQ(printer.nbpObject(), u"Sample"_s);
    EXPECT_EQ(printer.nbpZone(), m_sim.hostPort()) << "the port stays, so jobs go where the list came from";
    EXPECT_EQ(printer.nbpType(), u"http"_s);
    EXPECT_EQ(printer.httpDestinationName(), u"Office"_s);
    EXPECT_EQ(printer.password(), u"secret"_s);

    // The list takes a single request, and request() counts from 1. The blank line before
    // X_PROTOCOL ends the headers, so the form fields are the whole body.
    ASSERT_EQ(m_sim.requestCount(), 1);
    const QByteArray request = m_sim.request(1);
    EXPECT_TRUE(request.startsWith("POST /cgi-bin/fernquill.exe HTTP/1.0\r\n")) << request.toStdString();
    EXPECT_TRUE(request.endsWith("\r\n\r\nX_PROTOCOL=140&X_COMMAND=FQ_GETPRINTERLIST&")) << request.toStdString();
    EXPECT_FALSE(request.contains("alice")) << "no request sends the login";
}

TEST_F(HttpPrinterListFetchServerTest, OtherProductsAreFilteredOut)
{
    struct Case {
        const char* name;
        QString printers;
        QStringList objects;
        Failure failure;
    };
    // The accepted code is cut off after the check, so SMP01First arrives as First. One unfit name
    // does not spoil the list, but when none is left the fetch fails.
    const Case cases[] = {
        {"several offered", u"SMP01First,OTH01Other,SMP01Second"_s, {u"First"_s, u"Second"_s}, Failure::None},
        {"only other products", u"OTH01Other,XYZ99More"_s, {}, Failure::NoAcceptedPrinter},
        {"no printer at all", u","_s, {}, Failure::NoAcceptedPrinter},
        {"a name the settings could not store", u"SMP01Bad\u0001Name,SMP01Good"_s, {u"Good"_s}, Failure::None},
        {"only names the settings could not store",
         u"SMP01Bad\u0001Name,SMP01Line\u2028Break"_s,
         {},
         Failure::NoAcceptedPrinter},
    };
    for (const Case& c : cases) {
        m_sim.setScenario(u"printers"_s, c.printers);
        const HttpPrinterListFetch::Result result = fetch();
        EXPECT_EQ(result.failure, c.failure) << c.name;
        QStringList objects;
        for (const DestinationInfo& printer : result.printers)
            objects << printer.nbpObject();
        EXPECT_EQ(objects, c.objects) << c.name;
        // An empty result from the writer would mean that the record cannot be stored as a
        // property list.
        for (const DestinationInfo& printer : result.printers)
            EXPECT_FALSE(Platform::XmlPropertyListWriter::write(Platform::PlistValue(printer.toDictionary())).isEmpty())
                << c.name << ": every offered printer can be saved";
    }
}

TEST_F(HttpPrinterListFetchServerTest, TransportFailuresAreToldApart)
{
    // Takes the default limits and shortens two of them to 300 ms, so the answer delayed by 1500
    // ms times out without a long wait.
    Platform::HttpStream::Limits limits = m_savedLimits;
    limits.firstDataMs = 300;
    limits.idleMs = 300;
    Platform::HttpStream::setDefaultLimits(limits);

    m_sim.setScenario(u"status"_s, u"500"_s);
    EXPECT_EQ(fetch().failure, Failure::NoReply) << "status 500";
    // Drops the status 500, so that the next fetch fails on the delay alone.
    m_sim.clearScenario();
    m_sim.setScenario(u"delay-ms"_s, u"1500"_s);
    EXPECT_EQ(fetch().failure, Failure::TimedOut) << "no answer within the limit";
    m_sim.clearScenario();
    m_sim.setScenario(u"result"_s, u"1"_s);
    m_sim.setScenario(u"printers"_s, u""_s);
    EXPECT_EQ(fetch().failure, Failure::NoAcceptedPrinter) << "an error result without printers";
    // Blanks cannot be part of a host name, so no URL can be made from this zone.
    m_working.setNbpZone(u"no such host"_s);
    EXPECT_EQ(fetch().failure, Failure::NoUrl);
}

} // namespace
