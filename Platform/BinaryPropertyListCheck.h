#pragma once

#include <QByteArrayView>

namespace Platform {

// A binary property list refers to its objects by index, so one object may be shared by many
// containers, and libplist copies a shared object into every place that refers to it: a few
// hundred bytes can then stand for millions of nodes. Its parser also recurses once per level, and
// it aborts the process on a dictionary key it cannot hold as a C string. So before a binary
// document is handed to libplist, its object graph is walked here without recursion: the nesting
// of containers, the number of nodes the parsed tree would hold, every dictionary key and every
// date are checked. A document this walk cannot follow (a reference out of range or looping back)
// is malformed and refused, as libplist would refuse it.
class BinaryPropertyListCheck {
public:
    static bool withinLimits(QByteArrayView bytes);
};

} // namespace Platform
