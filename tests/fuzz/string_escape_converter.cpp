#include "FuzzSupport.h"

#include "Common/StringEscapeConverter.h"
#include "Common/StringExtensions.h"

#include <cstdlib>

// The escape converter on an arbitrary table: lines of "original\tescaped" pairs, then a line of
// text to escape and unescape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString input = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const qsizetype lastLine = input.lastIndexOf(u'\n');
    const QString text = input.mid(lastLine + 1);
    StringEscapeConverter converter = StringEscapeConverter::emptyConverter();
    for (const QString& line : input.left(std::max<qsizetype>(lastLine, 0)).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab >= 0)
            converter.replace(line.left(tab), line.mid(tab + 1));
    }
    const QString escaped = converter.escape(text);
    (void)converter.unEscape(text);
    (void)converter.unEscape(escaped);
    (void)escape(text);
    return 0;
}
