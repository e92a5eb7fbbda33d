/*
 * Sends HTTP requests to a simulated print server and checks both ends: the raw bytes the
 * simulator recorded, and the reply or failure the caller gets back. The fixture starts a new
 * simulator for each test and changes the default stream limits; scenario settings, made before a
 * send, choose how the simulator misbehaves. Requests go out in a form that returns a dictionary
 * and an error type, a form whose failure carries a kind, or step by step: body and headers,
 * stream, open, read. The parsing, URL and address tests at the end need no server.
 */
#include "Common/QZHTTPRequest.h"

#include "FernLoft/DestinationInfo.h"
#include "FullBacklogListener.h"
#include "LogCapture.h"
#include "Platform/SystemProxySettings.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using Platform::HttpStream;
using Platform::PlistDict;
using Platform::PlistValue;
using Platform::SystemProxySettings;

namespace {

// Short limits, so that no test waits long for a time-out.
class ShortLimits {
public:
    // Guards may be nested if they are destroyed in reverse order, since each one puts back what
    // it found. A test's 400/400 guard inside the fixture's 10,000/2,000 guard gives back
    // 10,000/2,000, and the fixture's guard then gives back the original values. Both parameters
    // are in milliseconds.
    explicit ShortLimits(int firstDataMs = 400, int idleMs = 400) : m_saved(HttpStream::defaultLimits())
    {
        // Starting from a copy keeps the limits not named here, such as the overall reply time and
        // the body size, as they were.
        HttpStream::Limits limits = m_saved;
        limits.connectMs = 5'000;
        limits.writeStallMs = 5'000;
        limits.firstDataMs = firstDataMs;
        limits.idleMs = idleMs;
        HttpStream::setDefaultLimits(limits);
    }
    ~ShortLimits() { HttpStream::setDefaultLimits(m_saved); }

private:
    HttpStream::Limits m_saved;
};

// Spells out the expected head in full, so that a change in header order, letter case or line ends
// fails the comparison. bodyLength counts bytes, not characters. The head ends with its empty
// line, so callers append the body directly.
QByteArray cgiHead(const PrintServerSim& sim, qsizetype bodyLength)
{
    return "POST /cgi-bin/fernquill.exe HTTP/1.0\r\nContent-Length: " + QByteArray::number(bodyLength) +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nPragma: No-cache\r\n"
           "X-QORA-Language: Japanese\r\nHost: " +
           sim.hostPort().toLatin1() + "\r\n\r\n";
}

class QZHTTPRequestTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test talks to a simulator that
    // did not start.
    void SetUp() override { ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString(); }
    // Call only after SetUp, because the address includes the port of the started simulator. The
    // optional is dereferenced without a check.
    QUrl cgiUrl() const { return *QZHTTPRequest::fernQuillCgiUrl(m_sim.hostPort()); }
    // The result ends in "&", as in "X_PROTOCOL=140&X_COMMAND=FQ_END&", so tests can append
    // parameters with a plain "+".
    QString command(const char* name) const
    {
        return QZHTTPRequest::commandString(QString::fromLatin1(name), kFernQuillHttpCmdVer);
    }

    // Generous enough that a loaded machine never turns a reply into a time-out; the tests of the
    // limits shorten them themselves.
    ShortLimits m_limits{10'000, 2'000};
    // Declared after the limits, so it is destroyed before they are put back.
    PrintServerSim m_sim;
};

