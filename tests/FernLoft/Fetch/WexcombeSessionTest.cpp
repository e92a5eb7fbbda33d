// The interactive connection against the helper tool's stand-in: the scripted answers, the limits
// of a tool that goes quiet, and the stand-in's refusal of commands it cannot read.
#include "FernLoft/Fetch/WexcombeSession.h"

#include "FernLoft/DestinationInfo.h"
#include "FernLoft/Fetch/WexcombeWrapper.h"
#include "Platform/Bundle.h"
#include "PrintTo.h"
#include "WexcombeData.h"
#include "WexcombeDataFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

DestinationInfo printer()
{
    DestinationInfo info;
    info.setNbpObject(u"P"_s);
    info.setNbpType(u"T"_s);
    info.setNbpZone(u"Z"_s);
    return info;
}

// The answers of one connection to the commands, in order, on a worker thread as in the
// application; nullopt from the first lost answer on.
std::vector<std::optional<QByteArray>> converse(const std::vector<QByteArray>& commands)
{
    // get() blocks until the worker has finished, so the lambda may hold commands by reference.
    return std::async(std::launch::async,
                      [&commands] {
                          WexcombeSession session;
                          std::vector<std::optional<QByteArray>> answers;
                          // A failed open gives an empty vector, whereas a tool that starts but
                          // never answers gives one nullopt for each command. Comparing with
                          // Answers{std::nullopt} therefore also proves that open() succeeded.
                          if (!session.open(printer()))
                              return answers;
                          for (const QByteArray& command : commands)
                              answers.push_back(session.exchange(command));
                          session.end();
                          EXPECT_FALSE(session.isOpen());
                          return answers;
                      })
        .get();
}

class WexcombeSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        WexcombeWrapper::Limits limits = m_savedLimits;
        limits.answerMs = 300;
        WexcombeWrapper::setLimits(limits);
    }
    void TearDown() override { WexcombeWrapper::setLimits(m_savedLimits); }

    void writeData(const QByteArray& lines)
    {
        writeWexcombeData(m_dir, "printer Z\tT\tP\t1\t0\ntranscript " +
                                     QFile::encodeName(m_dir.filePath(u"transcript"_s)) + '\n' + lines);
    }

    QTemporaryDir m_dir;
    // Taken when the fixture is constructed, before SetUp() changes the limits. They are static to
    // the wrapper and outlive the test, so TearDown() puts this copy back.
    const WexcombeWrapper::Limits m_savedLimits = WexcombeWrapper::limits();
};

using Answers = std::vector<std::optional<QByteArray>>;

