/*
 * Runs WebServiceClient queries against a simulated print server and checks the bytes sent, the
 * rows returned and the lines logged. A test loads reply data or scenario settings into
 * PrintServerSim, calls a query with the server's address, and has the outcome as soon as the call
 * returns. Two kinds of empty answer are kept apart: no value means no query was made, while an
 * empty Rows means there was nothing to give or the query failed. Timeouts are set on the class
 * and shared by all clients, so the fixture sets them before each test and changes them back
 * afterwards.
 */
#include "Common/WebService/PrintService/WebServiceClient.h"
#include "LogCapture.h"
#include "Platform/UserDefaults.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Rows = WebServiceClient::Rows;

namespace {

// The two constants enclose an operation to form the whole expected body. It is compared byte for
// byte, so spacing and attribute order matter.
constexpr char kEnvelopeStart[] = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body "
                                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";
constexpr char kEnvelopeEnd[] = "</s:Body></s:Envelope>";

class WebServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no query is tried without a
        // server.
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        WebServiceClient::setTimeouts(5.0, 10.0);
    }
    // The limits are static, so a short one set by a test would otherwise carry over to later
    // tests in the process.
    void TearDown() override { WebServiceClient::setTimeouts(30.0, 120.0); }

    // Requests are numbered from 1. The body begins after the blank line that ends the headers,
    // and the 4 skips the "\r\n\r\n" itself.
    QByteArray soapBody(int n) const
    {
        const QByteArray raw = m_sim.soapRequest(n);
        return raw.mid(raw.indexOf("\r\n\r\n") + 4);
    }

    PrintServerSim m_sim;
    WebServiceClient m_client;
};

