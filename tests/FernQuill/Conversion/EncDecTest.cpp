/*
 * Checks the wrapper that loads an encoding library at run time and passes texts through it.
 * loadEncDec() binds the library for the whole process, encode() and decode() need that binding,
 * and unloadEncDec() removes it. A result of 0 means success, -1 a failure found by the wrapper,
 * and a positive number a status from the library. The wrapper reports trouble on standard output,
 * so many tests capture it and compare the text.
 */
#include "FernQuill/Conversion/EncDec.h"

#include "PrintTo.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const QByteArray kReleaseFolder = QByteArray(FERN_SAMPLE_BUNDLE) + "/Contents/Resources";

// Folder of a library variant from the build tree that misbehaves in the way its name says.
QByteArray variantFolder(const char* variant)
{
    return QByteArray(FERN_BINARY_DIR) + "/zentro-standin/" + variant;
}

// Holds no state of its own: the binding belongs to the wrapper, and each test loads what it
// needs.
class EncDecTest : public ::testing::Test {};

TEST_F(EncDecTest, RoundTripsTextsThroughTheLibrary)
{
    ASSERT_EQ(loadEncDec(kReleaseFolder.constData()), 0);
    // From a single character to 511 bytes, the longest text whose encoded form still fits, with a
    // text of multi-byte characters in between.
    const std::string texts[] = {"a", "secret", "p@ss w0rd!", "\xC3\xA9t\xC3\xA9", std::string(511, 'x')};
    for (const std::string& text : texts) {
        char encoded[kEncDecBufferSize] = {};
        ASSERT_EQ(encode(text.c_str(), encoded), 0) << text;
        EXPECT_NE(std::string(encoded), text);
        // Each byte becomes two characters: "secret" gives 12.
        EXPECT_EQ(std::strlen(encoded), 2 * text.size()) << "a one-character text goes in with length 1";
        char decoded[kEncDecBufferSize] = {};
        ASSERT_EQ(decode(encoded, decoded), 0);
        EXPECT_EQ(std::string(decoded), text);
    }
}

TEST_F(EncDecTest, LoadingTwiceOpensTheLibraryOnce)
{
    ASSERT_EQ(loadEncDec(kReleaseFolder.constData()), 0);
    char first[kEncDecBufferSize] = {};
    ASSERT_EQ(encode("abc", first), 0);
    // A second load from a folder without the library still answers 0: nothing is opened again.
    EXPECT_EQ(loadEncDec("/nonexistent"), 0);
    char second[kEncDecBufferSize] = {};
    EXPECT_EQ(encode("abc", second), 0);
    // The same text encodes the same way, so the first binding is still in use.
    EXPECT_STREQ(first, second);
}

TEST_F(EncDecTest, FailsWithoutABoundLibrary)
{
    char buffer[kEncDecBufferSize] = {};
    // Nothing is loaded here, so the test needs a process in which no library is bound.
    EXPECT_EQ(encode("abc", buffer), -1);
    EXPECT_EQ(decode("abc", buffer), -1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(EncDecTest, MissingLibraryReportsTheOpenFailure)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadEncDec("/nonexistent/folder"), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the start of the line is compared, because the rest is the system's own wording.
    EXPECT_EQ(out.rfind("xxx dlopen(/nonexistent/folder/libzentro.dylib) error ", 0), 0u) << out;
}

TEST_F(EncDecTest, OverlongFolderPathFailsBeforeOpening)
{
    // 2048 bytes hold the folder, "/libzentro.dylib" (16 bytes) and the NUL.
    const std::string fits(2048 - 16 - 1, 'a');
    // With 2032 bytes of folder the sum is 2032 + 16 + 1 = 2049, one more than there is room for;
    // 2031 gives exactly 2048.
    const std::string tooLong(2048 - 16, 'a');
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadEncDec(tooLong.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing was opened";
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadEncDec(fits.c_str()), -1);
    // Both lengths return -1, so the printed line is what tells them apart: it shows that the
    // shorter path got as far as the opening.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("xxx dlopen("), std::string::npos);
}

TEST_F(EncDecTest, LibraryWithoutDecodeBindsNothing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadEncDec(variantFolder("missing-decode").constData()), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("xxx incomplete status ", 0), 0u) << out;
    char buffer[kEncDecBufferSize] = {};
    // One missing function leaves the others unbound as well, so encode() fails although the
    // library does have it.
    EXPECT_EQ(encode("abc", buffer), -1);
}

