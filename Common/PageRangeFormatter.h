#pragma once

#include "Common/ValidationFormatter.h"

// Page lists such as "1-3, 5, 7-": comma- or line-separated pages and ranges, "-4" meaning pages
// 1 to 4 and "7-" page 7 alone.
class PageRangeFormatter : public ValidationFormatter {
public:
    using ValidationFormatter::ValidationFormatter;

    static constexpr qint64 kLowestPage = 1;
    static constexpr qint64 kHighestPage = 2147483647;

    bool isValid(const QString& text) const override;
};