// Each operation's envelope, byte for byte as the server received it, with the fixed headers.
TEST_F(WebServiceClientTest, SendsEachOperationsFixedEnvelope)
{
    const QString address = m_sim.host();
    struct Case {
        std::function<void()> query;
        QByteArray operation;
    };
    // The operations differ in small ways that are part of the expected bytes: initDict or dict,
    // IotId or iotId, xsd:int or xsd:unsignedInt, and the spelling IsWithouDelete. Making them
    // uniform would break the comparison. The 9 passed to GetJobResourceList reappears in its type
    // element.
    const Case cases[] = {
        {[&] { m_client.getDeviceLinkFileList(address); },
         "<getDeviceLinkFileList xmlns=\"vk:qora\"><initDict d=\"0\"><item key=\"IotId\"><val "
         "xsi:type=\"xsd:int\">1</val></item></initDict></getDeviceLinkFileList>"},
        {[&] { m_client.getCMYKInputProfileFileList(address, 0); }, "<getCMYKInputProfileList xmlns=\"vk:qora\"/>"},
        {[&] { m_client.getRGBInputProfileFileList(address); }, "<getRGBInputProfileList xmlns=\"vk:qora\"/>"},
        {[&] { m_client.getOutputProfileFileList(address, 0); },
         "<getOutputProfileList xmlns=\"vk:qora\"><iotId>1</iotId></getOutputProfileList>"},
        {[&] { m_client.getFontList(address); }, "<getFontList xmlns=\"vk:qora\"><lang>en-US</lang></getFontList>"},
        {[&] { m_client.getUserTrcProfileList(address); },
         "<getUserTrcProfileList xmlns=\"vk:qora\"><iotId>1</iotId><resourceSet>SYSTEM_DEFAULT</resourceSet>"
         "</getUserTrcProfileList>"},
        {[&] { m_client.getDensityAdjustProfileList(address); },
         "<getDensityAdjustProfileList xmlns=\"vk:qora\"><iotId>1</iotId><resourceSet>SYSTEM_DEFAULT</resourceSet>"
         "</getDensityAdjustProfileList>"},
        {[&] { m_client.getCalibFileList(address); },
         "<getCalibFileList xmlns=\"vk:qora\"><initDict d=\"0\"><item key=\"IotId\"><val "
         "xsi:type=\"xsd:unsignedInt\">1</val></item></initDict></getCalibFileList>"},
        {[&] { m_client.GetJobResourceList(address, 9); },
         "<GetJobResourceList xmlns=\"vk:qora\"><type>9</type><select>SYSTEM_DEFAULT</select></GetJobResourceList>"},
        {[&] { m_client.getColorSubstList(address); },
         "<getColorSubstListData xmlns=\"vk:qora\"><dict d=\"0\"><item key=\"IotId\"><val "
         "xsi:type=\"xsd:int\">1</val></item></dict></getColorSubstListData>"},
        {[&] { m_client.getSpotColorAllInfoListData(address); },
         "<getSpotColorAllInfoListData xmlns=\"vk:qora\"><dict d=\"0\"><item key=\"iotId\"><val "
         "xsi:type=\"xsd:unsignedInt\">1</val></item></dict></getSpotColorAllInfoListData>"},
        {[&] { m_client.getCmsSpotGetAllListData(address); },
         "<getCmsSpotGetAllListData xmlns=\"vk:qora\"><dict d=\"0\"><item key=\"Print\"><val "
         "xsi:type=\"xsd:string\">1</val></item><item key=\"ColorMode\"><val xsi:type=\"xsd:int\">1</val></item>"
         "<item key=\"ProfileType\"><val xsi:type=\"xsd:string\"/></item><item key=\"ProfileName\"><val "
         "xsi:type=\"xsd:string\"/></item><item key=\"Intent\"><val xsi:type=\"xsd:int\">2</val></item><item "
         "key=\"iotId\"><val xsi:type=\"xsd:unsignedInt\">1</val></item><item key=\"IsWithouDelete\"><val "
         "xsi:type=\"xsd:boolean\">true</val></item></dict></getCmsSpotGetAllListData>"},
        {[&] { m_client.getPrePostDeviceList(address); },
         "<getPrePostDeviceList xmlns=\"vk:qora\"><iotId>1</iotId></getPrePostDeviceList>"},
        {[&] { m_client.getJobFolderList(address); }, "<getJobFolderList xmlns=\"vk:qora\"/>"},
        {[&] { m_client.getFeederInfoList(address); },
         "<getFeederInfoList xmlns=\"vk:qora\"><iotId>1</iotId></getFeederInfoList>"},
        {[&] { m_client.getStackerInfoList(address); },
         "<getStackerInfoList xmlns=\"vk:qora\"><iotId>1</iotId></getStackerInfoList>"},
    };
    // Counts along with the server's request numbers. This works only because each query sends
    // exactly one request; an extra one would shift all later cases.
    int n = 0;
    for (const Case& c : cases) {
        c.query();
        const QByteArray expected = kEnvelopeStart + c.operation + kEnvelopeEnd;
        EXPECT_EQ(soapBody(++n), expected);
        const QByteArray raw = m_sim.soapRequest(n);
        EXPECT_TRUE(raw.startsWith("POST / HTTP/1.1\r\n")) << raw.toStdString();
        // The header is present with an empty value, which leaves a space after the colon.
        EXPECT_TRUE(raw.contains("\r\nSOAPAction: \r\n")) << raw.toStdString();
        EXPECT_TRUE(raw.contains("\r\nContent-Type: text/xml; charset=utf-8\r\n"));
        // The length is worked out from the expected body, so it also confirms that the announced
        // size is in bytes.
        EXPECT_TRUE(raw.contains("\r\nContent-Length: " + QByteArray::number(expected.size()) + "\r\n"));
        EXPECT_TRUE(raw.contains("\r\nHost: " + address.toUtf8() + "\r\n")) << raw.toStdString();
    }
}

