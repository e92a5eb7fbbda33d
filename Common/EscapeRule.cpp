/*
 * Builds the ordered list of five replacement pairs, of which only the first two change places
 * with the argument.
 */
#include "Common/EscapeRule.h"

using namespace Qt::StringLiterals;

QList<std::pair<QString, QString>> escapeRulePairs(bool japanesePreferred)
{
    const std::pair<QString, QString> backslash{u"\\"_s, u"\\\\"_s};
    const std::pair<QString, QString> yen{QString(QChar(0x00A5)), u"\\\\"_s};
    QList<std::pair<QString, QString>> pairs;
    if (japanesePreferred)
        pairs << yen << backslash;
    else
        pairs << backslash << yen;
    // Line feed and line separator share one escaped form too; the line feed is listed first in
    // both cases.
    pairs << std::pair{u"\""_s, u"\\\""_s} << std::pair{u"\n"_s, u"\\n"_s}
          << std::pair{QString(QChar(0x2028)), u"\\n"_s};
    return pairs;
}