// The order of the cases matters. FQ_END names session 1, which FQ_START opened just before it.
// FQ_CANCEL names session 7, which no case started, and gets result 1; that is still a complete
// reply, not a failed request. The command without parameters keeps its final "&" on the wire.
TEST_F(QZHTTPRequestTest, CommandBodiesGoOnTheWireByteForByte)
{
    struct Case {
        const char* command;
        QString parameters;
        QByteArray body;
        PlistDict reply;
    };
    const Case cases[] = {
        {"FQ_ISSTART",
         u"X_PRINTER=Sample"_s,
         "X_PROTOCOL=140&X_COMMAND=FQ_ISSTART&X_PRINTER=Sample",
         {{u"Y_RESULT"_s, u"0"_s}, {u"Y_ISSTART"_s, u"1"_s}}},
        {"FQ_START",
         u"X_PRINTER=Sample&X_CLIENT=MacOS_X/10.15.0&JJN=R%C3%A9sum%C3%A9&"_s,
         "X_PROTOCOL=140&X_COMMAND=FQ_START&X_PRINTER=Sample&X_CLIENT=MacOS_X/10.15.0&JJN=R%C3%A9sum%C3%A9&",
         {{u"Y_RESULT"_s, u"0"_s}, {u"Y_SESSION"_s, u"1"_s}}},
        {"FQ_END", u"X_SESSION=1"_s, "X_PROTOCOL=140&X_COMMAND=FQ_END&X_SESSION=1", {{u"Y_RESULT"_s, u"0"_s}}},
        {"FQ_CANCEL", u"X_SESSION=7"_s, "X_PROTOCOL=140&X_COMMAND=FQ_CANCEL&X_SESSION=7", {{u"Y_RESULT"_s, u"1"_s}}},
        {"FQ_GETPRINTERLIST",
         QString(),
         "X_PROTOCOL=140&X_COMMAND=FQ_GETPRINTERLIST&",
         {{u"Y_RESULT"_s, u"0"_s}, {u"Y_PRINTER"_s, u"SMP01Sample\ridle/"_s}}},
    };
    // The simulator numbers its requests from 1 in order of arrival, so the counter is raised
    // before each look-up.
    int n = 0;
    for (const Case& c : cases) {
        int errType = 0;
        const auto reply = QZHTTPRequest::sendRequest(command(c.command) + c.parameters, cgiUrl(), nullptr, &errType);
        ASSERT_TRUE(reply) << c.command;
        EXPECT_EQ(*reply, c.reply) << c.command;
        EXPECT_EQ(m_sim.request(++n), cgiHead(m_sim, c.body.size()) + c.body) << c.command;
    }
    // Of the start parameters only the part after X_PRINTER and X_CLIENT becomes the job's
    // options, and it is stored still percent-encoded.
    EXPECT_EQ(m_sim.jobFile(1, u"options.txt"_s), "JJN=R%C3%A9sum%C3%A9&");
}

TEST_F(QZHTTPRequestTest, ImageBodyCarriesTheChunkRawAfterItsTextPart)
{
    // Opens session 1, which the image command below refers to.
    ASSERT_TRUE(QZHTTPRequest::sendRequest(command("FQ_START") + u"X_PRINTER=Sample&X_CLIENT=MacOS_X/1.0.0&"_s,
                                           cgiUrl(), nullptr, nullptr));
    // Data that looks like parameters must not be split or read as such.
    const QByteArray chunk = QByteArray("a&X_FILEDATA=b&X_FILESIZE=1&\r\n\0\xff", 31) + QByteArray(1000, '\x7f');
    // X_FILEDATA has to be the last parameter, because the chunk runs to the end of the body.
    // X_FILESIZE gives its length in bytes, here 31 + 1000 = 1031.
    const QByteArray body = command("FQ_IMAGE").toLatin1() +
                            "X_SESSION=1&X_FILEPOS=0&X_FILESIZE=" + QByteArray::number(chunk.size()) +
                            "&X_FILEDATA=" + chunk;
    // The body is passed as bytes, since a chunk is binary data and must not pass through a text
    // encoding on its way out.
    const auto reply = QZHTTPRequest::sendRequestByData(body, cgiUrl(), nullptr, nullptr);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value(u"Y_RESULT"_s), PlistValue(u"0"_s));
    // The start command was request 1 of this simulator, so the image is request 2.
    EXPECT_EQ(m_sim.request(2), cgiHead(m_sim, body.size()) + body);
    EXPECT_EQ(m_sim.jobFile(1, u"document"_s), chunk);
}

// Runs each scenario twice, the second time with a null error-type pointer, which has to be
// accepted on failure too.
TEST_F(QZHTTPRequestTest, EachFailureGivesNoReplyAndOnlyATimeOutMarksTheErrorType)
{
    struct Case {
        const char* name;
        QString key;
        QString value;
        int errType;
    };
    const Case cases[] = {
        {"closed on accept", u"close-on-accept"_s, u"1"_s, 0},
        {"dropped while sending", u"drop-after-request-bytes"_s, u"30"_s, 0},
        {"dropped in the reply head", u"drop-after-reply-bytes"_s, u"10"_s, 0},
        {"garbage", u"garbage"_s, u"1"_s, 0},
        {"status 500 with a body", u"status"_s, u"500"_s, 0},
        {"status 404", u"status"_s, u"404"_s, 0},
        {"stalled", u"delay-ms"_s, u"3000"_s, -1},
    };
    // Needed for the stalled case: its answer comes after 3,000 ms, which the fixture's 10 s limit
    // would wait out, while 400 ms turns it into a time-out.
    const ShortLimits quick;
    for (const Case& c : cases) {
        // Clears the setting of the previous case, so that each failure is produced by its own
        // scenario alone.
        m_sim.clearScenario();
        m_sim.setScenario(c.key, c.value);
        // Set anew for each case; otherwise a -1 could come from an earlier case.
        int errType = 0;
        EXPECT_FALSE(QZHTTPRequest::sendRequest(command("FQ_ISSTART"), cgiUrl(), nullptr, &errType)) << c.name;
        EXPECT_EQ(errType, c.errType) << c.name;
        EXPECT_FALSE(QZHTTPRequest::sendRequest(command("FQ_ISSTART"), cgiUrl(), nullptr, nullptr)) << c.name;
    }
}