TEST_F(WebServiceClientTest, TheFontLanguageFollowsTheFirstPreferredLanguage)
{
    // Both "ja" and "ja-JP" select ja-HJP, and other languages fall back to en-US. Case matters,
    // since "JA" also falls back.
    const std::pair<QString, QByteArray> cases[] = {
        {u"ja-JP"_s, "ja-HJP"}, {u"ja"_s, "ja-HJP"}, {u"en-GB"_s, "en-US"}, {u"fr"_s, "en-US"}, {u"JA"_s, "en-US"}};
    int n = 0;
    for (const auto& [language, lang] : cases) {
        // The preference goes into the shared defaults and is not removed here. The last case,
        // "JA", leaves a value that still selects en-US, which the envelope test above expects for
        // getFontList.
        Platform::UserDefaults::standardUserDefaults().setObject(
            Platform::PlistValue(Platform::PlistArray{Platform::PlistValue(language)}), u"AppleLanguages"_s);
        m_client.getFontList(m_sim.host());
        EXPECT_TRUE(soapBody(++n).contains("<lang>" + lang + "</lang>")) << language.toStdString();
    }
}

TEST_F(WebServiceClientTest, QueriesGiveTheirRows)
{
    // Dictionaries are written as lists of pairs, which keeps their order and allows a repeated
    // key, such as the second Type with a null value. The data also holds entries meant to yield
    // nothing: unknown keys, a loose string in the feeder list and dictionaries without the wanted
    // key.
    m_sim.setSoapData(R"({
      "getStackerInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Type","Tray"],["Other","x"],["Type",null]]}]}]],
      "getFeederInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Number","3"]]}, "loose"]}]],
      "getPrePostDeviceList": [["status","OK"],["dict",{"dict":[["Finisher","F1"],["CustomPaperArray",{"list":[
          {"dict":[["Name","Early"]]}, {"dict":[["Index","3"],["Name","Thick"]]}]}]]}]],
      "getJobFolderList": [["status","OK"],["dict",{"dict":[["FolderArray",{"list":["A",{"dict":[["Name","B"]]}]}]]}]],
      "getCmsSpotGetAllListData": [["status","OK"],["resInfo",{"list":[{"dict":[["Other","1"]]},
          {"dict":[["Name","Red"],["SpotColorC","10"]]}]}]],
      "getColorSubstListData": [["status","OK"],["resInfo",{"list":[{"dict":[["Other","1"]]},
          {"dict":[["ModifyTime","t"],["Name","n"]]}]}]],
      "getCalibFileList": [["status","OK"],["arry",{"list":[{"dict":[["TonerTarget","T"],["FileName","F"]]}]}]],
      "getOutputProfileList": [["status","OK"],["resInfo",{"list":[{"dict":[["Name","P"],["Type","ICC"]]},
          {"dict":[["Name","Q"],["Type","Colorimetry"]]}]}]],
      "getFontList": [["result","OK"],["stdFontList",{"list":[{"dict":[["DisplayName","D"],["FontName",null]]}]}],
          ["optFontList",{"list":[{"dict":[["FontName","O"]]}]}]],
      "GetJobResourceList": [["status","OK"],["resInfo",{"list":[{"dict":[["JobRecListName","J"]]}]}]]
    })");
    const QString a = m_sim.host();
    // A row holds the value first and the key second. The key Other and the null Type add no row.
    EXPECT_EQ(m_client.getStackerInfoList(a), Rows({{u"Tray"_s, u"Type"_s}}));
    EXPECT_EQ(m_client.getFeederInfoList(a), Rows({{u"3"_s, u"Number"_s}}));
    // This query and the next read the same getPrePostDeviceList reply: one takes the Finisher
    // entry, the other the custom papers. The paper named Early has no Index and gives no row,
    // while index 3 and the name Thick are joined into "3-Thick".
    EXPECT_EQ(m_client.getDeviceList(a), Rows({{u"F1"_s, u"Finisher"_s}}));
    EXPECT_EQ(m_client.getPrePostDeviceList(a), Rows({{u"3-Thick"_s, u"Custom_Off_Uncoated_Off_None_3"_s}}));
    // The first row is fixed and does not come from the reply. A folder may be a plain string or a
    // dictionary with a Name, and either way the name fills both cells.
    EXPECT_EQ(m_client.getJobFolderList(a), Rows({{u"#共通"_s, u""_s}, {u"A"_s, u"A"_s}, {u"B"_s, u"B"_s}}));
    // An entry without a Name is left out here, whereas the colour substitution list below keeps
    // an empty row for an entry with none of its keys.
    EXPECT_EQ(m_client.getCmsSpotGetAllListData(a), Rows({{u"Red"_s, u"10"_s}}));
    EXPECT_EQ(m_client.getColorSubstList(a), Rows({{}, {u"t"_s, u"n"_s}}));
    EXPECT_EQ(m_client.getCalibFileList(a), Rows({{u"F"_s, u"T"_s}}));
    // The second argument filters by the Type entry: 1 keeps ICC, 0 keeps Colorimetry, and 2
    // matches neither.
    EXPECT_EQ(m_client.getOutputProfileFileList(a, 1), Rows({{u"P"_s}}));
    EXPECT_EQ(m_client.getOutputProfileFileList(a, 0), Rows({{u"Q"_s}}));
    EXPECT_EQ(m_client.getOutputProfileFileList(a, 2), Rows());
    // Standard fonts come before optional ones. A FontName that is present but null gives an empty
    // cell, while the missing DisplayName of the second font gives no cell.
    EXPECT_EQ(m_client.getFontList(a), Rows({{u"D"_s, u""_s}, {u"O"_s}}));
    EXPECT_EQ(m_client.GetJobResourceList(a, 2), Rows({{u"J"_s}}));
    // No data was set for this operation, and the result is an empty list rather than no value.
    EXPECT_EQ(m_client.getDeviceLinkFileList(a), Rows());
}

