#include "Platform/StartReport.h"
#include "LogCapture.h"

#include "PrintTo.h"
#include "ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

TEST(StartReportTest, LinesAreReadBackAsWritten)
{
    const StartReport reports[] = {
        StartReport::listening(),
        StartReport::failed(u"\"/run/user/0/fernharbour\" is not a private folder of this user"_s),
        StartReport::failed(u"the socket path is too long (107 bytes, at most 106): /tmp/\u00e9t\u00e9"_s),
    };
    for (const StartReport& report : reports) {
        SCOPED_TRACE(report.reason.toStdString());
        EXPECT_TRUE(report.toLine().endsWith('\n'));
        EXPECT_EQ(StartReport::fromLine(report.toLine()), std::optional(report));
    }
    // A reason is one line, and a report never outgrows what the starter reads.
    EXPECT_EQ(StartReport::fromLine(StartReport::failed(u"two\nlines"_s).toLine()),
              std::optional(StartReport::failed(u"two lines"_s)));
    const QByteArray longLine = StartReport::failed(QString(10'000, u'\u00e9')).toLine();
    EXPECT_LE(longLine.size(), StartReport::kMaxBytes);
    ASSERT_TRUE(StartReport::fromLine(longLine).has_value());
}

TEST(StartReportTest, AnythingElseIsNoReport)
{
    const QByteArray lines[] = {
        "",
        "\n",
        "listening now\n",
        "Listening\n",
        "failed\n",
        "failed \n",
        "failed why\nlistening\n",
        QByteArray("failed a\0b\n", 11),
        "failed \xff\xfe\n",
        "failed " + QByteArray(StartReport::kMaxBytes, 'x'),
    };
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.left(40).toStdString());
        EXPECT_FALSE(StartReport::fromLine(line).has_value());
    }
}

// The started side, in this process: the starter's end is one end of a socket pair.
class StartReportSendTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends), 0); }
    void TearDown() override
    {
        ::close(m_ends[0]);
        if (::fcntl(m_ends[1], F_GETFD) >= 0)
            ::close(m_ends[1]);
    }

    QByteArray readStarterEnd() const
    {
        QByteArray bytes;
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(m_ends[0], buffer, sizeof(buffer))) > 0)
            bytes.append(buffer, qsizetype(got));
        return bytes;
    }

    int m_ends[2] = {-1, -1};
};

TEST_F(StartReportSendTest, WritesOnceClosesAndForgetsThePipe)
{
    const ScopedEnv env(StartReport::kVariable, QString::number(m_ends[1]));
    EXPECT_TRUE(StartReport::send(StartReport::failed(u"no room"_s)));
    EXPECT_EQ(readStarterEnd(), "failed no room\n") << "read up to the close";
    EXPECT_FALSE(qEnvironmentVariableIsSet(StartReport::kVariable)) << "started processes never see it";
    EXPECT_LT(::fcntl(m_ends[1], F_GETFD), 0) << "closed";
    EXPECT_FALSE(StartReport::send(StartReport::listening())) << "a second report has nobody waiting";
}

TEST_F(StartReportSendTest, NamesThatAreNoSocketOfOursAreLeftAlone)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"plain"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString values[] = {u"abc"_s, u"1"_s, u"-4"_s, u"999999"_s, QString::number(file.handle())};
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const ScopedEnv env(StartReport::kVariable, value);
        LogCapture log;
        EXPECT_TRUE(StartReport::send(StartReport::listening())) << "a starter meant to wait";
        EXPECT_TRUE(log.contains(u"is not usable"_s));
    }
    EXPECT_EQ(::write(file.handle(), "x", 1), 1) << "the file stays open";
    EXPECT_GE(::fcntl(STDOUT_FILENO, F_GETFD), 0) << "the standard streams are never taken";
}

} // namespace
