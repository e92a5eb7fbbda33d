#include "FuzzSupport.h"

#include "Common/PasswordScrambler.h"

#include <cstdlib>

// Scrambled passwords as stored: the first line is the key, the rest the scrambled text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const QList<QByteArray> parts = FuzzSupport::lines(FuzzSupport::bytes(data, size), 2);
    const QString key = QString::fromUtf8(parts[0]);
    const QString scrambled = QString::fromUtf8(parts[1]);
    (void)decryptString(key, scrambled);
    (void)Decryption(parts[0], parts[1]);
    // An ASCII password comes back as it was scrambled. (The scrambling is modulo 255, so it holds
    // no NUL; no password field yields one.)
    const std::optional<QString> again = encryptString(key, scrambled);
    if (again && scrambled.length() < 256) {
        bool ascii = true;
        for (const QChar c : scrambled)
            ascii = ascii && c.unicode() > 0 && c.unicode() < 0x80;
        if (ascii && decryptString(key, *again) != scrambled)
            std::abort();
    }
    return 0;
}
