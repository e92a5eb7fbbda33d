#pragma once

#include "Common/AppPreference.h"

#include <QList>
#include <QString>
#include <utility>

// The system's escape rule between a shown text and its stored value, as (original, escaped)
// pairs in order: backslash and yen sign both store as two backslashes (the yen sign first under
// a Japanese localization, so that a stored double backslash shows as a yen sign there),
// double quote as backslash-quote, line feed and line separator as backslash-n.
QList<std::pair<QString, QString>> escapeRulePairs(bool japanesePreferred);

// Adds the rule's pairs to an escaping formatter's converter.
template <typename EscapingFormatter>
void attachEscapeRule(EscapingFormatter& formatter,
                      bool japanesePreferred = AppPreference::sharedInstance().isJapanesePreferred())
{
    for (const auto& [original, escaped] : escapeRulePairs(japanesePreferred))
        formatter.replace(original, escaped);
}