TEST_F(WebServiceClientTest, FailuresGiveFewerRowsAndTheirLogLines)
{
    // Each operation has one valid row, so an empty result in the table below comes from the
    // scenario and not from missing data.
    m_sim.setSoapData(R"({"getStackerInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Type","T"]]}]}]],
                          "getFeederInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Number","1"]]}]}]],
                          "GetJobResourceList": [["status","OK"],["resInfo",{"list":[{"dict":[["JobRecListName","J"]]}]}]]})");
    struct Case {
        const char* name;
        QString operation;
        QHash<QString, QString> scenario;
        std::function<std::optional<Rows>()> query;
        Rows rows;
        QString logLine; // empty: no line at all
    };
    const QString a = m_sim.host();
    const auto stacker = [&] { return m_client.getStackerInfoList(a); };
    const auto feeder = [&] { return m_client.getFeederInfoList(a); };
    const auto jobs = [&] { return m_client.GetJobResourceList(a, 2); };
    const Rows stackerRows{{u"T"_s, u"Type"_s}};
    const Rows jobRows{{u"J"_s}};
    // An HTTP status of 500 does not matter as long as the body decodes. A status of Error is
    // logged by the stacker query as 41, its code in the service table, while a missing status
    // gives no rows and no line. The job query also looks at its detail: a missing status is
    // accepted with detail 0, but a detail of 3 fails even when the status is OK.
    const Case cases[] = {
        {"fault", u"getStackerInfoList"_s, {{u"soap-reply"_s, u"fault"_s}}, stacker, {}, {}},
        {"fault under another prefix",
         u"getStackerInfoList"_s,
         {{u"soap-reply"_s, u"fault-other-prefix"_s}},
         stacker,
         {},
         {}},
        {"status not OK, logged",
         u"getStackerInfoList"_s,
         {{u"soap-status"_s, u"Error"_s}},
         stacker,
         {},
         u"###PrintService error: 41"_s},
        {"status missing, silent", u"getFeederInfoList"_s, {{u"soap-status"_s, u"-"_s}}, feeder, {}, {}},
        {"HTTP 500 with a valid body", u"getStackerInfoList"_s, {{u"status"_s, u"500"_s}}, stacker, stackerRows, {}},
        {"malformed",
         u"getStackerInfoList"_s,
         {{u"soap-reply"_s, u"malformed"_s}},
         stacker,
         {},
         u"###Response: Error Domain=PrintServiceResponseXML Code=1 \"Errors while parsing returned XML\""_s},
        {"empty body",
         u"getFeederInfoList"_s,
         {{u"soap-reply"_s, u"empty"_s}},
         feeder,
         {},
         u"###Response: Error Domain=PrintServiceResponseXML Code=1"_s},
        {"untyped items", u"getStackerInfoList"_s, {{u"soap-reply"_s, u"untyped"_s}}, stacker, {}, {}},
        {"closed", u"getStackerInfoList"_s, {{u"soap-reply"_s, u"close"_s}}, stacker, {}, u"###ResponseError:\n"_s},
        {"authentication",
         u"getStackerInfoList"_s,
         {{u"soap-reply"_s, u"auth"_s}},
         stacker,
         {},
         u"Error Domain=Connection Authentication Code=0 \"Authentication Error\""_s},
        {"job status 0 with detail 0",
         u"GetJobResourceList"_s,
         {{u"soap-status"_s, u"-"_s}, {u"soap-ndetail"_s, u"0"_s}},
         jobs,
         jobRows,
         {}},
        {"job status 0 without detail",
         u"GetJobResourceList"_s,
         {{u"soap-status"_s, u"-"_s}},
         jobs,
         {},
         u"###Failed to get status."_s},
        {"job detail 3", u"GetJobResourceList"_s, {{u"soap-ndetail"_s, u"3"_s}}, jobs, {}, u"###Detail is not 0."_s},
        {"job status not OK",
         u"GetJobResourceList"_s,
         {{u"soap-status"_s, u"Error"_s}},
         jobs,
         {},
         u"###status is not OK."_s},
    };
    for (const Case& c : cases) {
        // Scenario settings persist in the simulator, so those of the previous case have to go
        // first. The operation name in front of the key limits a setting to that operation.
        m_sim.clearScenario();
        for (auto it = c.scenario.cbegin(); it != c.scenario.cend(); ++it)
            m_sim.setScenario(c.operation + u'.' + it.key(), it.value());
        // A new capture for each case, made before the query, so that lines from earlier cases
        // cannot satisfy or spoil the check.
        const Platform::LogCapture log;
        EXPECT_EQ(c.query(), c.rows) << c.name;
        // An empty logLine is a strict demand that nothing is logged; otherwise the expected text
        // has to be found and further lines are allowed.
        if (c.logLine.isEmpty())
            EXPECT_TRUE(log.lines().isEmpty()) << c.name << ": " << log.lines().join(u'|').toStdString();
        else
            EXPECT_TRUE(log.contains(c.logLine)) << c.name << ": " << log.lines().join(u'|').toStdString();
    }
    // Log entries consist of a number, the operation and the HTTP status. The leading space in the
    // filter makes the operation name match from its start.
    EXPECT_EQ(m_sim.soapLog().filter(u" getStackerInfoList 200"_s).size() >= 2, true);
}

