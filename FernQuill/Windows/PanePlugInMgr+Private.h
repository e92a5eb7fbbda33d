#pragma once

// What the pieces of PanePlugInMgr share: the log line of a pane's exception and the stems of a
// numbered choice.
#include "Platform/Log.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <limits>

namespace PanePlugInMgrPrivate {

using namespace Qt::StringLiterals;

inline void logException(const QString& where, const std::exception& exception)
{
    Platform::Log::line(u"###%1: %2"_s.arg(where, QString::fromLocal8Bit(exception.what())));
}

// The stems of a numbered choice, taken from a choice keyword and its text: the keyword up to
// its first decimal digit, the number from that digit on, and the text without that number at
// its end ("" when the text does not end with it).
struct NumberedStems {
    QString keywordStem;
    QString titleStem;
    QString number;
    bool found = false;
};

inline qsizetype firstDigit(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) >= u'0' && text.at(i) <= u'9')
            return i;
    }
    return -1;
}

// The run of decimal digits from the first digit on; "" when there is none.
inline QString leadingNumberFrom(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    return text.mid(from, end - from);
}

inline NumberedStems stemsOf(const QString& keyword, const QString& title)
{
    NumberedStems stems;
    const qsizetype digit = firstDigit(keyword);
    if (digit < 0)
        return stems;
    stems.found = true;
    stems.keywordStem = keyword.left(digit);
    stems.number = leadingNumberFrom(keyword, digit);
    stems.titleStem = title.endsWith(stems.number) ? title.chopped(stems.number.size()) : u""_s;
    return stems;
}

// A number of a choice keyword as the platform's integer value reads it: the digits, clamped.
inline int numberValue(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.left(10).toLongLong(&ok);
    return ok ? int(std::min<qint64>(value, std::numeric_limits<int>::max())) : 0;
}

} // namespace PanePlugInMgrPrivate
