/*
 * Checks two static helpers of SaveFileTask: the record headers of a saved job, byte for byte, and
 * the proposed file name. Expected bytes are built by hand from little-endian integers, so they do
 * not depend on the code under test. The name test puts a manual clock in place of the shared one,
 * to make the date part predictable.
 */
#include "FernQuill/Jobs/SaveFileTask.h"

#include "ManualClock.h"
#include "Platform/Clock.h"
#include "PrintTo.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray le64(quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 8);
}

const QByteArray kIdentity = "I am FernQuill(MacOS X). SaveJob method (format version=4.0).";
const QByteArray kFileType = "FILE_TYPE=QORA_JOB_FILE_VERSION=1000";

TEST(SaveFileTaskTest, HeadersAreShortUpToTheLongestShortLengthAndLongBeyond)
{
    const QByteArray options = "JJN=a\t\tJUN=b";
    ASSERT_EQ(kIdentity.size(), 61);
    ASSERT_EQ(kFileType.size(), 36);
    const QByteArray shortForm = le32(10001) + le32(61) + le32(4096) + kIdentity + le32(10007) + le32(12) + le32(4096) +
                                 options + le32(10005) + le32(2'147'483'647u) + le32(4096);
    EXPECT_EQ(SaveFileTask::headerRecords(2'147'483'647u, options), shortForm);

    // A long header takes 24 bytes where a short one takes 12: the size moves into a 64-bit field,
    // and the 32-bit size field before it stays 0.
    const auto longHeader = [](quint32 tag, quint64 size) {
        return le32(tag) + le32(0) + le64(size) + le32(4096) + le32(0);
    };
    const QByteArray longForm = le32(10008) + le32(36) + le32(4096) + kFileType + longHeader(10001, 61) + kIdentity +
                                longHeader(10007, 12) + options + longHeader(10005, 2'147'483'648u);
    EXPECT_EQ(SaveFileTask::headerRecords(2'147'483'648u, options), longForm);

    EXPECT_TRUE(SaveFileTask::headerRecords(0, options).endsWith(le32(10005) + le32(0) + le32(4096)));
    EXPECT_TRUE(SaveFileTask::headerRecords(5'000'000'000u, options).endsWith(longHeader(10005, 5'000'000'000u)));
}

TEST(SaveFileTaskTest, ProposesTheDocumentNameWithTheLocalDateAndTime)
{
    Platform::ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    Platform::Clock::setShared(&clock);
    EXPECT_EQ(SaveFileTask::proposedFileName(u"/docs/report.pdf"_s), u"report.pdf_260304050607.jbf"_s);
    // Fourteen hours turn 05:06:07 into 19:06:07, which shows that the name uses the 24-hour
    // clock.
    clock.advanceMs(14LL * 3600 * 1000);
    EXPECT_EQ(SaveFileTask::proposedFileName(u"/docs/report.pdf"_s), u"report.pdf_260304190607.jbf"_s);
    // The clock is a local, so the shared pointer has to be cleared before it goes out of scope.
    Platform::Clock::setShared(nullptr);
}

} // namespace
