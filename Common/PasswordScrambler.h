#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The password scrambler: an ASCII password becomes lower-case hexadecimal text, two digits a
// byte, 2 x (n + 1) digits for n bytes (a random start byte first), and back. Whatever scrambles
// a value and whatever reads it back must use the same key: scramblerKey().

// The number of ASCII characters of a valid key.
constexpr int kScramblerKeyLength = 20;

// The system-wide key: the global user default "QZScramblerKey" when it holds a text of exactly
// kScramblerKeyLength ASCII characters, else the built-in default (a stored value of another
// form is logged once per call).
QString scramblerKey();

// Byte level. startByte is the start value, 0 to 254. nullopt for an empty key or one with a
// byte outside ASCII.
std::optional<QByteArray> Encryption(const QByteArray& key, const QByteArray& password, int startByte);
// nullopt for an empty or non-ASCII key, or a scrambled text holding a character that is no
// hexadecimal digit. A last single digit counts as a pair.
std::optional<QByteArray> Decryption(const QByteArray& key, const QByteArray& scrambled);

// The scrambled text of the password, with a random start byte. A password that is not pure
// ASCII is scrambled as the empty password (and logged, without the password). nullopt when the
// key is unusable.
std::optional<QString> encryptString(const QString& key, const QString& password);
// The password again. A text that is not pure ASCII reads as the empty password.
std::optional<QString> decryptString(const QString& key, const QString& scrambled);
