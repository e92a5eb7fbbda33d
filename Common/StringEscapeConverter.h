#pragma once

#include <QString>
#include <vector>

// An ordered table of substitution pairs. Escaping walks the text once from its start; at each
// position the first pair (in the order added) whose original matches wins, its escaped form is
// written and the walk moves past the match, so a replacement is never scanned again.
// Unescaping is the same walk with the two sides exchanged.
class StringEscapeConverter {
public:
    static StringEscapeConverter emptyConverter();

    // Appends a pair. A pair with an empty side is ignored: it would match everywhere and move
    // the walk on by nothing.
    void replace(const QString& original, const QString& escaped);

    QString escape(const QString& text) const;
    QString unEscape(const QString& text) const;

private:
    struct Pair {
        QString original;
        QString escaped;
    };
    QString _convert(const QString& text, QString Pair::*from, QString Pair::*to) const;

    std::vector<Pair> replacePattern;
};
