/*
 * Turns a password into hexadecimal digits and back with a repeating key. Each output byte is the
 * previous output byte plus the password byte, modulo 255, XORed with the key byte of that
 * position, so a random start byte lets equal passwords give different texts. encryptString and
 * decryptString check and convert the text, then leave the arithmetic to Encryption and
 * Decryption, which must step through the key in the same way.
 */
#include "Common/PasswordScrambler.h"

#include "Common/PreferenceKeys.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"

#include <QRandomGenerator>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kDefaultScramblerKey = u"quarbelnet=hzsw_mecy"_s;

// The scrambler's arithmetic is modulo 255, so the start value lies in 0 to 254.
constexpr int kModulus = 255;

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The empty test also guards keyByte, whose modulo would otherwise divide by zero.
bool isUsableKey(const QByteArray& key)
{
    return !key.isEmpty() && isAscii(key);
}

// The key's bytes are taken as signed characters; a usable key is ASCII, so they are never
// negative and every scrambled byte stays within two hex digits.
int keyByte(const QByteArray& key, qsizetype index)
{
    return static_cast<signed char>(key[index % key.size()]);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString scramblerKey()
{
    const Platform::PlistValue stored =
        Platform::UserDefaults::standardUserDefaults().globalObjectForKey(PreferenceKeys::kScramblerKey);
    if (stored.isNull())
        return kDefaultScramblerKey;
    // A value that is no string becomes an empty text, which fails the length test below and so
    // takes the same logged way to the default key.
    const QString key = stored.isString() ? stored.toString() : QString();
    if (key.size() == kScramblerKeyLength && isAscii(key))
        return key;
    Platform::Log::line(u"### The global setting \""_s + PreferenceKeys::kScramblerKey + u"\" is not "_s +
                        QString::number(kScramblerKeyLength) + u" ASCII characters; the default key is used"_s);
    return kDefaultScramblerKey;
}

std::optional<QByteArray> Encryption(const QByteArray& key, const QByteArray& password, int startByte)
{
    if (!isUsableKey(key) || startByte < 0 || startByte >= kModulus)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(password.size() + 1);
    bytes.append(char(startByte));
    int previous = startByte;
    for (qsizetype i = 0; i < password.size(); ++i) {
        // With previous 250, password byte 65 and key byte 113, the sum is 315 % 255 = 60, and 60
        // ^ 113 = 77 is stored and carried into the next step.
        const int sum = (previous + static_cast<unsigned char>(password[i])) % kModulus;
        const int scrambled = sum ^ keyByte(key, i);
        bytes.append(char(scrambled));
        previous = scrambled;
    }
    return bytes.toHex();
}

std::optional<QByteArray> Decryption(const QByteArray& key, const QByteArray& scrambled)
{
    if (!isUsableKey(key))
        return std::nullopt;
    std::vector<int> values;
    for (qsizetype i = 0; i < scrambled.size(); i += 2) {
        const int high = hexValue(scrambled[i]);
        // The 0 only lets a lone last digit past the check: "0a5" gives the values 10 and 5, not
        // 10 and 80.
        const int low = i + 1 < scrambled.size() ? hexValue(scrambled[i + 1]) : 0;
        if (high < 0 || low < 0)
            return std::nullopt;
        // A last single digit is a pair of its own value.
        values.push_back(i + 1 < scrambled.size() ? high * 16 + low : high);
    }
    QByteArray password;
    if (values.empty())
        return password;
    int previous = values.front();
    for (size_t j = 1; j < values.size(); ++j) {
        const int unkeyed = values[j] ^ keyByte(key, qsizetype(j - 1));
        // Undoes the modulo: previous 250 and unkeyed 60 give 60 - 250 + 255 = 65, while previous
        // 10 and unkeyed 75 give 65 directly.
        password.append(char(previous < unkeyed ? unkeyed - previous : unkeyed - previous + kModulus));
        previous = values[j];
    }
    return password;
}

std::optional<QString> encryptString(const QString& key, const QString& password)
{
    // Tested before toLatin1, which may replace a character it cannot hold with a question mark
    // that would then pass as ASCII. An empty key gets through here and is refused by Encryption.
    if (!isAscii(key))
        return std::nullopt;
    QByteArray passwordBytes;
    if (isAscii(password))
        passwordBytes = password.toLatin1();
    else
        Platform::Log::line(u"### encryptString: the password is not ASCII text and is scrambled as empty"_s);
    // The bound is exclusive, so the result is 0 to 254, the range Encryption accepts.
    const int startByte = int(QRandomGenerator::global()->bounded(kModulus));
    const std::optional<QByteArray> scrambled = Encryption(key.toLatin1(), passwordBytes, startByte);
    if (!scrambled)
        return std::nullopt;
    return QString::fromLatin1(*scrambled);
}

std::optional<QString> decryptString(const QString& key, const QString& scrambled)
{
    if (!isAscii(key))
        return std::nullopt;
    const QByteArray scrambledBytes = isAscii(scrambled) ? scrambled.toLatin1() : QByteArray();
    const std::optional<QByteArray> password = Decryption(key.toLatin1(), scrambledBytes);
    if (!password)
        return std::nullopt;
    return QString::fromLatin1(*password);
}