TEST_F(WexcombeSessionTest, TheStandInAnswersAsItsDataFileScripts)
{
    struct Case {
        const char* name;
        QByteArray lines;
        std::vector<QByteArray> commands;
        Answers answers;
    };
    const Case cases[] = {
        {"every command accepted",
         "",
         {"connect\n", "header\n", "option\n3\nA=1", "rawtag\n2\n", "rawdata\n2\nxy", "lasttag\n", "cancel\n",
          "close\n"},
         Answers(8, QByteArray("OK\n"))},
        {"the nth occurrence",
         "answer header 2 text NO\\n\n",
         {"header\n", "header\n", "header\n"},
         {"OK\n", "NO\n", "OK\n"}},
        {"every occurrence", "answer rawdata * text ER\\n\n", {"rawdata\n0\n", "rawdata\n1\nz"}, {"ER\n", "ER\n"}},
        {"the first line that matches",
         "answer close 1 text A\\tB\nanswer close * text NO\\n\n",
         {"close\n", "close\n"},
         {"A\tB", "NO\n"}},
        {"an exit instead of the answer",
         "answer header 1 exit 2\n",
         {"connect\n", "header\n", "close\n"},
         {"OK\n", std::nullopt, std::nullopt}},
        {"silence", "answer connect 1 silent\n", {"connect\n", "close\n"}, {std::nullopt, std::nullopt}},
        {"a short answer", "answer connect 1 text OK\n", {"connect\n"}, {std::nullopt}},
        {"a segment over 4096 bytes", "", {"rawdata\n4097\n" + QByteArray(4097, 'x')}, {std::nullopt}},
        {"a count with a sign", "", {"rawtag\n+5\n"}, {std::nullopt}},
        {"an unknown command", "", {"status\n"}, {std::nullopt}},
        // More than the pipe holds: the stand-in refuses the count and ends while the write goes on.
        {"a write to a tool that has gone", "", {"option\n2000000\n" + QByteArray(2'000'000, 'x')}, {std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Occurrences are counted over the transcript, so a leftover one would shift them. The
        // first row sends header once; with its transcript kept, the first header of the second
        // row would be occurrence 2 and the answers would read NO, OK, OK.
        QFile::remove(m_dir.filePath(u"transcript"_s));
        writeData(c.lines);
        EXPECT_EQ(converse(c.commands), c.answers);
    }
}

TEST_F(WexcombeSessionTest, AnUnknownPrinterGetsNoConnection)
{
    writeWexcombeData(m_dir, "printer Z\tT\tOther\t1\t0\n");
    EXPECT_EQ(converse({"connect\n"}), Answers{std::nullopt});
}

TEST_F(WexcombeSessionTest, OccurrencesCountOverTheConnectionsOfOneTranscript)
{
    // The third connect matches neither line and gets the default OK. Were the count started anew
    // for each connection, all three would be occurrence 1 and answer NO.
    writeData("answer connect 1 text NO\\n\nanswer connect 2 text NO\\n\n");
    EXPECT_EQ(converse({"connect\n"}), Answers{QByteArray("NO\n")});
    EXPECT_EQ(converse({"connect\n"}), Answers{QByteArray("NO\n")});
    EXPECT_EQ(converse({"connect\n", "rawdata\n3\nabc", "close\n"}), Answers(3, QByteArray("OK\n")));
    QFile transcript(m_dir.filePath(u"transcript"_s));
    ASSERT_TRUE(transcript.open(QIODevice::ReadOnly));
    // Commands are recorded as sent, those answered NO included. The three bytes of rawdata carry
    // no line end, so close follows abc directly.
    EXPECT_EQ(transcript.readAll(), "connect\nconnect\nconnect\nrawdata\n3\nabcclose\n");
}

TEST(WexcombeDataJobModeTest, TheLinesOfTheJobModesAreReadOrRefused)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool accepted;
    };
    const Case cases[] = {
        {"a status with escapes", "status a\\tb\\\\c\\n\n", true},
        {"an empty status", "status\n", true},
        {"an unknown escape", "status a\\x\n", false},
        {"a text answer with blanks", "answer option 3 text O K\n", true},
        {"every occurrence", "answer close * silent\n", true},
        {"an exit", "answer rawdata 1 exit 255\n", true},
        {"an exit out of range", "answer rawdata 1 exit 256\n", false},
        {"occurrence 0", "answer header 0 silent\n", false},
        {"an unknown command", "answer status 1 silent\n", false},
        {"an unknown kind", "answer header 1 later\n", false},
        {"silence with an argument", "answer header 1 silent 3\n", false},
        {"a text answer without text", "answer header 1 text\n", false},
        {"a transcript without a path", "transcript\n", false},
        {"a run log", "run-log /tmp/x\n", true},
    };
    // Each text holds a single line, so the result tells about that line alone.
    for (const Case& c : cases)
        EXPECT_EQ(WexcombeData::parse(c.text).has_value(), c.accepted) << c.name;

    // The line for occurrence 2 comes before the one for every occurrence, and the first match
    // wins: header 2 gives the text, header 1 falls through to exit 4. connect has no line and
    // gives a null pointer.
    const auto data = WexcombeData::parse("status s\\n\nanswer header 2 text NO\\n\nanswer header * exit 4\n");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->statusText, "s\n");
    EXPECT_EQ(data->answerFor(u"connect"_s, 1), nullptr);
    ASSERT_NE(data->answerFor(u"header"_s, 2), nullptr);
    EXPECT_EQ(data->answerFor(u"header"_s, 2)->text, "NO\n");
    ASSERT_NE(data->answerFor(u"header"_s, 1), nullptr);
    EXPECT_EQ(data->answerFor(u"header"_s, 1)->exitStatus, 4);
    EXPECT_EQ(WexcombeData::parse("")->statusText, "status: idle\n");
}

} // namespace
