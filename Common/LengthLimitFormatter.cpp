/*
 * Checks a text during editing and again when the field is left, against limits that subclasses
 * measure through lengthOf. didBeginEditing keeps the starting text, didChange replaces it with
 * each accepted change, and a refused change gets the last kept state back. The minimum is tested
 * only in textShouldEndEditing, since typing has to pass through shorter lengths.
 */
#include "Common/LengthLimitFormatter.h"

#include "Common/AppUtil.h"
#include "Platform/CocoaFormat.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool LengthLimitFormatter::containNotAllowedCharactor(const QString& text) const
{
    if (_controlCharactersEnabled)
        return false;
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

void LengthLimitFormatter::didBeginEditing(const EditedText& current)
{
    if (!current.text.isNull())
        _undoBuffer = current.text;
}

std::optional<EditedText> LengthLimitFormatter::didChange(const EditedText& candidate)
{
    if (candidate.text.isNull())
        return std::nullopt;
    // The virtual check brings in the subclasses' character sets; a text of exactly the maximum
    // length still passes.
    if (!containNotAllowedCharactor(candidate.text) && lengthOf(candidate.text) <= qsizetype(_maximum)) {
        _undoBuffer = candidate.text;
        _undoRange = candidate.selection;
        return std::nullopt;
    }
    return EditedText{_undoBuffer, _undoRange};
}

std::optional<EditingRefusal> LengthLimitFormatter::textShouldEndEditing(const EndOfEditing& field) const
{
    if (_minimum == 0 || !field.hasFieldEditor || field.text.isNull())
        return std::nullopt;
    const qsizetype length = lengthOf(field.text);
    // With a minimum of 4, length 3 is refused, while 0 and 4 pass.
    if (length == 0 || length >= qsizetype(_minimum))
        return std::nullopt;
    const QString title = field.title.isNull() ? u"--"_s : field.title;
    return EditingRefusal{
        Platform::cocoaFormat(BSLocalizedString(u"Please specify at least %d characters for %@."_s), _minimum, title)};
}

bool holdsCharacterOutside(const QString& text, const QString& allowed)
{
    if (allowed.isNull())
        return false;
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return !allowed.contains(c); });
}
