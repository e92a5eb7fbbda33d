#pragma once

#include <cstddef>

// Binding of the outside password-encoding library "libzentro.dylib", loaded at run time from a
// folder (the product's resources). The binding keeps one process-wide handle and four function
// slots; it is used on the main thread only. Diagnostics go to standard output as "xxx " lines.

// Size of the output buffers that encode() and decode() write: the text and its NUL.
inline constexpr std::size_t kEncDecBufferSize = 1024;
// Size of the buffer the library path is formed in, NUL included.
inline constexpr std::size_t kEncDecPathBufferSize = 2048;
inline constexpr const char* kEncDecLibraryName = "/libzentro.dylib";

// Binds the four functions of the library in the folder: 0 when all are bound, -1 otherwise
// (nothing then stays bound). Loading again while bound opens nothing and answers 0.
int loadEncDec(const char* folderPath);
// Closes the library and clears the handle and the four slots.
void unloadEncDec();
// Encodes (decodes) the NUL-terminated text into output, a buffer of kEncDecBufferSize bytes:
// the library's status, 0 on success with the result and a NUL in output; -1 when the library is
// not bound or the result (as guessed or as reported) would not fit with its NUL.
int encode(const char* text, char* output);
int decode(const char* text, char* output);
// Self-test: load, encode, decode and compare; 0 when the text survives, -1 load, -2 encode,
// -3 decode failed, -4 the decoded text differs. message (kEncDecPathBufferSize bytes) receives
// the library path while the test loads. Unbinds the library once the comparison is reached.
int checkEncDec(const char* text, const char* folderPath, char* message);
