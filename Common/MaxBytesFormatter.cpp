/*
 * Supplies the byte count that the inherited length checks compare.
 */
#include "Common/MaxBytesFormatter.h"

#include "Common/StringExtensions.h"

qsizetype MaxBytesFormatter::lengthOf(const QString& text) const
{
    return lengthByBytes(text);
}
