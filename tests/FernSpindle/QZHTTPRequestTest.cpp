// The launcher's requests to the print server, against the simulator: code page 932 both ways,
// the launcher's short limits, no destination proxy and its log prefix.
#include "Common/QZHTTPRequest.h"

#include "FernLoft/DestinationInfo.h"
#include "LogCapture.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own running simulator, and the destination names it as host and port. The
// proxy settings are filled in too, so a request that reaches the simulator shows that they were
// passed over.
class LauncherRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        const std::optional<QUrl> url = QZHTTPRequest::fernQuillCgiUrl(m_sim.hostPort());
        ASSERT_TRUE(url);
        m_url = *url;
        // A proxy of the destination's own that would swallow the request if it were used.
        m_destination.setNbpZone(m_sim.hostPort());
        m_destination.setNbpType(u"http"_s);
        m_destination.setIsUseProxy(true);
        m_destination.setProxyHost(u"127.0.0.1"_s);
        m_destination.setProxyPort(9);
    }

    // An empty result means that the request failed; the limits can be replaced through the
    // options.
    std::optional<Platform::PlistDict> askForPrinters(const QZHTTPRequest::SendOptions& options = {})
    {
        return QZHTTPRequest::sendRequest(QZHTTPRequest::commandString(u"FQ_GETPRINTERLIST"_s, kFernQuillHttpCmdVer),
                                          m_url, &m_destination, nullptr, options);
    }

    PrintServerSim m_sim;
    QUrl m_url;
    DestinationInfo m_destination;
};

} // namespace

TEST_F(LauncherRequestTest, ThePrinterListRequestReachesTheServerDirectlyAsTheCommandAlone)
{
    ASSERT_TRUE(askForPrinters());
    // Exactly one request is expected, and the simulator counts from 1, so request(1) is that one.
    ASSERT_EQ(m_sim.requestCount(), 1);
    const QByteArray request = m_sim.request(1);
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    ASSERT_GT(headEnd, 0);
    // Two bytes more keep the line end of the last header field, so every field can be searched
    // for with its "\r\n". The body starts after all four bytes of the separator.
    const QByteArray head = request.left(headEnd + 2);
    const QByteArray body = request.mid(headEnd + 4);
    // The ampersand after the last pair belongs to the body: with it the length is 43, as the
    // Content-Length below states.
    EXPECT_EQ(body, QByteArray("X_PROTOCOL=140&X_COMMAND=FQ_GETPRINTERLIST&"));
    EXPECT_TRUE(head.startsWith("POST ")) << head.toStdString();
    for (const QByteArray& field : {QByteArray("Content-Length: 43\r\n"), QByteArray("Pragma: No-cache\r\n"),
                                    QByteArray("X-QORA-Language: Japanese\r\n")})
        EXPECT_TRUE(head.contains(field)) << field.toStdString() << " in " << head.toStdString();
    EXPECT_EQ(m_sim.commandLog(), QStringList{u"0001 FQ_GETPRINTERLIST 200"_s});
}

TEST_F(LauncherRequestTest, RepliesAreSplitFirstAndDecodedInCodePage932)
{
    // "あい" in code page 932, and a "%0A" inside a name that must not start a line of its own.
    m_sim.setScenario(u"printer-bytes"_s, u"SMP01%82%A0%82%A2,SMP01A%0AY_RESULT=9"_s);
    const std::optional<Platform::PlistDict> reply = askForPrinters();
    ASSERT_TRUE(reply);
    // Splitting comes before decoding, so "%0A" becomes a line feed inside the second printer's
    // name, and the text after it stays part of that name.
    EXPECT_EQ(reply->value(u"Y_PRINTER"_s).toString(), u"SMP01あい\ridle/SMP01A\nY_RESULT=9\ridle/"_s);
    // Were the reply decoded first, the name's "Y_RESULT=9" would stand on a line of its own and
    // could be taken for the result.
    EXPECT_EQ(reply->value(u"Y_RESULT"_s).toString(), u"0"_s);
}

TEST_F(LauncherRequestTest, ASilentServerEndsTheRequestAfterTheFirstDataLimitWithTheLaunchersPrefix)
{
    m_sim.setScenario(u"delay-ms"_s, u"3000"_s);
    // Only the wait for the first byte is shortened; 200 ms against a delay of 3000 ms lets this
    // limit end the request well before the server answers.
    Platform::HttpStream::Limits shortened = QZHTTPRequest::launcherLimits();
    shortened.firstDataMs = 200;
    // The capture has to exist before the request is sent, or the message would be missed.
    const Platform::LogCapture log;
    EXPECT_FALSE(askForPrinters({.limits = shortened}));
    EXPECT_TRUE(log.contains(u"## readResponse: no reply within 200"_s)) << log.lines().join(u'\n').toStdString();
    // A line starting with "#####" would also contain the "## " looked for above, so the longer
    // prefix is ruled out separately.
    EXPECT_FALSE(log.contains(u"#####"_s));
}

TEST(LauncherRequestLimitsTest, TheConnectionAndFirstByteGetFiveSecondsAndTheReplyTen)
{
    const Platform::HttpStream::Limits limits = QZHTTPRequest::launcherLimits();
    EXPECT_EQ(limits.connectMs, 5'000);
    EXPECT_EQ(limits.firstDataMs, 5'000);
    EXPECT_EQ(limits.replyOverallMs, 10'000);
    // The idle limit is only bounded from above, by the time allowed for the whole reply.
    EXPECT_LE(limits.idleMs, 10'000);
    EXPECT_EQ(QZHTTPRequest::logPrefix(), u"## "_s);
}
