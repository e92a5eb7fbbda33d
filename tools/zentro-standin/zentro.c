/* A stand-in for the outside password-encoding library: the same four functions and counts,
 * with a reversible, deterministic transform of our own (each byte XOR 0x5A written as two
 * lowercase hex digits). It is not cryptography; it only lets the binding be built and tested.
 * Test variants are built from this file with one ZENTRO_VARIANT_* definition each. */
#include <stddef.h>
#include <stdint.h>

#define ZENTRO_OK 0
#define ZENTRO_BAD_INPUT 2
#define ZENTRO_SMALL_BUFFER 3
#define ZENTRO_GUESS_FAILED 7

static const unsigned char kMask = 0x5A;
static const char kHex[] = "0123456789abcdef";

#if !defined(ZENTRO_VARIANT_MISSING_DECODE)
static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
#endif

int encryption_encode_guess_count(const char* input, uint64_t length, uint64_t* count)
{
    (void)input;
#if defined(ZENTRO_VARIANT_GUESS_FAILS)
    (void)length;
    (void)count;
    return ZENTRO_GUESS_FAILED;
#elif defined(ZENTRO_VARIANT_GUESS_OVERREPORTS)
    *count = 1024 + length;
    return ZENTRO_OK;
#else
    *count = 2 * length;
    return ZENTRO_OK;
#endif
}

int encryption_encode(const char* input, uint64_t length, char* output, uint64_t* count)
{
    if (*count < 2 * length)
        return ZENTRO_SMALL_BUFFER;
    for (uint64_t i = 0; i < length; ++i) {
        const unsigned char b = (unsigned char)input[i] ^ kMask;
        output[2 * i] = kHex[b >> 4];
        output[2 * i + 1] = kHex[b & 0x0F];
    }
#if defined(ZENTRO_VARIANT_COUNT_OVERREPORTS)
    /* Claims more bytes than the caller's buffer holds. */
    *count = 4096;
#else
    *count = 2 * length;
#endif
    return ZENTRO_OK;
}

int encryption_decode_guess_count(const char* input, uint64_t length, uint64_t* count)
{
    (void)input;
    if (length % 2)
        return ZENTRO_BAD_INPUT;
    *count = length / 2;
    return ZENTRO_OK;
}

#if !defined(ZENTRO_VARIANT_MISSING_DECODE)
int encryption_decode(const char* input, uint64_t length, char* output, uint64_t* count)
{
    if (length % 2)
        return ZENTRO_BAD_INPUT;
    if (*count < length / 2)
        return ZENTRO_SMALL_BUFFER;
    for (uint64_t i = 0; i < length / 2; ++i) {
        const int high = hexValue(input[2 * i]);
        const int low = hexValue(input[2 * i + 1]);
        if (high < 0 || low < 0)
            return ZENTRO_BAD_INPUT;
        const unsigned char b = (unsigned char)(high * 16 + low) ^ kMask;
        if (b == 0)
            return ZENTRO_BAD_INPUT;
        output[i] = (char)b;
    }
    *count = length / 2;
    return ZENTRO_OK;
}
#endif
