/*
 * Drives HttpStream against a simulated print server. A test builds an HttpMessage, open()
 * connects and writes the request, and read() takes in the reply head and then hands out the body
 * until it returns 0 at the end or -1 on an error; statusCode() is 0 until then. Faults come from
 * scenario switches, set on the simulator before the stream is opened. Limits and an AbortToken
 * bound the waits. Two further tests check the Host field and the reply head parser without a
 * connection.
 */
#include "Platform/HttpStream.h"

#include "FullBacklogListener.h"
#include "Platform/AbortToken.h"
#include "PrintServerSim.h"
#include "PrintTo.h"

#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using Platform::AbortToken;
using Platform::HttpMessage;
using Platform::HttpStream;
using Kind = Platform::TransportFailure::Kind;

namespace {

// 52 bytes long, the Content-Length that the exact request below spells out.
const QByteArray kCgiBody = "X_PROTOCOL=140&X_COMMAND=FQ_ISSTART&X_PRINTER=Sample";

// Each test gets its own simulator, so the first request it sends is request(1).
class HttpStreamTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString(); }

    QUrl cgiUrl() const { return QUrl(u"http://"_s + m_sim.hostPort() + u"/cgi-bin/fernquill.exe"_s); }

    // Content-Length is set by hand because the message does not add one: the proxy test leaves it
    // out and the request goes without.
    HttpMessage cgiMessage(const QByteArray& body = kCgiBody) const
    {
        HttpMessage message(u"POST"_s, cgiUrl());
        message.setHeader(u"Content-Length"_s, QString::number(body.size()));
        message.setBody(body);
        return message;
    }

    // The whole body, read in pieces of at most 128 bytes; the piece sizes go to *pieces.
    static QByteArray readAll(HttpStream& stream, std::vector<qint64>* pieces = nullptr)
    {
        QByteArray body;
        char buffer[128];
        for (;;) {
            const qint64 count = stream.read(buffer, sizeof buffer, 5'000);
            // Stops at the end and on an error alike, so a caller that has to tell them apart
            // checks status() or the size.
            if (count <= 0)
                return body;
            if (pieces)
                pieces->push_back(count);
            body.append(buffer, count);
        }
    }

    PrintServerSim m_sim;
};

TEST_F(HttpStreamTest, SendsTheMessageExactlyAsBuiltWithHostLast)
{
    HttpMessage message = cgiMessage();
    message.setHeader(u"Pragma"_s, u"first"_s);
    message.setHeader(u"X-Other"_s, u"x"_s);
    message.setHeader(u"pragma"_s, u"No-cache"_s); // replaces in place
    // A value with a line break would start a header of its own; the whole header is left out of
    // the request expected below.
    message.setHeader(u"X-Bad"_s, u"a\r\nInjected: 1"_s);
    HttpStream stream(message);
    ASSERT_TRUE(stream.open());
    EXPECT_EQ(readAll(stream), "Y_RESULT=0\nY_ISSTART=1\n");
    EXPECT_EQ(stream.statusCode(), 200);
    EXPECT_EQ(stream.statusLine(), u"HTTP/1.0 200 OK"_s);
    EXPECT_EQ(m_sim.request(1), "POST /cgi-bin/fernquill.exe HTTP/1.0\r\nContent-Length: 52\r\nPragma: No-cache\r\n"
                                "X-Other: x\r\nHost: " +
                                    m_sim.hostPort().toLatin1() + "\r\n\r\n" + kCgiBody);
}

// The names under .invalid do not resolve, so a 200 shows that the connection went to the proxy.
// The Host field still names the server the URL asks for.
TEST_F(HttpStreamTest, ThroughAProxyTheRequestLineCarriesTheAbsoluteUri)
{
    HttpMessage message(u"POST"_s, QUrl(u"http://printer.invalid:8080/cgi-bin/fernquill.exe"_s));
    message.setBody(kCgiBody);
    HttpStream stream(message);
    stream.setProxy(u"unused.invalid"_s, 1);
    // The second call replaces the first; the proxy set above could not be reached.
    stream.setProxy(m_sim.host(), m_sim.cgiPort());
    ASSERT_TRUE(stream.open());
    readAll(stream);
    EXPECT_EQ(stream.statusCode(), 200);
    EXPECT_TRUE(m_sim.request(1).startsWith("POST http://printer.invalid:8080/cgi-bin/fernquill.exe HTTP/1.0\r\n"
                                            "Host: printer.invalid:8080\r\n\r\n"))
        << m_sim.request(1).toStdString();
}

