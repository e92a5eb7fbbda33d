/*
 * Checks the reversible scrambling of passwords and the choice of the key for it. The scrambled
 * text is hexadecimal: two digits for a start byte, then two for each password byte. Encryption
 * and Decryption work on bytes with a given start byte, while encryptString and decryptString work
 * on QString and pick the start byte themselves. The key comes from scramblerKey(), which reads a
 * global setting and falls back on a default.
 */
#include "Common/PasswordScrambler.h"

#include "LogCapture.h"
#include "Platform/UserDefaults.h"
#include "PrintTo.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Doubles as the expected default of scramblerKey(), so it must stay equal to the one in the code
// under test.
const QString kKey = u"quarbelnet=hzsw_mecy"_s;

TEST(PasswordScrambler, KnownScrambledForms)
{
    const struct {
        QByteArray password;
        int startByte;
        QByteArray scrambled;
    } cases[] = {
        {"ab", 0x10, "100017"},
        // (254 + '~') wraps modulo 255 before the key is applied.
        {"~", 254, "fe0c"},
        {"", 7, "07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encryption(kKey.toLatin1(), c.password, c.startByte), c.scrambled) << c.password.toStdString();
        EXPECT_EQ(Decryption(kKey.toLatin1(), c.scrambled), c.password) << c.scrambled.toStdString();
    }
}

TEST(PasswordScrambler, EveryStartByteAndLengthRoundTrips)
{
    const QByteArray password = "Pa55 w0rd!~ longer than the twenty-character key";
    for (int start = 0; start < 255; ++start) {
        // The lengths 20 and 21 lie on both sides of the key length, so the last one needs a key
        // byte beyond the twentieth. Together with start bytes 0 to 254 this covers the wrap
        // modulo 255.
        for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(20), qsizetype(21), password.size()}) {
            const QByteArray plain = password.left(n);
            const std::optional<QByteArray> scrambled = Encryption(kKey.toLatin1(), plain, start);
            ASSERT_TRUE(scrambled);
            ASSERT_EQ(scrambled->size(), 2 * n + 2);
            ASSERT_EQ(Decryption(kKey.toLatin1(), *scrambled), plain) << start << " " << n;
        }
    }
}

TEST(PasswordScrambler, EncryptStringGivesLowerCaseHexOfLength2nPlus2)
{
    const QRegularExpression lowerHex(u"^[0-9a-f]*$"_s);
    for (const QString& password : {u""_s, u"a"_s, u"secret"_s, u"P@ss w/ \"quotes\" & ~tilde"_s}) {
        const std::optional<QString> scrambled = encryptString(kKey, password);
        ASSERT_TRUE(scrambled);
        EXPECT_EQ(scrambled->size(), 2 * password.size() + 2);
        EXPECT_TRUE(lowerHex.match(*scrambled).hasMatch()) << scrambled->toStdString();
        EXPECT_EQ(decryptString(kKey, *scrambled), password);
    }
}

TEST(PasswordScrambler, StartByteStaysBelow255)
{
    // encryptString takes no start byte, so its first two digits reveal the one it picked. If 255
    // came up once in 256 draws, 2000 tries would miss it with a chance of about 0.04 percent.
    for (int i = 0; i < 2000; ++i) {
        const std::optional<QString> scrambled = encryptString(kKey, u"x"_s);
        ASSERT_TRUE(scrambled);
        ASSERT_NE(scrambled->left(2), u"ff"_s);
    }
}

TEST(PasswordScrambler, AnotherKeyGivesOtherBytes)
{
    const QByteArray scrambled = *Encryption(kKey.toLatin1(), "secret", 42);
    // A different key is not reported as an error: the result has a value of the right length, 6
    // bytes, but other content.
    const std::optional<QByteArray> other = Decryption("abcdefghijklmnopqrst", scrambled);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->size(), 6);
    EXPECT_NE(*other, QByteArray("secret"));
    EXPECT_NE(*Encryption("abcdefghijklmnopqrst", "secret", 42), scrambled);
}