TEST_F(QZHTTPRequestTest, AConnectionThatNeverOpensIsATimeOut)
{
    // With its queue of pending connections full, the listener neither accepts nor refuses a new
    // one, so the attempt stays open until the connect limit ends it.
    const FullBacklogListener listener;
    ASSERT_TRUE(listener.isFull()) << "the kernel accepted every connection attempt";
    // Only the connect limit changes here. The fixture's guard restores the original defaults when
    // the test is over, so no second guard is needed.
    HttpStream::Limits limits = HttpStream::defaultLimits();
    limits.connectMs = 300;
    HttpStream::setDefaultLimits(limits);
    const auto url = QZHTTPRequest::fernQuillCgiUrl(u"127.0.0.1:"_s + QString::number(listener.port()));
    ASSERT_TRUE(url);

    int errType = 0;
    EXPECT_FALSE(QZHTTPRequest::sendRequest(command("FQ_ISSTART"), *url, nullptr, &errType));
    EXPECT_EQ(errType, -1);
    // The error type says only that some limit ran out; this form shows that it was the one for
    // connecting.
    const auto reply = QZHTTPRequest::sendCommandText(command("FQ_ISSTART"), *url, nullptr);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.failure().kind, Platform::TransportFailure::Kind::ConnectTimeout);
}

TEST_F(QZHTTPRequestTest, ARefusedConnectionIsLoggedAndFailsWithoutTimeOut)
{
    // Created before the request, so that the line written during the failed open is caught.
    const Platform::LogCapture log;
    int errType = 0;
    // Nothing is expected to listen on port 1, so the attempt is refused at once instead of
    // running into a limit.
    const QUrl refused = *QZHTTPRequest::fernQuillCgiUrl(m_sim.host() + u":1"_s);
    EXPECT_FALSE(QZHTTPRequest::sendRequest(command("FQ_ISSTART"), refused, nullptr, &errType));
    EXPECT_EQ(errType, 0);
    EXPECT_TRUE(log.contains(u"##### openStream posixError:<Connection refused>"_s))
        << log.lines().join(u'|').toStdString();
}

TEST_F(QZHTTPRequestTest, RepliesInPiecesAreParsedWhole)
{
    // Eight pieces have seven pauses of 60 ms, about 420 ms in all. Each pause is well below the
    // idle limit of 2,000 ms, so the reader must go on after each of them.
    const ShortLimits patient(5'000, 2'000);
    // With "1" the reply ends at its Content-Length; with "0" the header is left out and the close
    // of the connection ends the reply.
    for (const QString& withLength : {u"1"_s, u"0"_s}) {
        m_sim.clearScenario();
        m_sim.setScenario(u"pieces"_s, u"8"_s);
        m_sim.setScenario(u"pause-ms"_s, u"60"_s);
        m_sim.setScenario(u"content-length"_s, withLength);
        const auto reply =
            QZHTTPRequest::sendRequest(command("FQ_ISSTART") + u"X_PRINTER=Sample"_s, cgiUrl(), nullptr, nullptr);
        ASSERT_TRUE(reply) << withLength.toStdString();
        EXPECT_EQ(*reply, (PlistDict{{u"Y_RESULT"_s, u"0"_s}, {u"Y_ISSTART"_s, u"1"_s}}));
    }
}

