// The simulator's switches seen from a plain socket: what comes back on the wire, byte for byte,
// and how the connection ends.
#include "PrintServerSim.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kOverallLimitMs = 20'000;
// How long a silent simulator is waited for before the exchange counts as stalled.
constexpr int kSilenceMs = 1'000;

enum class Ending {
    Closed, // the simulator closed the connection in order
    Reset,  // the connection was reset
    Ended,  // either of the two: closed without a reply, however much was still unread
    Silent, // nothing more came within the silence limit, the connection still open
};

const char* endingName(Ending ending)
{
    switch (ending) {
    case Ending::Closed:
        return "closed";
    case Ending::Reset:
        return "reset";
    case Ending::Ended:
        return "ended";
    case Ending::Silent:
        return "silent";
    }
    return "?";
}

struct Exchange {
    QByteArray reply;
    std::vector<qsizetype> pieces; // the size of each read that brought bytes
    Ending ending = Ending::Silent;
};

QByteArray cgiRequest(const QByteArray& body)
{
    return "POST /cgi-bin/fernquill.exe HTTP/1.0\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

QByteArray httpReply(const QByteArray& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A client of the simulator on one connection: sends the request whole and reads until the
// connection ends or stays silent.
class RawClient {
public:
    explicit RawClient(const PrintServerSim& sim) : RawClient(sim, sim.cgiPort()) {}
    RawClient(const PrintServerSim& sim, int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        m_connected = m_fd >= 0 && ::inet_pton(AF_INET, qPrintable(sim.host()), &address.sin_addr) == 1 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::fcntl(m_fd, F_SETFL, O_NONBLOCK) == 0;
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool isConnected() const { return m_connected; }

    Exchange exchange(QByteArray request)
    {
        Exchange result;
        const QDeadlineTimer overall(kOverallLimitMs);
        while (!overall.hasExpired()) {
            pollfd entry{m_fd, short(POLLIN | (request.isEmpty() ? 0 : POLLOUT)), 0};
            if (::poll(&entry, 1, kSilenceMs) <= 0)
                return result;
            if ((entry.revents & POLLOUT) && !send(request))
                request.clear(); // the simulator stopped taking the request; what it answers still counts
            if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                const ssize_t count = ::recv(m_fd, buffer, sizeof buffer, 0);
                if (count > 0) {
                    result.reply.append(buffer, qsizetype(count));
                    result.pieces.push_back(qsizetype(count));
                } else if (count == 0 || errno != EAGAIN) {
                    result.ending = count == 0 ? Ending::Closed : errno == ECONNRESET ? Ending::Reset : Ending::Ended;
                    return result;
                }
            }
        }
        return result;
    }

private:
    bool send(QByteArray& request)
    {
        const ssize_t sent = ::send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        if (sent < 0)
            return errno == EAGAIN;
        request.remove(0, qsizetype(sent));
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
};

bool endsAs(Ending expected, Ending got)
{
    return expected == got || (expected == Ending::Ended && (got == Ending::Closed || got == Ending::Reset));
}

const QByteArray kIsStart = "X_PROTOCOL=140&X_COMMAND=FQ_ISSTART&X_PRINTER=SMP01Sample&";
const QByteArray kIsStartReply = "Y_RESULT=0\nY_ISSTART=1\n";
// An end of a session the simulator does not know: answered with a server error.
const QByteArray kEnd = "X_PROTOCOL=140&X_COMMAND=FQ_END&X_SESSION=7&";
const QByteArray kEndReply = "Y_RESULT=1\n";

const qsizetype kIsStartSize = cgiRequest(kIsStart).size();
const qsizetype kEndHeadSize = cgiRequest(kEnd).size() - kEnd.size();
// Where the command of the end request is read: through its name.
const qsizetype kEndCommandRead = kEndHeadSize + QByteArray("X_PROTOCOL=140&X_COMMAND=FQ_END").size();

struct Step {
    QByteArray body;  // the request's form body
    QByteArray reply; // all that came back
    Ending ending;
    qsizetype stored = -1; // bytes of the request the simulator stored; -1: all of it
};

struct Case {
    const char* name;
    std::vector<std::pair<QString, QString>> scenario;
    std::vector<Step> steps; // each on a connection of its own
};

TEST(PrintServerSimTest, EachSwitchActsOnTheWireAndOnlyOnItsCommand)
{
    const Ending closed = Ending::Closed, reset = Ending::Reset, ended = Ending::Ended, silent = Ending::Silent;
    const Step isStartAnswered{kIsStart, httpReply(kIsStartReply), closed};
    const Step endAnswered{kEnd, httpReply(kEndReply), closed};
    const Case cases[] = {
        {"no switch", {}, {isStartAnswered, endAnswered}},
        {"a status line without a code",
         {{u"bad-head"_s, u"1"_s}},
         {{kIsStart,
           "HTTP/1.0 OK\r\nContent-Type: text/plain\r\nContent-Length: 23\r\nConnection: close\r\n\r\n" + kIsStartReply,
           closed}}},
        {"a header line without a colon",
         {{u"bad-head"_s, u"2"_s}},
         {{kIsStart,
           "HTTP/1.0 200 OK\r\nContent-Type text/plain\r\nContent-Length: 23\r\nConnection: close\r\n\r\n" +
               kIsStartReply,
           closed}}},
        {"a length that is no number",
         {{u"bad-head"_s, u"3"_s}},
         {{kIsStart,
           "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 23x\r\nConnection: close\r\n\r\n" +
               kIsStartReply,
           closed}}},
        {"a bad head for one command",
         {{u"FQ_END.bad-head"_s, u"1"_s}},
         {isStartAnswered,
          {kEnd,
           "HTTP/1.0 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\nConnection: close\r\n\r\n" + kEndReply,
           closed}}},
        {"reset after the request", {{u"reset"_s, u"1"_s}}, {{kIsStart, {}, reset}}},
        {"reset for one command", {{u"FQ_END.reset"_s, u"1"_s}}, {isStartAnswered, {kEnd, {}, reset}}},
        {"dropped for one command",
         {{u"FQ_END.drop-after-request-bytes"_s, u"70"_s}},
         {isStartAnswered, {kEnd, {}, ended, 70}}},
        {"dropped inside the head for one command",
         {{u"FQ_END.drop-after-request-bytes"_s, u"10"_s}},
         {isStartAnswered, {kEnd, {}, ended, 10}}},
        {"closed at the command for one command",
         {{u"FQ_END.close-on-accept"_s, u"1"_s}},
         {isStartAnswered, {kEnd, {}, ended, kEndCommandRead}}},
        {"only heads kept for one command",
         {{u"FQ_END.heads-only"_s, u"1"_s}},
         {isStartAnswered, {kEnd, httpReply(kEndReply), closed, kEndHeadSize}}},
        {"stalled for good for one command",
         {{u"FQ_END.stall-after-request-bytes"_s, u"70"_s}},
         {isStartAnswered, {kEnd, {}, silent}}},
        {"a stall with an end for one command",
         {{u"stall-after-request-bytes"_s, u"20"_s}, {u"FQ_ISSTART.stall-for-ms"_s, u"200"_s}},
         {isStartAnswered, {kEnd, {}, silent}}},
        {"a stall inside the last chunk",
         {{u"stall-after-request-bytes"_s, QString::number(kIsStartSize - 3)}, {u"stall-for-ms"_s, u"200"_s}},
         {isStartAnswered}},
        {"a stall at the last byte",
         {{u"stall-after-request-bytes"_s, QString::number(kIsStartSize)}, {u"stall-for-ms"_s, u"200"_s}},
         {isStartAnswered}},
        {"a stall at the end of the head",
         {{u"stall-after-request-bytes"_s, QString::number(kEndHeadSize)}, {u"stall-for-ms"_s, u"200"_s}},
         {endAnswered}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintServerSim sim;
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        for (const auto& [key, value] : c.scenario)
            sim.setScenario(key, value);
        int answered = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(step.body.toStdString());
            RawClient client(sim);
            ASSERT_TRUE(client.isConnected());
            const QByteArray request = cgiRequest(step.body);
            const Exchange got = client.exchange(request);
            EXPECT_EQ(got.reply, step.reply);
            EXPECT_TRUE(endsAs(step.ending, got.ending)) << endingName(got.ending);
            if (step.ending != Ending::Silent) {
                EXPECT_EQ(sim.request(int(i) + 1), step.stored < 0 ? request : request.left(step.stored));
            }
            answered += step.reply.isEmpty() ? 0 : 1;
        }
        EXPECT_EQ(sim.commandLog().size(), answered) << "only answered requests are logged";
    }
}

QByteArray soapRequest(const QByteArray& authorization)
{
    const QByteArray body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                            "<getFeederInfoList xmlns=\"vk:qora\"/></s:Body></s:Envelope>";
    return "POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
           (authorization.isEmpty() ? QByteArray() : "Authorization: " + authorization + "\r\n") + "\r\n" + body;
}

TEST(PrintServerSimTest, TheWebServiceSideChallengesAndTakesOnlyTheEmptyCredentialWhenAskedTo)
{
    const QByteArray challenge = "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/xml; charset=utf-8\r\n"
                                 "WWW-Authenticate: Basic realm=\"print-server-sim\"\r\n";
    const QByteArray answer = "HTTP/1.1 200 OK\r\n";
    struct SoapCase {
        const char* name;
        std::pair<QString, QString> scenario;
        QByteArray authorization;
        QByteArray replyStart;
        int loggedStatus;
    };
    const SoapCase cases[] = {
        {"no credential", {u"soap-reply"_s, u"auth-empty"_s}, {}, challenge, 401},
        {"the empty credential", {u"soap-reply"_s, u"auth-empty"_s}, "Basic Og==", answer, 200},
        {"a user and password", {u"soap-reply"_s, u"auth-empty"_s}, "Basic dTpw", challenge, 401},
        {"the empty credential for the operation",
         {u"getFeederInfoList.soap-reply"_s, u"auth-empty"_s},
         "Basic Og==",
         answer,
         200},
        {"the empty credential where every request is challenged",
         {u"soap-reply"_s, u"auth"_s},
         "Basic Og==",
         challenge,
         401},
    };
    for (const SoapCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrintServerSim sim;
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        sim.setScenario(c.scenario.first, c.scenario.second);
        RawClient client(sim, sim.soapPort());
        ASSERT_TRUE(client.isConnected());
        const QByteArray request = soapRequest(c.authorization);
        const Exchange got = client.exchange(request);
        EXPECT_TRUE(got.reply.startsWith(c.replyStart)) << got.reply.toStdString();
        EXPECT_EQ(got.ending, Ending::Closed);
        EXPECT_EQ(sim.soapRequest(1), request);
        EXPECT_EQ(sim.soapLog(), QStringList{u"0001 getFeederInfoList "_s + QString::number(c.loggedStatus)});
    }
}

TEST(PrintServerSimTest, ATrickledReplySendsItsHeadAtOnceAndItsBodyByteByByte)
{
    const std::pair<QString, QString> scenarios[] = {{u"trickle-ms"_s, u"30"_s}, {u"FQ_ISSTART.trickle-ms"_s, u"30"_s}};
    for (const auto& [key, value] : scenarios) {
        SCOPED_TRACE(key.toStdString());
        PrintServerSim sim;
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        sim.setScenario(key, value);
        RawClient client(sim);
        ASSERT_TRUE(client.isConnected());
        const Exchange got = client.exchange(cgiRequest(kIsStart));
        const QByteArray expected = httpReply(kIsStartReply);
        EXPECT_EQ(got.reply, expected);
        EXPECT_EQ(got.ending, Ending::Closed);
        ASSERT_FALSE(got.pieces.empty());
        EXPECT_GE(got.pieces.front(), expected.size() - kIsStartReply.size()) << "the head comes in one piece";
        // Bytes a pause apart come in reads of their own unless the reader fell far behind.
        EXPECT_GT(got.pieces.size(), 2u);
    }
}

} // namespace
