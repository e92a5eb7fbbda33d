#pragma once

#include <QtGlobal>

// How far libplist walks its containers' child lists to hand out their items, counted over the
// whole process: the test executable puts its own entry points in front of libplist's and
// forwards every call. A lookup by index walks from the first child, so it costs index + 1
// steps; an iterator moves one child on, one step.
namespace PlistListSteps {

quint64 count();

} // namespace PlistListSteps