TEST_F(QZHTTPRequestTest, APauseLongerThanTheIdleLimitEndsTheReplyWithWhatCame)
{
    // Only the idle limit is short: 400 ms against a pause of 5,000 ms. The first data may take up
    // to 10 s, so a slow start cannot be mistaken for the pause.
    const ShortLimits quickIdle(10'000, 400);
    // The long printer name makes the reply big enough for the first of its two pieces to hold the
    // whole head and the start of the list.
    m_sim.setScenario(u"printers"_s, u"SMP01"_s + QString(400, u'A'));
    m_sim.setScenario(u"content-length"_s, u"0"_s);
    m_sim.setScenario(u"pieces"_s, u"2"_s);
    m_sim.setScenario(u"pause-ms"_s, u"5000"_s);
    // Done step by step to get the raw reply bytes, which show where the text was cut; the
    // dictionary form would return parsed values only.
    auto request = QZHTTPRequest::request(u"POST"_s, cgiUrl());
    const QByteArray body = command("FQ_GETPRINTERLIST").toLatin1();
    // The body and its length header are set before the stream is created, and the stream is
    // opened before the response is read.
    request->setBody(body);
    request->_setMavoHeader(quint32(body.size()));
    request->createStream();
    ASSERT_TRUE(request->openStream());
    int errType = 0;
    const auto reply = request->readResponse(&errType);
    // Without a Content-Length nothing tells that more should follow, so the idle limit ends the
    // reply like a close would and the error type stays 0. With a known length the same pause is a
    // failure, as EachFailureHasItsKind shows.
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->startsWith("Y_RESULT=0\nY_PRINTER=SMP01AAA"));
    // The complete list ends in "/" and a line end. Their absence proves that the second piece was
    // not waited for.
    EXPECT_FALSE(reply->endsWith("/\n"));
    EXPECT_EQ(errType, 0);
}

// Once the head has come, the server's close ends a reply without a length; a reply closed before
// its "Content-Length" was reached is cut, not whole.
TEST_F(QZHTTPRequestTest, ACloseEndsTheReplyWithWhatCame)
{
    // Has to equal the simulator's head byte for byte, because its size sets the cut positions
    // below. The body "Y_RESULT=0\nY_ISSTART=1\n" has 11 + 12 = 23 bytes.
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 23\r\n"
                            "Connection: close\r\n\r\n";
    struct Case {
        const char* name;
        QString key;
        QString value;
        std::optional<PlistDict> reply;
    };
    // The second case cuts after 11 body bytes, exactly at the end of the first line. What came
    // would parse well, so only the comparison with Content-Length can show that the reply is
    // incomplete.
    const Case cases[] = {
        {"head then close", u"drop-after-reply-bytes"_s, QString::number(head.size()), std::nullopt},
        {"body cut short", u"drop-after-reply-bytes"_s, QString::number(head.size() + 11), std::nullopt},
        {"no length, close", u"content-length"_s, u"0"_s, PlistDict{{u"Y_RESULT"_s, u"0"_s}, {u"Y_ISSTART"_s, u"1"_s}}},
    };
    for (const Case& c : cases) {
        m_sim.clearScenario();
        m_sim.setScenario(c.key, c.value);
        int errType = 0;
        const auto reply =
            QZHTTPRequest::sendRequest(command("FQ_ISSTART") + u"X_PRINTER=Sample"_s, cgiUrl(), nullptr, &errType);
        EXPECT_EQ(reply, c.reply) << c.name;
        EXPECT_EQ(errType, 0) << c.name;
    }
}

