#pragma once

#include "Common/LengthLimitFormatter.h"

// Limits a text by its number of UTF-16 code units.
class MaxLengthFormatter : public LengthLimitFormatter {
public:
    MaxLengthFormatter(quint32 minLength, quint32 maxLength) : LengthLimitFormatter(minLength, maxLength) {}

    quint32 minLength() const { return minimum(); }
    quint32 maxLength() const { return maximum(); }

protected:
    qsizetype lengthOf(const QString& text) const override { return text.size(); }
};