TEST(PasswordScrambler, NonAsciiPasswordIsScrambledAsEmptyAndLoggedWithoutIt)
{
    // Must exist before encryptString is called so that it catches the log line.
    Platform::LogCapture log;
    const std::optional<QString> scrambled = encryptString(kKey, u"gr\u00FCn-geheim"_s);
    ASSERT_TRUE(scrambled);
    // Two digits are the start byte alone, the same form as an empty password.
    EXPECT_EQ(scrambled->size(), 2);
    EXPECT_EQ(decryptString(kKey, *scrambled), u""_s);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_FALSE(log.contains(u"geheim"_s));
}

TEST(PasswordScrambler, UnusableInputGivesNothing)
{
    EXPECT_FALSE(Encryption("", "a", 0));
    EXPECT_FALSE(Encryption("k\xE9y", "a", 0));
    EXPECT_FALSE(Encryption("key", "a", 255));
    EXPECT_FALSE(Encryption("key", "a", -1));
    EXPECT_FALSE(encryptString(u""_s, u"a"_s));
    EXPECT_FALSE(encryptString(u"k\u00E9y"_s, u"a"_s));
    // A missing key or digits that are not hexadecimal give no value. The comparisons with an
    // empty string below demand a value, so they tell an empty password from a failure.
    EXPECT_FALSE(decryptString(u""_s, u"1000"_s));
    EXPECT_FALSE(decryptString(kKey, u"10zz"_s));
    // A scrambled text that is not ASCII reads as the empty password.
    EXPECT_EQ(decryptString(kKey, u"10\u00E900"_s), u""_s);
    EXPECT_EQ(decryptString(kKey, u""_s), u""_s);
}

TEST(PasswordScrambler, LastSingleDigitCountsAsAPair)
{
    // "10" then "0": the pair value 0 XOR 'q' is 113, so the byte is 113 - 16.
    EXPECT_EQ(Decryption(kKey.toLatin1(), "100"), QByteArray(1, char(113 - 16)));
}

class ScramblerKeySetting : public testing::Test {
protected:
    static Platform::UserDefaults& defaults() { return Platform::UserDefaults::standardUserDefaults(); }
};

TEST_F(ScramblerKeySetting, DefaultWhenAbsent)
{
    Platform::LogCapture log;
    EXPECT_EQ(scramblerKey(), kKey);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ScramblerKeySetting, ValidSettingIsUsed)
{
    const QString other = u"ABCDEFGHIJ0123456789"_s;
    // Stored before the capture starts, so the log holds only what scramblerKey() writes.
    defaults().setGlobalObject(Platform::PlistValue(other), u"QZScramblerKey"_s);
    Platform::LogCapture log;
    EXPECT_EQ(scramblerKey(), other);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ScramblerKeySetting, InvalidSettingFallsBackWithOneLogLine)
{
    // The values are too short, one character too long at 21, 20 characters with one outside
    // ASCII, empty, and not a string. The third has the right length, so it is the character rule
    // alone that rejects it.
    const Platform::PlistValue invalid[] = {
        Platform::PlistValue(u"short"_s),
        Platform::PlistValue(u"ABCDEFGHIJ01234567890"_s),
        Platform::PlistValue(u"ABCDEFGHIJ012345678\u00E9"_s),
        Platform::PlistValue(u""_s),
        Platform::PlistValue(12345),
    };
    for (const Platform::PlistValue& value : invalid) {
        defaults().setGlobalObject(value, u"QZScramblerKey"_s);
        // Created anew for each value, so the count of one line applies to a single call.
        Platform::LogCapture log;
        EXPECT_EQ(scramblerKey(), kKey) << value.description().toStdString();
        EXPECT_EQ(log.lines().size(), 1) << value.description().toStdString();
        EXPECT_TRUE(log.contains(u"QZScramblerKey"_s));
    }
}

} // namespace