// The kind-carrying form tells every way an exchange can fail; the system's adapter marks only
// the time-outs.
TEST_F(QZHTTPRequestTest, EachFailureHasItsKind)
{
    using Kind = Platform::TransportFailure::Kind;
    // The scenario is a list because the pause cases need two settings together. posixCode is 0
    // where the connection worked and the content of the reply is what failed.
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> scenario;
        Kind kind;
        int posixCode;
    };
    // A connection lost before the first reply byte counts as a reset, one lost later as a cut
    // reply. Ten bytes end inside the status line. One hundred bytes end 16 bytes into the body,
    // since the head has 84 bytes and the body 23.
    const Case cases[] = {
        {"closed on accept", {{u"close-on-accept"_s, u"1"_s}}, Kind::Reset, ECONNRESET},
        {"dropped in the request", {{u"drop-after-request-bytes"_s, u"30"_s}}, Kind::Reset, ECONNRESET},
        {"closed after the request", {{u"drop-after-reply-bytes"_s, u"0"_s}}, Kind::Reset, ECONNRESET},
        {"cut in the head", {{u"drop-after-reply-bytes"_s, u"10"_s}}, Kind::CutReply, 0},
        {"cut in the body", {{u"drop-after-reply-bytes"_s, u"100"_s}}, Kind::CutReply, 0},
        {"garbage", {{u"garbage"_s, u"1"_s}}, Kind::BadHead, 0},
        {"status 500", {{u"status"_s, u"500"_s}}, Kind::BadStatus, 0},
        {"no answer", {{u"delay-ms"_s, u"3000"_s}}, Kind::FirstDataTimeout, ETIMEDOUT},
        {"pause inside a reply of known length",
         {{u"pieces"_s, u"2"_s}, {u"pause-ms"_s, u"3000"_s}},
         Kind::IdleTimeout,
         ETIMEDOUT},
        {"a reply that never ends",
         {{u"pieces"_s, u"20"_s}, {u"pause-ms"_s, u"150"_s}},
         Kind::OverallTimeout,
         ETIMEDOUT},
    };
    HttpStream::Limits limits = HttpStream::defaultLimits();
    limits.firstDataMs = 400;
    limits.idleMs = 400;
    // Twenty pieces with 150 ms between them take about 19 * 150 = 2,850 ms. Each pause keeps
    // within the idle limit of 400 ms, so only this limit of 1,000 ms can stop such a reply.
    limits.replyOverallMs = 1'000;
    for (const Case& c : cases) {
        m_sim.clearScenario();
        for (const auto& [key, value] : c.scenario)
            m_sim.setScenario(key, value);
        // The limits are handed over with the call and apply to it alone; the defaults set by the
        // fixture stay untouched.
        const auto reply = QZHTTPRequest::sendCommandText(command("FQ_ISSTART") + u"X_PRINTER=Sample"_s, cgiUrl(),
                                                          nullptr, {{}, limits});
        ASSERT_FALSE(reply) << c.name;
        EXPECT_EQ(reply.failure().kind, c.kind) << c.name << ": " << reply.failure().describe().toStdString();
        EXPECT_EQ(reply.failure().posixCode, c.posixCode) << c.name;
        // The status is filled in only when it is the reason for the failure. A reply cut in its
        // body reports 0, although its head with status 200 had been read.
        EXPECT_EQ(reply.failure().httpStatus, c.kind == Kind::BadStatus ? 500 : 0) << c.name;
        int errType = 0;
        // Repeats the scenario through the dictionary form to tie the two together: -1 exactly
        // where the kind is a time-out, otherwise 0.
        EXPECT_FALSE(QZHTTPRequest::sendRequest(command("FQ_ISSTART") + u"X_PRINTER=Sample"_s, cgiUrl(), nullptr,
                                                &errType, {{}, limits}))
            << c.name;
        EXPECT_EQ(errType, reply.failure().isTimeout() ? -1 : 0) << c.name;
    }

    m_sim.clearScenario();
    // The line "Y_RESULT=0" with its line end already has 11 bytes, so a limit of 10 refuses even
    // a short reply.
    limits.maxBodyBytes = 10;
    const auto large = QZHTTPRequest::sendCommandText(command("FQ_ISSTART"), cgiUrl(), nullptr, {{}, limits});
    ASSERT_FALSE(large);
    EXPECT_EQ(large.failure().kind, Kind::ReplyTooLarge);

    const auto refused = QZHTTPRequest::sendCommandText(
        command("FQ_ISSTART"), *QZHTTPRequest::fernQuillCgiUrl(m_sim.host() + u":1"_s), nullptr);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind, Kind::Refused);
    EXPECT_EQ(refused.failure().posixCode, ECONNREFUSED);
}

// The job sender names its printer without the product code, the launcher with it; an "&" in
// the name travels as "%26".
TEST_F(QZHTTPRequestTest, TheServerKnowsAPrinterWithOrWithoutItsProductCode)
{
    // The first five characters of each entry are the product code, so the names here are "Sample"
    // and "A&B". The setting takes the "&" as it is; only the request has to escape it.
    m_sim.setScenario(u"printers"_s, u"SMP01Sample,SMP02A&B"_s);
    struct Case {
        QString printer;
        QString result;
    };
    // A product code alone is not a name: "SMP01" gets result 3, the same as an unknown printer.
    // Result 3 still arrives as a valid reply, so the request itself succeeds in each case.
    const Case cases[] = {
        {u"Sample"_s, u"0"_s},     {u"SMP01Sample"_s, u"0"_s}, {u"A%26B"_s, u"0"_s},
        {u"SMP02A%26B"_s, u"0"_s}, {u"Other"_s, u"3"_s},       {u"SMP01"_s, u"3"_s},
    };
    for (const Case& c : cases) {
        const auto reply =
            QZHTTPRequest::sendRequest(command("FQ_ISSTART") + u"X_PRINTER="_s + c.printer, cgiUrl(), nullptr, nullptr);
        ASSERT_TRUE(reply) << c.printer.toStdString();
        EXPECT_EQ(reply->value(u"Y_RESULT"_s), PlistValue(c.result)) << c.printer.toStdString();
    }
}

