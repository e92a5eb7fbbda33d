#pragma once

#include "Common/LengthLimitFormatter.h"

// Limits a text by its byte length in the system's default C-string encoding (lengthByBytes).
class MaxBytesFormatter : public LengthLimitFormatter {
public:
    MaxBytesFormatter(quint32 minBytes, quint32 maxBytes) : LengthLimitFormatter(minBytes, maxBytes) {}

    quint32 minBytes() const { return minimum(); }
    quint32 maxBytes() const { return maximum(); }

protected:
    qsizetype lengthOf(const QString& text) const override;
};
