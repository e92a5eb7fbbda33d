#pragma once

// What the alert for a chosen file that the door refuses must say of each way it refuses one.
#include "Platform/OutsideFile.h"

#include <QString>

inline QString refusedFileAlertWords(Platform::OutsideFileFailure failure)
{
    using namespace Qt::StringLiterals;
    using Platform::OutsideFileFailure;
    switch (failure) {
    case OutsideFileFailure::NotRegularFile:
        return u"is not a regular file"_s;
    case OutsideFileFailure::NotThisUsers:
        return u"belongs to another user"_s;
    case OutsideFileFailure::TooLarge:
        return u"is too large"_s;
    case OutsideFileFailure::NoPermission:
        return u"You do not have permission to read it"_s;
    default:
        return u"(no words for this failure)"_s;
    }
}