TEST_F(QZHTTPRequestTest, AnEmptyBodyAtItsEndIsEmptyNotNil)
{
    QUrl url = cgiUrl();
    // The simulator has nothing at this path and answers 404 with an empty body.
    url.setPath(u"/nothing"_s);
    auto request = QZHTTPRequest::request(u"POST"_s, url);
    // Before a response there is no status line at all, which differs from an empty one.
    EXPECT_FALSE(request->responseStatusLine());
    request->createStream();
    ASSERT_TRUE(request->openStream());
    // Reading step by step leaves the judgement of the status to the caller: the 404 reply is
    // delivered as an empty but present body. The one-call form below turns the same answer into
    // no reply.
    const auto reply = request->readResponse(nullptr);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->isEmpty());
    EXPECT_EQ(request->responseStatusCode(), 404);
    EXPECT_EQ(request->responseStatusLine(), u"HTTP/1.0 404 Not Found"_s);
    EXPECT_FALSE(QZHTTPRequest::_sendRequestByData(QByteArray(), u"POST"_s, url, nullptr, nullptr));
}

TEST_F(QZHTTPRequestTest, RequestNeedsAMethodAndAUrl)
{
    EXPECT_FALSE(QZHTTPRequest::request(u"POST"_s, QUrl()));
    EXPECT_FALSE(QZHTTPRequest::request(QString(), cgiUrl()));
    auto request = QZHTTPRequest::request(u"POST"_s, cgiUrl());
    // Zero means that no response has been read yet.
    EXPECT_EQ(request->responseStatusCode(), 0);
    EXPECT_FALSE(request->openStream()); // no stream yet
    request->setBody("X=1");
    // Three is the byte count of "X=1". The caller passes the length, so it has to match the body
    // that was set.
    request->_setMavoHeader(3);
    EXPECT_EQ(request->serializedMessage(Platform::StringEncoding::UTF8),
              QString::fromLatin1(cgiHead(m_sim, 3) + "X=1"));
}

// The proxy choice: the destination's proxy, replaced by the system's unless the host is
// excepted. Both proxies are simulators, so no case ever reaches the named hosts.
TEST_F(QZHTTPRequestTest, ProxyChoiceFollowsTheExceptionsList)
{
    // Plays the system's proxy, while the fixture's simulator plays the destination's. Whichever
    // of them records a request tells which proxy was chosen.
    PrintServerSim systemProxy;
    ASSERT_TRUE(systemProxy.start()) << systemProxy.errorString().toStdString();
    enum class Via { Destination, System };
    struct Case {
        QString server;
        bool systemOn;
        QStringList exceptions;
        Via via;
    };
    const Case cases[] = {
        {u"192.168.0.5"_s, true, {u"192.168.*"_s}, Via::Destination},
        {u"printer.local"_s, true, {u"*.local"_s}, Via::Destination},
        {u"printer.local:8080"_s, true, {u"*.local"_s}, Via::Destination},
        {u"localhost"_s, true, {u"localhost"_s}, Via::System},
        {u"10.0.0.1"_s, true, {u"10.0"_s}, Via::Destination},
        {u"10.1.0.1"_s, true, {u"10.0"_s}, Via::System},
        {u"a.b.c.d.e"_s, true, {u"a.b.c.d.*"_s}, Via::Destination},
        {u"a.b.c.d.e"_s, true, {u"a.b.c.d.x"_s}, Via::System}, // labels past the fourth are not compared
        {u"172.16.0.1"_s, true, {u"192.168.*"_s, u"printer.local"_s}, Via::System},
        {u"fe80::1"_s, true, {u"fe80::1"_s}, Via::Destination},
        {u"fe80::1%en0"_s, true, {u"fe80:0:0:0:0:0:0:1"_s}, Via::Destination},
        {u"fe80::2"_s, true, {u"fe80::1"_s}, Via::System},
        {u"192.168.0.5"_s, false, {}, Via::Destination},
        // The entry is matched against the address as written, not the URL parser's form of it.
        {u"127.1"_s, true, {u"127.1"_s}, Via::Destination},
        {u"127.1"_s, true, {u"127.0.0.*"_s}, Via::System},
        {u"PRINTER.Local"_s, true, {u"printer.*"_s}, Via::Destination},
        {u"printer.local"_s, true, {u"*.LOCAL"_s}, Via::Destination},
    };
    DestinationInfo destination;
    destination.setIsUseProxy(true);
    destination.setProxyHost(m_sim.host());
    destination.setProxyPort(m_sim.cgiPort());
    // Each simulator numbers its own requests, so each needs its own counter.
    int destinationRequests = 0;
    int systemRequests = 0;
    for (const Case& c : cases) {
        SystemProxySettings::setFake(
            SystemProxySettings{c.systemOn, systemProxy.host(), systemProxy.cgiPort(), c.exceptions});
        destination.setNbpZone(c.server);
        const QUrl url = *QZHTTPRequest::fernQuillCgiUrl(c.server);
        ASSERT_TRUE(QZHTTPRequest::sendRequest(command("FQ_ISSTART"), url, &destination, nullptr))
            << c.server.toStdString();
        const bool viaSystem = c.via == Via::System;
        const QByteArray raw = viaSystem ? systemProxy.request(++systemRequests) : m_sim.request(++destinationRequests);
        // A proxy is sent the absolute URL in the request line, whereas a server reached directly
        // gets only the path.
        EXPECT_TRUE(raw.startsWith("POST " + url.toEncoded() + " HTTP/1.0\r\n")) << c.server.toStdString();
        // Checking both totals also catches a request that went to both proxies or to the wrong
        // one.
        EXPECT_EQ(m_sim.requestCount(), destinationRequests) << c.server.toStdString();
        EXPECT_EQ(systemProxy.requestCount(), systemRequests) << c.server.toStdString();
    }
}