// The zone of an IPv6 address means something to the sending machine alone, so it is cut while the
// brackets stay. A port appears when the URL has one, and an international name is sent in its
// ASCII form.
TEST(HttpMessageTest, HostFieldIsTheAsciiHostWithoutZoneAndWithThePort)
{
    struct Case {
        QString url;
        QByteArray host;
    };
    const Case cases[] = {
        {u"http://printer/x"_s, "printer"},
        {u"http://10.0.0.1:8080/x"_s, "10.0.0.1:8080"},
        {u"http://[fe80::1%25en0]:631/x"_s, "[fe80::1]:631"},
        {u"http://[::1]/x"_s, "[::1]"},
        {u"http://b\u00fccher.de/x"_s, "xn--bcher-kva.de"},
    };
    for (const Case& c : cases) {
        const HttpMessage message(u"POST"_s, QUrl(c.url, QUrl::StrictMode));
        EXPECT_EQ(message.hostField(), c.host) << c.url.toStdString();
        // The Host field closes the head, directly before the empty line.
        EXPECT_TRUE(message.head(false).endsWith("\r\nHost: " + c.host + "\r\n\r\n")) << c.url.toStdString();
    }
}

TEST_F(HttpStreamTest, ReadsAReplyOfThreeHundredBytesInPiecesOf128)
{
    // "Y_RESULT=0\n" + "Y_PRINTER=" + name + "%0Didle/" + "\n" is 300 bytes for a 270-byte name.
    m_sim.setScenario(u"printers"_s, u"SMP01"_s + QString(265, u'A'));
    HttpStream stream(cgiMessage("X_PROTOCOL=140&X_COMMAND=FQ_GETPRINTERLIST&"));
    ASSERT_TRUE(stream.open());
    std::vector<qint64> pieces;
    EXPECT_EQ(readAll(stream, &pieces).size(), 300);
    // 128 + 128 + 44 = 300: a piece falls short of the buffer just at the end of the body.
    EXPECT_EQ(pieces, (std::vector<qint64>{128, 128, 44}));
    EXPECT_EQ(stream.status(), HttpStream::Status::AtEnd);
}