// A server that asks for authentication is answered once with the empty credential; a second
// challenge is the failure.
TEST_F(WebServiceClientTest, AChallengeIsAnsweredOnceWithTheEmptyCredential)
{
    struct Case {
        const char* name;
        QString reply;
        std::optional<Rows> rows;
        QStringList log;
    };
    // Both cases send exactly two requests, the first answered with 401. The second reply decides:
    // 200 gives the row, while another 401 ends the query with an empty list instead of a third
    // attempt.
    const Case cases[] = {
        {"the empty credential accepted",
         u"auth-empty"_s,
         Rows({{u"3"_s, u"Number"_s}}),
         {u"0001 getFeederInfoList 401"_s, u"0002 getFeederInfoList 200"_s}},
        {"challenged again", u"auth"_s, Rows(), {u"0001 getFeederInfoList 401"_s, u"0002 getFeederInfoList 401"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate server for each case starts its log at 0001 and its request count at zero,
        // which the exact comparisons below rely on.
        PrintServerSim sim;
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        sim.setSoapData(R"({"getFeederInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Number","3"]]}]}]]})");
        sim.setScenario(u"soap-reply"_s, c.reply);
        EXPECT_EQ(m_client.getFeederInfoList(sim.host()), c.rows);
        EXPECT_EQ(sim.soapLog(), c.log);
        ASSERT_EQ(sim.soapRequestCount(), 2);
        // The first request must go out without credentials. It is put in lower case before the
        // search because header names ignore case.
        EXPECT_FALSE(sim.soapRequest(1).toLower().contains("\r\nauthorization:")) << sim.soapRequest(1).toStdString();
        EXPECT_TRUE(sim.soapRequest(2).contains("\r\nAuthorization: Basic Og==\r\n"))
            << sim.soapRequest(2).toStdString();
    }
}

// Tries to listen on ::1, with port 0 letting the system choose a free one. The socket closes when
// probe goes out of scope.
bool hasIPv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

// A destination may hold an IPv6 address in brackets and without a port.
TEST_F(WebServiceClientTest, ABracketedIPv6AddressWithoutAPortReachesTheServer)
{
    // A machine without IPv6 cannot show anything about the client, so the test is skipped instead
    // of failing.
    if (!hasIPv6Loopback())
        GTEST_SKIP() << "this machine has no IPv6 loopback address (::1)";
    PrintServerSim v6(u"::1"_s);
    ASSERT_TRUE(v6.start()) << v6.errorString().toStdString();
    v6.setSoapData(R"({"getFeederInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Number","3"]]}]}]]})");
    // The server takes the bare address, but the query needs the brackets: without them, the
    // colons could not be told from the one before a port.
    EXPECT_EQ(m_client.getFeederInfoList(u"[::1]"_s), Rows({{u"3"_s, u"Number"_s}}));
    ASSERT_EQ(v6.soapRequestCount(), 1);
    EXPECT_TRUE(v6.soapRequest(1).startsWith("POST / HTTP/1.1\r\n")) << v6.soapRequest(1).toStdString();
}

TEST_F(WebServiceClientTest, NoAddressMakesNoQuery)
{
    const Platform::LogCapture log;
    // No value, as opposed to an empty list, tells the caller that nothing was sent. This query
    // stays silent about the missing address, while getDeviceList below logs a line, so the order
    // of these checks matters for the shared log.
    EXPECT_EQ(m_client.getStackerInfoList(QString()), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(m_client.getDeviceList(QString()), std::nullopt);
    EXPECT_TRUE(log.contains(u"###アドレスが指定されていない"_s));
    EXPECT_EQ(m_sim.soapRequestCount(), 0);
    // An address that forms no URL is a transport failure: an empty list.
    EXPECT_EQ(m_client.getStackerInfoList(u"bad/host"_s), Rows());
}

TEST_F(WebServiceClientTest, AQueryStartedDuringASlowReplyRunsInsideItsWait)
{
    m_sim.setSoapData(R"({"getFeederInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Number","1"]]}]}]]})");
    m_sim.setScenario(u"getStackerInfoList.delay-ms"_s, u"500"_s);
    std::optional<Rows> nested;
    // The timer fires after 50 ms, while the query below waits for a reply delayed by 500 ms. It
    // can do so only if that wait runs the event loop; a blocking wait would leave nested without
    // a value when the outer query returns. The nested query uses a client of its own.
    QTimer::singleShot(50, [&] { nested = WebServiceClient().getFeederInfoList(m_sim.host()); });
    // No stacker data was set, so the delayed reply gives an empty list. The row of the nested
    // query must not turn up here.
    EXPECT_EQ(m_client.getStackerInfoList(m_sim.host()), Rows());
    EXPECT_EQ(nested, Rows({{u"1"_s, u"Number"_s}}));
}

TEST_F(WebServiceClientTest, ASlowReplyEndsAtTheIdleLimit)
{
    // The reply takes 2 seconds, which is beyond the first limit of 0.2 and well within the second
    // of 10, so only the first can end the query. The caller sees an empty list, and the log line
    // is what tells a timeout from a reply without rows.
    WebServiceClient::setTimeouts(0.2, 10.0);
    m_sim.setScenario(u"delay-ms"_s, u"2000"_s);
    const Platform::LogCapture log;
    EXPECT_EQ(m_client.getStackerInfoList(m_sim.host()), Rows());
    EXPECT_TRUE(log.contains(u"###ResponseError:\nError Domain=UrlLoader"_s));
}

} // namespace