TEST_F(QZHTTPRequestTest, AnExceptedHostWithoutDestinationProxyIsReachedDirectly)
{
    // The name ends in ".invalid", which is reserved and never resolves, so the request can
    // succeed only if the system's proxy is left out. The null destination offers no proxy either,
    // which leaves the direct way.
    SystemProxySettings::setFake(SystemProxySettings{true, u"proxy.invalid"_s, 3128, {u"127.*"_s}});
    ASSERT_TRUE(QZHTTPRequest::sendRequest(command("FQ_ISSTART"), cgiUrl(), nullptr, nullptr));
    EXPECT_TRUE(m_sim.request(1).startsWith("POST /cgi-bin/fernquill.exe HTTP/1.0\r\n"));
}

TEST(QZHTTPRequestParseTest, SplitsLinesAndKeysBeforeDecodingValues)
{
    struct Case {
        const char* name;
        QByteArray reply;
        PlistDict expected;
    };
    // Lines end at LF only, the first "=" ends the key, and just the value is percent-decoded
    // afterwards. Decoding first would split "V=a%0AX=1" into two entries instead of one value
    // with a line end in it. Lines without a key or without "=" are dropped, and a reply that is
    // not valid in the encoding gives an empty dictionary.
    const Case cases[] = {
        {"two lines", "Y_RESULT=0\nY_SESSION=12\n", {{u"Y_RESULT"_s, u"0"_s}, {u"Y_SESSION"_s, u"12"_s}}},
        {"inner = and CR LF", "A=b=c\r\n", {{u"A"_s, u"b=c\r"_s}}},
        {"line without =", "garbage\nA=1", {{u"A"_s, u"1"_s}}},
        {"empty key and value", "=x\nB=\n", {{u"B"_s, u""_s}}},
        {"leading blanks", "  \tC=3\n", {{u"C"_s, u"3"_s}}},
        {"later key wins", "D=1\nD=2\n", {{u"D"_s, u"2"_s}}},
        {"lone CR ends a line", "E=1\rF=2\n", {{u"E"_s, u"1\r"_s}, {u"F"_s, u"2"_s}}},
        {"encoded CR stays in its value",
         "Y_PRINTER=SMP01A%0Didle/SMP01B/\n",
         {{u"Y_PRINTER"_s, u"SMP01A\ridle/SMP01B/"_s}}},
        {"encoded line end makes no key", "V=a%0AX=1\n", {{u"V"_s, u"a\nX=1"_s}}},
        {"encoded = stays in its value", "K%3Dx=1%3D2\n", {{u"K%3Dx"_s, u"1=2"_s}}},
        {"UTF-8 in percent escapes", "N=R%C3%A9sum%C3%A9\n", {{u"N"_s, u"R\u00e9sum\u00e9"_s}}},
        {"undecodable", "A=\xff\xfe\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QZHTTPRequest::_parseResult(c.reply), c.expected) << c.name;
}

// A caller that holds the server encoding reads the reply and encodes the body in it, whatever the
// preferences say (UTF-8 here).
TEST(QZHTTPRequestParseTest, AGivenEncodingReadsTheReplyAndEncodesTheBody)
{
    const auto latin1 = Platform::StringEncoding::WindowsLatin1;
    // The single byte 0xFC is not valid UTF-8, so this value can come out only if the given
    // encoding is used.
    EXPECT_EQ(QZHTTPRequest::_parseResult("N=%FC\n", latin1), (PlistDict{{u"N"_s, u"\u00fc"_s}}));
    const auto body = QZHTTPRequest::encodedBody(u"N=\u00fc"_s, latin1);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, QByteArray("N=\xfc"));
    // Latin 1 has no such character. The body is refused rather than sent with a substitute, so a
    // wrong name cannot reach the server unnoticed.
    const auto refused = QZHTTPRequest::encodedBody(u"N=\u4e00"_s, latin1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind, Platform::TransportFailure::Kind::BadRequest);
}

TEST(QZHTTPRequestCgiTest, CommandStringAndCgiUrls)
{
    EXPECT_EQ(QZHTTPRequest::commandString(u"FQ_END"_s, 140), u"X_PROTOCOL=140&X_COMMAND=FQ_END&"_s);
    struct Case {
        QString address;
        QString url;
    };
    // An IPv6 address gets brackets unless it has them, and the "%" before its zone becomes "%25".
    // Text with a slash or a blank is refused, because it would not be a plain host.
    const Case cases[] = {
        {u"192.168.0.5"_s, u"http://192.168.0.5/cgi-bin/fernquill.exe"_s},
        {u"fe80::1%en0"_s, u"http://[fe80::1%25en0]/cgi-bin/fernquill.exe"_s},
        {u"printer:8080"_s, u"http://printer:8080/cgi-bin/fernquill.exe"_s},
        {u"[::1]:631"_s, u"http://[::1]:631/cgi-bin/fernquill.exe"_s},
        {u"printer/x"_s, QString()},
        {u"a b"_s, QString()},
    };
    for (const Case& c : cases) {
        const auto url = QZHTTPRequest::fernQuillCgiUrl(c.address);
        // A refused address is compared as an empty string, so an empty url in the table stands
        // for "no URL".
        EXPECT_EQ(url ? url->toString() : QString(), c.url) << c.address.toStdString();
    }
}

TEST(QZHTTPRequestCgiTest, NormalisesIPv6Addresses)
{
    struct Case {
        QString address;
        QString normalized;
    };
    // "::" is filled up to eight groups: 2001:db8::8a2e:370:7334 has five, so three groups of
    // zeros go in. The zone is dropped and letters become lower case, so that equal addresses give
    // equal text.
    const Case cases[] = {
        {u"fe80::1"_s, u"fe80:0000:0000:0000:0000:0000:0000:0001"_s},
        {u"::1"_s, u"0000:0000:0000:0000:0000:0000:0000:0001"_s},
        {u"::"_s, u"0000:0000:0000:0000:0000:0000:0000:0000"_s},
        {u"1::"_s, u"0001:0000:0000:0000:0000:0000:0000:0000"_s},
        {u"FE80::A:b%en0"_s, u"fe80:0000:0000:0000:0000:0000:000a:000b"_s},
        {u"1:2:3:4:5:6:7:8"_s, u"0001:0002:0003:0004:0005:0006:0007:0008"_s},
        {u"2001:db8::8a2e:370:7334"_s, u"2001:0db8:0000:0000:0000:8a2e:0370:7334"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QZHTTPRequest::ip6Normalization(c.address), c.normalized) << c.address.toStdString();

    // Longer text is returned as it is, not cut to four digits. A "%" ends the digits, and text
    // that is not hexadecimal counts as zero.
    EXPECT_EQ(QZHTTPRequest::convertTo4Digit(u"12345"_s), u"12345"_s);
    EXPECT_EQ(QZHTTPRequest::convertTo4Digit(u"1%25en0"_s), u"0001"_s);
    EXPECT_EQ(QZHTTPRequest::convertTo4Digit(u"xyz"_s), u"0000"_s);
    EXPECT_TRUE(QZHTTPRequest::convertTo4Digit(QString()).isNull());
}

} // namespace
