/*
 * Encodes and decodes text through four functions looked up in a library at run time. loadEncDec()
 * opens the library and fills the slots of one shared Binding; encode() and decode() pass their
 * pair of slots to run(), which asks for the result's size first and then has it written. Until a
 * load succeeds, and again after unloadEncDec(), the slots are null and both calls answer -1.
 * checkEncDec() drives the whole round trip.
 */
#include "FernQuill/Conversion/EncDec.h"

#include "Platform/DynamicLibrary.h"
#include "Platform/SharedInstance.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

using GuessFunction = int (*)(const char* input, std::uint64_t length, std::uint64_t* count);
using CodeFunction = int (*)(const char* input, std::uint64_t length, char* output, std::uint64_t* count);

// The process-wide binding; main thread only.
struct Binding {
    // The four pointers below lead into this library, so they are usable only while it stays open.
    Platform::DynamicLibrary library;
    GuessFunction encodeGuess = nullptr;
    CodeFunction encodeText = nullptr;
    GuessFunction decodeGuess = nullptr;
    CodeFunction decodeText = nullptr;
    // Borrowed from the caller of checkEncDec() and set only while that test runs; loadEncDec()
    // copies the path into it.
    char* message = nullptr;

    bool anySlotBound() const { return encodeGuess || encodeText || decodeGuess || decodeText; }
    bool allSlotsBound() const { return encodeGuess && encodeText && decodeGuess && decodeText; }
};

Binding& binding()
{
    return Platform::SharedInstance<Binding>::get();
}

template <typename Function> Function bind(const Platform::DynamicLibrary& library, const char* name)
{
    return reinterpret_cast<Function>(library.symbol(name));
}

int failIncomplete(Binding& b)
{
    // Printed before the unload, which clears the very values shown here.
    std::printf("xxx incomplete status %p, %p, %p, %p, %p\n", b.library.handle(),
                reinterpret_cast<void*>(b.encodeGuess), reinterpret_cast<void*>(b.encodeText),
                reinterpret_cast<void*>(b.decodeGuess), reinterpret_cast<void*>(b.decodeText));
    std::fflush(stdout);
    unloadEncDec();
    return -1;
}

struct Direction {
    GuessFunction guess;
    CodeFunction code;
    const char* guessName;
    const char* codeName;
};

int run(const Direction& direction, const char* text, char* output)
{
    if (!direction.guess || !direction.code || !text || !output)
        return -1;
    const std::uint64_t length = std::strlen(text);
    std::uint64_t count = 0;
    if (const int status = direction.guess(text, length, &count)) {
        std::printf("xxx %s() error=%d\n", direction.guessName, status);
        std::fflush(stdout);
        return status;
    }
    // The count leaves out the NUL, so 1023 is the largest that fits the 1024-byte buffer; a guess
    // of 1024 is refused before the coding function is called.
    if (count >= kEncDecBufferSize)
        return -1;
    // The same count now receives the size of the actual result, which is why it is checked again
    // below.
    if (const int status = direction.code(text, length, output, &count)) {
        std::printf("xxx %s() error=%d\n", direction.codeName, status);
        std::fflush(stdout);
        return status;
    }
    // The library reports what it wrote; a count beyond the buffer is never trusted with the NUL.
    if (count >= kEncDecBufferSize) {
        std::printf("xxx %s() count=%llu exceeds the buffer\n", direction.codeName,
                    static_cast<unsigned long long>(count));
        std::fflush(stdout);
        std::memset(output, 0, kEncDecBufferSize);
        return -1;
    }
    output[count] = '\0';
    return 0;
}

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int loadEncDec(const char* folderPath)
{
    if (!folderPath)
        return -1;
    char path[kEncDecPathBufferSize];
    const int written = std::snprintf(path, sizeof path, "%s%s", folderPath, kEncDecLibraryName);
    // snprintf() returns the length it wanted to write, so a value of the buffer size or more
    // means the path was cut. With 16 bytes of library name, the folder path may have up to 2031
    // bytes.
    if (written < 0 || std::size_t(written) >= sizeof path)
        return -1;

    Binding& b = binding();
    if (b.message)
        std::memcpy(b.message, path, std::size_t(written) + 1);
    // The folder is not compared with that of the open library, so a second load keeps the first
    // library until unloadEncDec().
    if (b.library.isOpen())
        return b.allSlotsBound() ? 0 : failIncomplete(b);
    if (b.anySlotBound())
        return failIncomplete(b);

    int errorNumber = 0;
    b.library = Platform::DynamicLibrary::open(QByteArray(path), &errorNumber);
    if (!b.library.isOpen()) {
        std::printf("xxx dlopen(%s) error %d\n", path, errorNumber);
        std::fflush(stdout);
        return -1;
    }
    b.encodeGuess = bind<GuessFunction>(b.library, "encryption_encode_guess_count");
    b.encodeText = bind<CodeFunction>(b.library, "encryption_encode");
    b.decodeGuess = bind<GuessFunction>(b.library, "encryption_decode_guess_count");
    b.decodeText = bind<CodeFunction>(b.library, "encryption_decode");
    return b.allSlotsBound() ? 0 : failIncomplete(b);
}

void unloadEncDec()
{
    Binding& b = binding();
    b.library.close();
    b.encodeGuess = nullptr;
    b.encodeText = nullptr;
    b.decodeGuess = nullptr;
    b.decodeText = nullptr;
}

int encode(const char* text, char* output)
{
    const Binding& b = binding();
    return run({b.encodeGuess, b.encodeText, "encryption_encode_guess_count", "encryption_encode"}, text, output);
}

int decode(const char* text, char* output)
{
    const Binding& b = binding();
    return run({b.decodeGuess, b.decodeText, "encryption_decode_guess_count", "encryption_decode"}, text, output);
}

int checkEncDec(const char* text, const char* folderPath, char* message)
{
    Binding& b = binding();
    // Set before the load, so that the path is copied even when opening the library then fails.
    b.message = message;
    const auto finish = [&b](const char* line, int result) {
        say(line);
        // Each return goes through finish(), so the binding does not keep the caller's buffer
        // after the test.
        b.message = nullptr;
        return result;
    };
    if (loadEncDec(folderPath) != 0)
        return finish("checkEncDec:loadEncDec error", -1);
    char encoded[kEncDecBufferSize] = {};
    // run() refuses a null text, so such a text ends the test here with -2.
    if (encode(text, encoded) != 0)
        return finish("checkEncDec:encode error", -2);
    char decoded[kEncDecBufferSize] = {};
    if (decode(encoded, decoded) != 0)
        return finish("checkEncDec:decode error", -3);
    const bool same = std::strcmp(text ? text : "", decoded) == 0;
    unloadEncDec();
    return same ? finish("checkEncDec:OK", 0) : finish("checkEncDec:NG", -4);
}
