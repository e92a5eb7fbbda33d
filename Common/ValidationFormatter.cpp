/*
 * Holds the focus only in a visible field under editing whose non-null text fails isValid; a null
 * message is shown as "--".
 */
#include "Common/ValidationFormatter.h"

using namespace Qt::StringLiterals;

std::optional<EditingRefusal> ValidationFormatter::textShouldEndEditing(const EndOfEditing& field) const
{
    if (!field.windowVisible || !field.hasFieldEditor || field.text.isNull() || isValid(field.text))
        return std::nullopt;
    return EditingRefusal{_messageString.isNull() ? u"--"_s : _messageString};
}
