#pragma once

#include "WexcombeData.h"

#include <cstdio>

// The stand-in's "--interactive" mode: reads the commands of a connection from standard input,
// each a line with its payload, and answers each as the data file scripts it ("OK\n" unless a line
// says otherwise). Ends with the data file's exit status when the input closes between commands;
// a malformed command ends it with kMalformed.
namespace Connection {

constexpr int kMalformed = 65;
// A segment of "rawdata" holds at most this many bytes; option texts at most kMaxOptionBytes.
constexpr qint64 kMaxSegmentBytes = 4096;
constexpr qint64 kMaxOptionBytes = 1024 * 1024;

int run(const WexcombeData& data, std::FILE* in, std::FILE* out);

} // namespace Connection
