// Where the simulator settles a request's command while the request's bytes arrive.
#include "CgiRequest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Puts a request head before the body. By default the head states the body's real size, so the
// request is complete; a larger contentLength makes a body still arriving, and a smaller one
// leaves bytes beyond its end.
QByteArray withHead(const QByteArray& body, qsizetype contentLength = -1)
{
    return "POST /cgi-bin/fernquill.exe HTTP/1.0\r\nContent-Length: " +
           QByteArray::number(contentLength < 0 ? body.size() : contentLength) + "\r\n\r\n" + body;
}

qsizetype bodyStart(const QByteArray& request)
{
    // Call it only for a head that has ended: without the blank line the search gives -1 and the
    // result would be 3.
    return request.indexOf("\r\n\r\n") + 4;
}

TEST(CgiRequestTest, TheCommandIsSettledOnceItsValueHasEnded)
{
    struct Case {
        const char* name;
        QByteArray start;
        std::optional<QByteArray> command; // nullopt: not settled yet
        qsizetype end = 0;                 // where it was settled, counted from the body's start
    };
    // The end excludes the "&" that closes the value: X_PROTOCOL=140& takes 15 bytes and
    // X_COMMAND=FQ_START 18, which makes 33. Where document data comes, the end is where
    // X_FILEDATA begins, as in 12 for X_SESSION=1&. An empty name means settled without a command,
    // unlike nullopt, where more bytes could still decide.
    const Case cases[] = {
        {"the value's end not come yet", withHead("X_PROTOCOL=140&X_COMMAND=FQ_ST", 80), std::nullopt},
        {"ended by its \"&\"", withHead("X_PROTOCOL=140&X_COMMAND=FQ_START&X_PRI", 80), "FQ_START", 33},
        {"first in the body", withHead("X_COMMAND=FQ_END&", 80), "FQ_END", 16},
        {"ended by the body's length", withHead("X_COMMAND=FQ_ENDjunk", 16), "FQ_END", 16},
        {"percent-encoded", withHead("X_COMMAND=FQ%5FEND&", 80), "FQ_END", 18},
        {"the first of two", withHead("X_COMMAND=FQ_END&X_COMMAND=FQ_START&"), "FQ_END", 16},
        {"a longer key is none", withHead("XX_COMMAND=FQ_END&"), "", 18},
        {"a key not seen whole yet", withHead("X_PROTOCOL=140&X_COMM", 80), std::nullopt},
        {"document data before it", withHead("X_SESSION=1&X_FILEDATA=X_COMMAND=FQ_END&", 80), "", 12},
        {"document data ends its value", withHead("X_COMMAND=FQ_IMAGEX_FILEDATA=\x01", 80), "FQ_IMAGE", 18},
        {"a body without it", withHead("X_PROTOCOL=140&"), "", 15},
        {"no body", withHead(""), "", 0},
        {"a head not ended", "POST /cgi-bin/fernquill.exe HTTP/1.0\r\nContent-Len", std::nullopt},
        {"a head that is no request", "GARBAGE\r\n\r\nX_COMMAND=FQ_END&", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CgiRequest::Command> got = CgiRequest::peekCommand(c.start);
        // Must stop the test on a mismatch, since the lines below read c.command, which may hold
        // nothing.
        ASSERT_EQ(got.has_value(), c.command.has_value());
        if (got) {
            EXPECT_EQ(got->name, *c.command);
            EXPECT_EQ(got->end, bodyStart(c.start) + c.end);
        }
    }
}

TEST(CgiRequestTest, AHeadOrFormTextPastItsLimitSettlesOnNoCommand)
{
    // The 25 bytes before the filler take the head past its limit with no blank line in sight.
    const QByteArray longHead = "POST / HTTP/1.0\r\nX-Long: " + QByteArray(CgiRequest::kMaxHeadBytes, 'a');
    const std::optional<CgiRequest::Command> head = CgiRequest::peekCommand(longHead);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->name, "");
    EXPECT_EQ(head->end, CgiRequest::kMaxHeadBytes + 4);

    const QByteArray text(CgiRequest::kMaxFormTextBytes + 1, 'a');
    // The stated length is twice the limit, so it is the form text's limit and not the body's end
    // that settles it. The command behind the text must not be found.
    const QByteArray request = withHead(text + "&X_COMMAND=FQ_END&", 2 * CgiRequest::kMaxFormTextBytes);
    const std::optional<CgiRequest::Command> body = CgiRequest::peekCommand(request);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name, "");
    EXPECT_EQ(body->end, bodyStart(request) + text.size());
    // One byte less makes the text exactly kMaxFormTextBytes long, which is still allowed, so
    // nothing is settled yet.
    EXPECT_FALSE(CgiRequest::peekCommand(withHead(text.left(text.size() - 1), 2 * CgiRequest::kMaxFormTextBytes)))
        << "just within the limit, more bytes could still tell";
}

} // namespace
