#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <optional>

// The rules an option set must meet before it is printed, saved as an applet or stored as the
// defaults: a mode that needs a second value (a name, a file, a password, a page range) must have
// it. The rules read the canonical option dictionary and compare its values as strings.
class PrintOptionConsistencyCheck {
public:
    // Answers of checkPageRangeForSpecialToner.
    enum PageRangeResult { PageRangeValid = 0, PageRangeOutOfRange = 1, PageRangeMalformed = 2 };
    // The highest page number a special-toner range may name.
    static constexpr int kMaxSpecialTonerPage = 200000;

    // The "Alert_" message keys of the rules the options fail, in rule order, each once; a missing
    // dictionary fails nothing.
    static QStringList failedMessageKeys(const std::optional<Platform::PlistDict>& options);
    // True when no rule fails; otherwise shows one alert listing every failure and answers false.
    static bool isPrintOptionConsistencyCheck(const std::optional<Platform::PlistDict>& options);
    // A page-range text such as "1-5,8,10-12": ascending page numbers, none above the maximum.
    static int checkPageRangeForSpecialToner(const QString& pageRange);
};
