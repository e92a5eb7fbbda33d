/*
 * Substitutes text by an ordered table of pairs, with one walk serving both directions: escape and
 * unEscape differ only in which side of a pair they hand to _convert as the text to find. The
 * order of the replace calls matters, since a pair for "a" added before one for "ab" keeps the
 * second from ever matching.
 */
#include "Common/StringEscapeConverter.h"

#include <QStringView>
#include <algorithm>

StringEscapeConverter StringEscapeConverter::emptyConverter()
{
    return StringEscapeConverter();
}

void StringEscapeConverter::replace(const QString& original, const QString& escaped)
{
    if (original.isEmpty() || escaped.isEmpty())
        return;
    replacePattern.push_back(Pair{original, escaped});
}

QString StringEscapeConverter::escape(const QString& text) const
{
    return _convert(text, &Pair::original, &Pair::escaped);
}

QString StringEscapeConverter::unEscape(const QString& text) const
{
    return _convert(text, &Pair::escaped, &Pair::original);
}

// With the pairs a to b and b to a, "ab" becomes "ba"; replacing pair by pair over the whole text
// would give "aa".
QString StringEscapeConverter::_convert(const QString& text, QString Pair::*from, QString Pair::*to) const
{
    QString result;
    result.reserve(text.size());
    const QStringView view(text);
    qsizetype pos = 0;
    while (pos < view.size()) {
        const QStringView rest = view.sliced(pos);
        const auto match = std::find_if(replacePattern.begin(), replacePattern.end(),
                                        [&](const Pair& pair) { return rest.startsWith(pair.*from); });
        if (match == replacePattern.end()) {
            result += view[pos++];
            continue;
        }
        result += (*match).*to;
        pos += ((*match).*from).size();
    }
    return result;
}
