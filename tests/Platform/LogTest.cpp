/*
 * Checks that a capture collects the lines written to the log, in order and from other threads
 * too, and that names are escaped for a log line. A capture works from its construction to its
 * destruction, and of several alive at once the newest gets the lines. The escaping test needs no
 * capture, as it compares returned strings.
 */
#include "Platform/Log.h"
#include "LogCapture.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

TEST(Log, CaptureCollectsLinesAsWritten)
{
    LogCapture capture;
    Log::line(u"# first"_s);
    Log::line(u"## 100%s %d %n"_s); // would crash or print garbage if used as a format
    Log::line(u"日本語"_s);
    EXPECT_EQ(capture.lines(), (QStringList{u"# first"_s, u"## 100%s %d %n"_s, u"日本語"_s}));
    EXPECT_TRUE(capture.contains(u"100%s"_s));
    EXPECT_FALSE(capture.contains(u"absent"_s));
}

TEST(Log, InnermostCaptureGetsTheLinesAndTheOuterResumes)
{
    LogCapture outer;
    Log::line(u"to outer"_s);
    {
        LogCapture inner;
        Log::line(u"to inner"_s);
        EXPECT_EQ(inner.lines(), QStringList{u"to inner"_s});
    }
    Log::line(u"outer again"_s);
    EXPECT_EQ(outer.lines(), (QStringList{u"to outer"_s, u"outer again"_s}));
}

TEST(Log, CapturesEndingOutOfOrderKeepTheChain)
{
    LogCapture outer;
    auto middle = std::make_unique<LogCapture>();
    LogCapture inner;
    // Being on the heap, middle can end before inner, which was built after it. The next line must
    // still reach inner and not outer.
    middle.reset();
    Log::line(u"inner"_s);
    EXPECT_EQ(inner.lines(), QStringList{u"inner"_s});
    EXPECT_TRUE(outer.lines().isEmpty());
}

TEST(Log, CapturesLinesFromEveryThread)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Log::line(u"thread "_s + QString::number(t));
        });
    }
    // Joining first makes the count final: 4 threads times 50 lines are 200. Their order is left
    // open, as the threads interleave freely.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(capture.lines().size(), 200);
}

TEST(Log, NameForLogEscapesWhatWouldSplitOrHideTheLine)
{
    struct Case {
        const char* what;
        QString name;
        QString shown;
    };
    // A line feed, 0x0A, becomes a backslash, u and 000A. The lone surrogate is appended as a
    // QChar because a literal may not name one.
    const Case cases[] = {
        {"plain", u"Printer 1"_s, u"Printer 1"_s},
        {"C0 and line separator", u"Bad\u0001Name\u2028"_s, u"Bad\\u0001Name\\u2028"_s},
        {"line end", u"a\nb\rc"_s, u"a\\u000Ab\\u000Dc"_s},
        {"DEL and C1", u"a\u007f\u0085"_s, u"a\\u007F\\u0085"_s},
        {"noncharacter", u"x\uffff"_s, u"x\\uFFFF"_s},
        {"unpaired surrogate", u"x"_s + QChar(0xD800), u"x\\uD800"_s},
        {"other scripts kept", u"プリンタ"_s, u"プリンタ"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Log::nameForLog(c.name), c.shown) << c.what;
}

} // namespace
