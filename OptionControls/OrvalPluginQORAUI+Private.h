#pragma once

// What the pieces of OrvalPluginQORAUI share: the row height and the tests of a control's kind and
// of a number's decimals.
#include "OptionControls/UIDescription.h"

#include <QString>
#include <optional>

namespace OrvalPluginQORAUIPrivate {

using namespace Qt::StringLiterals;

// The height of one row.
inline constexpr double kRow = 24;

inline bool startsWithTextField(const std::optional<QString>& type)
{
    return type && (type->startsWith(u"TextField"_s) || type->startsWith(u"SecureTextField"_s));
}

inline bool isRadio(ControlKind kind)
{
    return kind == ControlKind::RadioButton || kind == ControlKind::HRadioButton;
}

// The characters from the first "." to the end; -1 without one.
inline qsizetype decimalsPart(const QString& text)
{
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? -1 : text.size() - point;
}

} // namespace OrvalPluginQORAUIPrivate