TEST_F(HttpStreamTest, ContentLengthEndsTheBodyOnAKeptAliveConnection)
{
    HttpMessage message = cgiMessage();
    message.setHeader(u"Connection"_s, u"keep-alive"_s);
    HttpStream stream(message);
    ASSERT_TRUE(stream.open());
    char buffer[128];
    // "Y_RESULT=0\n" is 11 bytes and "Y_ISSTART=1\n" is 12.
    EXPECT_EQ(stream.read(buffer, sizeof buffer, 60'000), 23);
    // The server keeps the connection open: only the length can end the body.
    EXPECT_EQ(stream.read(buffer, sizeof buffer, 60'000), 0);
    EXPECT_EQ(stream.status(), HttpStream::Status::AtEnd);
}

TEST_F(HttpStreamTest, WritesALargeBodyWhole)
{
    // Several times what one write to a socket usually takes, and not a multiple of four: the fill
    // below works in whole 32-bit words and leaves the last byte zero. The fixed seed makes a
    // failure repeatable.
    QByteArray body(3 * 1024 * 1024 + 17, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
    HttpStream stream(cgiMessage(body));
    ASSERT_TRUE(stream.open());
    EXPECT_EQ(stream.statusCode(), 0); // nothing read yet
    readAll(stream);
    EXPECT_EQ(stream.statusCode(), 200);
    // Zero bytes in the body must go through as well, so it cannot be handled as a C string
    // anywhere on its way.
    EXPECT_TRUE(m_sim.request(1).endsWith(body));
}

// A connection dropped before any reply is a POSIX error, whereas bytes that arrive but form no
// complete head are a parse failure of the HTTP domain.
TEST_F(HttpStreamTest, EachConnectionFailureHasItsError)
{
    struct Case {
        const char* name;
        QString key;
        QString value;
        HttpStream::ErrorDomain domain;
        int code;
    };
    const Case cases[] = {
        {"garbage reply", u"garbage"_s, u"1"_s, HttpStream::ErrorDomain::HTTP, HttpStream::kHttpParseFailure},
        {"dropped before the head", u"drop-after-request-bytes"_s, u"20"_s, HttpStream::ErrorDomain::POSIX, ECONNRESET},
        {"half a head", u"drop-after-reply-bytes"_s, u"12"_s, HttpStream::ErrorDomain::HTTP,
         HttpStream::kHttpParseFailure},
    };
    for (const Case& c : cases) {
        // Switches stay set until cleared, and those of the previous case would change this one.
        m_sim.clearScenario();
        m_sim.setScenario(c.key, c.value);
        HttpStream stream(cgiMessage());
        char buffer[128];
        // Either call may be the first to notice the failure, depending on timing, so both count.
        const bool failed = !stream.open() || stream.read(buffer, sizeof buffer, 5'000) < 0;
        EXPECT_TRUE(failed) << c.name;
        EXPECT_EQ(stream.status(), HttpStream::Status::Error) << c.name;
        EXPECT_EQ(int(stream.error().domain), int(c.domain)) << c.name;
        EXPECT_EQ(stream.error().code, c.code) << c.name;
    }
}

TEST_F(HttpStreamTest, ARefusedConnectionFailsAtOnceNotAsATimeOut)
{
    HttpMessage message(u"POST"_s, QUrl(u"http://"_s + m_sim.host() + u":1/cgi-bin/fernquill.exe"_s));
    HttpStream stream(message); // the full connect limit: a refusal must not wait for it
    EXPECT_FALSE(stream.open());
    EXPECT_EQ(int(stream.error().domain), int(HttpStream::ErrorDomain::POSIX));
    // ECONNREFUSED and not ETIMEDOUT: the system's own answer is passed on.
    EXPECT_EQ(stream.error().code, ECONNREFUSED);
}

// open() also writes the body, so the stall shows there and not in read(). The simulator stops
// taking bytes after 1000, and the short limit of 300 ms keeps the test quick.
TEST_F(HttpStreamTest, AWriteWithoutProgressFailsAfterTheStallLimit)
{
    m_sim.setScenario(u"stall-after-request-bytes"_s, u"1000"_s);
    HttpStream::Limits limits;
    limits.writeStallMs = 300;
    // Larger than what the loopback socket buffers of both ends can take.
    HttpStream stream(cgiMessage(QByteArray(48 * 1024 * 1024, 'x')), limits);
    EXPECT_FALSE(stream.open());
    EXPECT_EQ(stream.error().code, ETIMEDOUT);
}

// A misspelt switch must fail the test that set it: while the simulator holds a key it does not
// know, no switch applies and it answers 500 naming the key.
TEST_F(HttpStreamTest, TheSimulatorRefusesAScenarioKeyItDoesNotKnow)
{
    // Misspelt on purpose: the test needs keys the simulator does not know.
    const QString unknownKeys[] = {u"dealy-ms"_s, u"FQ_ISSTART.reslt"_s};
    for (const QString& key : unknownKeys) {
        SCOPED_TRACE(key.toStdString());
        m_sim.clearScenario();
        // A valid switch is set beside the unknown one. Getting the 500 with its text, not
        // garbage, shows that it was not applied.
        m_sim.setScenario(u"garbage"_s, u"1"_s);
        m_sim.setScenario(key, u"1"_s);
        HttpStream stream(cgiMessage());
        ASSERT_TRUE(stream.open());
        EXPECT_EQ(readAll(stream), "unknown scenario key \"" + key.toUtf8() + "\"\n");
        EXPECT_EQ(stream.statusCode(), 500);
        // Requests are numbered from 1 and log lines from 0, so the latest request has its line at
        // the count minus one.
        EXPECT_TRUE(m_sim.commandLog().value(m_sim.requestCount() - 1).endsWith(u" FQ_ISSTART 500"_s))
            << m_sim.commandLog().join(u'\n').toStdString();
    }
    m_sim.clearScenario();
    m_sim.setScenario(u"FQ_ISSTART.status"_s, u"503"_s);
    HttpStream stream(cgiMessage());
    ASSERT_TRUE(stream.open());
    readAll(stream);
    EXPECT_EQ(stream.statusCode(), 503) << "the switches apply again once the unknown key is gone";
}

TEST_F(HttpStreamTest, ReadingANeverOpenedStreamIsAnError)
{
    HttpStream stream(cgiMessage());
    char buffer[128];
    // Even with no time to wait the answer is an error, not the 0 that would mean a finished body.
    EXPECT_EQ(stream.read(buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(stream.error().code, ENOTCONN);
}

} // namespace

namespace {

// A body can have two parts, bytes in memory and then a range of an open file. The message is
// given a pointer to the file, which therefore has to stay open until open() has written it.
TEST_F(HttpStreamTest, AFileRangeFollowsTheBodyBytesAndAShortFileFailsTheWrite)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QByteArray document(1024 * 1024 + 5, '\0');
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(document.data()), document.size() / 4);
    ASSERT_EQ(file.write(document), document.size());
    // Moves the bytes out of the QFile's buffer, so the file really has its full length when the
    // range is read.
    ASSERT_TRUE(file.flush());

    const QByteArray prefix = "X_PROTOCOL=140&X_COMMAND=FQ_IMAGE&X_FILEDATA=";
    // Leaves out three bytes at the front and one at the end (3 + size - 4 = size - 1), so
    // ignoring either bound would change what is sent.
    const qint64 offset = 3, length = document.size() - 4;
    HttpMessage message(u"POST"_s, cgiUrl());
    message.setBody(prefix);
    message.setBodyFileRange({&file, offset, length});
    EXPECT_EQ(message.bodyLength(), prefix.size() + length);
    message.setHeader(u"Content-Length"_s, QString::number(message.bodyLength()));
    HttpStream stream(message);
    ASSERT_TRUE(stream.open());
    readAll(stream);
    const QByteArray raw = m_sim.request(1);
    EXPECT_TRUE(raw.endsWith("\r\n\r\n" + prefix + document.mid(offset, length)));

    // 3 + size ends three bytes past the end of the file. The bytes run out during the write, and
    // the failure is put down to the local file, not to the connection.
    message.setBodyFileRange({&file, offset, document.size()}); // runs past the end
    HttpStream shortStream(message);
    EXPECT_FALSE(shortStream.open());
    EXPECT_EQ(shortStream.error().code, EIO);
    ASSERT_TRUE(shortStream.failure());
    EXPECT_EQ(shortStream.failure()->kind, Kind::LocalFile);
}

} // namespace

namespace {

// A length that is absent and a length of 0 are different results: nullopt leaves the end of the
// body open, 0 means there is none. A malformed length spoils the whole head, so "12x" is not read
// as 12. A folded line continues the header before it, and the headers after it are still read.
TEST(HttpReplyHeadTest, AHeadThatBreaksTheRulesIsNoHead)
{
    struct Case {
        const char* name;
        QByteArray head;
        std::optional<qint64> contentLength; // for a head that parses
        bool parses;
    };
    const Case cases[] = {
        {"plain", "HTTP/1.0 200 OK\r\nContent-Length: 23\r\n\r\n", 23, true},
        {"no length", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", std::nullopt, true},
        {"folded line", "HTTP/1.0 200 OK\r\nX-Long: a\r\n b\r\nContent-Length: 0\r\n\r\n", 0, true},
        {"status line without a code", "HTTP/1.0 OK\r\n\r\n", std::nullopt, false},
        {"header line without a colon", "HTTP/1.0 200 OK\r\nContent-Length 23\r\n\r\n", std::nullopt, false},
        {"header without a name", "HTTP/1.0 200 OK\r\n: x\r\n\r\n", std::nullopt, false},
        {"length no number", "HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\n", std::nullopt, false},
        {"negative length", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n", std::nullopt, false},
        {"length with a tail", "HTTP/1.0 200 OK\r\nContent-Length: 12x\r\n\r\n", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto head = HttpStream::parseReplyHead(c.head);
        EXPECT_EQ(head.has_value(), c.parses) << c.name;
        // A head that does not parse counts as having no length, which is why those rows hold
        // nullopt.
        EXPECT_EQ(head ? head->contentLength : std::nullopt, c.contentLength) << c.name;
    }
}

// Sets the token from another thread once the stream is surely inside the wait, as a user's
// Abort does. Each wait would otherwise last a minute, so only the abort can end it with Aborted.
class AbortFromOutside {
public:
    // The token is held by reference and has to outlive this object. The thread starts in the
    // initialiser and polls the condition every 20 ms.
    AbortFromOutside(AbortToken& token, std::function<bool()> waiting)
        : m_thread([&token, waiting = std::move(waiting), this] {
              while (!m_stop && !waiting())
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              token.abort();
          })
    {
    }
    // If the call under test returned early, the condition might never come true; the flag ends
    // the polling. After the join the thread can no longer touch the token or the test's locals.
    ~AbortFromOutside()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    // Has to be declared before m_thread: members are initialised in this order, and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Puts the stream in turn into its three waits, for the connection, for room to write and for the
// reply, and aborts each from another thread. The first two end inside open(), the third inside
// read().
TEST_F(HttpStreamTest, AnAbortEndsEveryWait)
{
    // With its backlog full, a new connection is neither accepted nor refused, so connecting hangs
    // until something ends it.
    const FullBacklogListener listener;
    ASSERT_TRUE(listener.isFull()) << "the kernel accepted every connection attempt";
    const HttpStream::Limits minute; // the defaults: a minute for each wait
    struct Case {
        const char* name;
        QString key;
        QString value;
        QUrl url;
        QByteArray body;
        bool failsInOpen;
    };
    const Case cases[] = {
        {"connect", {}, {}, QUrl(u"http://127.0.0.1:"_s + QString::number(listener.port()) + u"/x"_s), kCgiBody, true},
        {"write", u"stall-after-request-bytes"_s, u"1000"_s, cgiUrl(), QByteArray(48 * 1024 * 1024, 'x'), true},
        {"read", u"delay-ms"_s, u"120000"_s, cgiUrl(), kCgiBody, false},
    };
    for (const Case& c : cases) {
        m_sim.clearScenario();
        if (!c.key.isEmpty())
            m_sim.setScenario(c.key, c.value);
        HttpMessage message(u"POST"_s, c.url);
        message.setHeader(u"Content-Length"_s, QString::number(c.body.size()));
        message.setBody(c.body);
        AbortToken token;
        HttpStream stream(message, minute, &token);
        // The simulator serves all cases, so its counters are noted here and the conditions below
        // look for what this request adds.
        const int requestsBefore = m_sim.requestCount();
        const qsizetype handledBefore = m_sim.commandLog().size();
        // The connect case never reaches the simulator and has nothing to watch, so its abort
        // comes at once.
        std::function<bool()> waiting = [] { return true; };
        // For the read case, a new log line shows that the request was handled and the delayed
        // reply is still to come. For the write case, the 1000 bytes after which the simulator
        // stalls must have arrived.
        if (c.key == u"delay-ms"_s)
            waiting = [&] { return m_sim.commandLog().size() > handledBefore; };
        else if (!c.key.isEmpty())
            waiting = [&] { return m_sim.request(requestsBefore + 1).size() >= 1000; };
        bool opened = false;
        qint64 read = 0;
        {
            // The inner block makes the destructor join the thread before the results are checked.
            const AbortFromOutside abort(token, waiting);
            opened = stream.open();
            char buffer[128];
            if (opened)
                read = stream.read(buffer, sizeof buffer, minute.firstDataMs);
        }
        EXPECT_EQ(opened, !c.failsInOpen) << c.name;
        // Where open() fails, read() is not called and the value stays 0.
        EXPECT_EQ(read, opened ? -1 : 0) << c.name;
        ASSERT_TRUE(stream.failure()) << c.name;
        EXPECT_EQ(stream.failure()->kind, Kind::Aborted) << c.name;
        EXPECT_EQ(stream.failure()->posixCode, ECANCELED) << c.name;
    }
}

// Sending the 23-byte reply in 23 pieces with 100 ms between them takes over two seconds, well
// beyond the 500 ms allowed. Data keeps arriving long before a single wait runs out, so the limit
// on the whole reply has to end it.
TEST_F(HttpStreamTest, AReplyThatNeverEndsFailsAtTheOverallLimit)
{
    m_sim.setScenario(u"pieces"_s, u"23"_s);
    m_sim.setScenario(u"pause-ms"_s, u"100"_s);
    HttpStream::Limits limits;
    limits.replyOverallMs = 500;
    HttpStream stream(cgiMessage(), limits);
    ASSERT_TRUE(stream.open());
    char buffer[128];
    qint64 count = 0;
    while ((count = stream.read(buffer, sizeof buffer, limits.firstDataMs)) > 0) {
    }
    // The loop also stops at 0; -1 shows that the reply was cut off and did not end normally.
    EXPECT_EQ(count, -1);
    ASSERT_TRUE(stream.failure());
    EXPECT_EQ(stream.failure()->kind, Kind::OverallTimeout);
}

} // namespace