TEST_F(EncDecTest, LibraryFailuresComeBackAsStatusOrMinusOne)
{
    struct Case {
        const char* variant;
        int status;
        const char* line; // "" when no line is expected
    };
    // A status from the library is handed through, here 7. A size the wrapper finds too large
    // gives -1; of the two such cases only the one met during encoding prints a line.
    const Case cases[] = {
        {"guess-fails", 7, "xxx encryption_encode_guess_count() error=7\n"},
        {"guess-overreports", -1, ""},
        {"count-overreports", -1, "xxx encryption_encode() count=4096 exceeds the buffer\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ASSERT_EQ(loadEncDec(variantFolder(c.variant).constData()), 0);
        char buffer[kEncDecBufferSize];
        // Cleared first, so that anything written by the failed call would show in the comparison
        // below.
        std::memset(buffer, 0, sizeof buffer);
        testing::internal::CaptureStdout();
        EXPECT_EQ(encode("secret", buffer), c.status);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_STREQ(buffer, "") << "no partial result is left";
        // Needed between the cases: while a library is bound, loading another one opens nothing,
        // and the next variant would not be tested.
        unloadEncDec();
    }
}

TEST_F(EncDecTest, DecodeOfForeignTextReportsTheLibraryStatus)
{
    ASSERT_EQ(loadEncDec(kReleaseFolder.constData()), 0);
    char buffer[kEncDecBufferSize] = {};
    testing::internal::CaptureStdout();
    // The library refuses "abc" when asked for the size, but "zz" only when it decodes. The status
    // is 2 both times, and the printed line shows which call failed.
    EXPECT_EQ(decode("abc", buffer), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "xxx encryption_decode_guess_count() error=2\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(decode("zz", buffer), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "xxx encryption_decode() error=2\n");
}

TEST_F(EncDecTest, ResultLongerThanTheBufferFails)
{
    ASSERT_EQ(loadEncDec(kReleaseFolder.constData()), 0);
    const std::string fits(511, 'x');    // 1022 encoded bytes and the NUL
    const std::string tooLong(512, 'x'); // 1024 encoded bytes: no room for the NUL
    char buffer[kEncDecBufferSize] = {};
    EXPECT_EQ(encode(fits.c_str(), buffer), 0);
    // Removes the result of the successful call, so the check for an empty buffer applies to the
    // failed one.
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(encode(tooLong.c_str(), buffer), -1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(EncDecTest, SelfTestReportsEachStage)
{
    struct Case {
        QByteArray folder;
        int result;
        const char* line;
    };
    // Each stage has its own result: -1 for loading, -2 for encoding.
    const Case cases[] = {
        {kReleaseFolder, 0, "checkEncDec:OK\n"},
        {QByteArray("/nonexistent"), -1, "checkEncDec:loadEncDec error\n"},
        {variantFolder("guess-fails"), -2, "checkEncDec:encode error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.constData());
        char message[kEncDecPathBufferSize] = {};
        testing::internal::CaptureStdout();
        EXPECT_EQ(checkEncDec("secret", c.folder.constData(), message), c.result);
        const std::string out = testing::internal::GetCapturedStdout();
        // Searched for, not compared whole, because the failing stage prints its own line as well.
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        // The library's path is filled in whether or not the test succeeds.
        EXPECT_EQ(QByteArray(message), c.folder + "/libzentro.dylib");
        // Clears a binding that a run stopped halfway may have left, so the next folder is really
        // loaded.
        unloadEncDec();
    }
    // A completed self-test leaves the library unbound.
    char message[kEncDecPathBufferSize] = {};
    testing::internal::CaptureStdout();
    ASSERT_EQ(checkEncDec("x", kReleaseFolder.constData(), message), 0);
    testing::internal::GetCapturedStdout();
    char buffer[kEncDecBufferSize] = {};
    EXPECT_EQ(encode("x", buffer), -1);
}

} // namespace
