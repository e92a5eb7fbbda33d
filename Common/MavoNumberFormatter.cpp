/*
 * Turns numbers into text and back in the C locale and watches what is typed. Typing is filtered
 * only by character, through consistsOfAllowed; whether the text forms a number within the limits
 * is decided by getObjectValue, which textShouldEndEditing calls when the field is left. The undo
 * text and selection follow each accepted change, so a refused one can be taken back.
 */
#include "Common/MavoNumberFormatter.h"

#include "Common/AppUtil.h"
#include "Platform/CocoaFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// "###0.0" has 6 characters with the point at index 4, so 6 - 4 - 1 gives 1 decimal; "0" has no
// point and gives none.
MavoNumberFormatter::MavoNumberFormatter(const QString& format, double minimum, double maximum, bool allowsFloats)
    : m_decimals(format.contains(u'.') ? int(format.size() - format.indexOf(u'.') - 1) : 0), m_minimum(minimum),
      m_maximum(maximum), m_allowsFloats(allowsFloats)
{
}

MavoNumberFormatter MavoNumberFormatter::intFormatter(qint32 minimum, qint32 maximum)
{
    return MavoNumberFormatter(u"0"_s, minimum, maximum, false);
}

MavoNumberFormatter MavoNumberFormatter::floatFormatter(float minimum, float maximum)
{
    return floatFormatter(u"###0.0"_s, minimum, maximum);
}

MavoNumberFormatter MavoNumberFormatter::floatFormatter(const QString& format, float minimum, float maximum)
{
    return MavoNumberFormatter(format, minimum, maximum, true);
}

bool MavoNumberFormatter::isAllowed(QChar c) const
{
    // isDigit also takes digits of other scripts, which getObjectValue turns into ASCII; a
    // fractional field takes ASCII digits only.
    if (!m_allowsFloats)
        return c.isDigit();
    if (c == u'-')
        return m_minimum < 0 || m_maximum < 0;
    return c == u'.' || (c >= u'0' && c <= u'9');
}

double MavoNumberFormatter::shownNumber(double number) const
{
    if (!std::isfinite(number))
        return number;
    // Uses the same text form as stringForObjectValue, so both round alike: with one decimal, 9.96
    // becomes 10.0.
    return QLocale::c().toDouble(QLocale::c().toString(number, 'f', m_decimals));
}

bool MavoNumberFormatter::consistsOfAllowed(QStringView text) const
{
    return std::all_of(text.begin(), text.end(), [this](QChar c) { return isAllowed(c); });
}

QString MavoNumberFormatter::stringForObjectValue(const Platform::PlistValue& value) const
{
    if (!value.isNumber())
        return QString();
    return QLocale::c().toString(value.toDouble(), 'f', m_decimals);
}

bool MavoNumberFormatter::getObjectValue(Platform::PlistValue* value, const QString& text,
                                         QString* errorDescription) const
{
    if (!value)
        return false;
    if (text.isEmpty()) {
        *value = Platform::PlistValue();
        return true;
    }
    // Digits of other scripts count as their decimal values, as they can be typed into an
    // integer field.
    QString ascii;
    for (QChar c : text)
        ascii += c.isDigit() ? QChar(u'0' + c.digitValue()) : c;
    bool ok = false;
    // Rounded to the shown decimals before the range check, against limits at the same
    // precision: a value the field shows is always one it takes back.
    const double number =
        m_allowsFloats ? shownNumber(QLocale::c().toDouble(ascii, &ok)) : double(ascii.toLongLong(&ok));
    // With one decimal a maximum of 9.96 counts as 10.0, so a typed 10.0 is accepted. An integer
    // too long for 64 bits clears ok and fails here as well.
    if (!ok || !std::isfinite(number) || number < shownNumber(m_minimum) || number > shownNumber(m_maximum)) {
        if (errorDescription)
            *errorDescription = BSLocalizedString(u"Invalid number"_s);
        return false;
    }
    *value = m_allowsFloats ? Platform::PlistValue(number) : Platform::PlistValue(qint64(number));
    return true;
}

bool MavoNumberFormatter::isPartialStringValid(const QString& partial, TextRange proposedSelectedRange, const QString&,
                                               TextRange originalSelectedRange) const
{
    // Only the text between the old selection's start and the new caret is tested, which is what
    // was just inserted: one character typed at position 2 moves the caret to 3, and that
    // character alone is checked. A caret that moved back means a deletion, which passes.
    const qsizetype start = originalSelectedRange.location;
    const qsizetype end = proposedSelectedRange.location;
    if (end < start)
        return true;
    return consistsOfAllowed(QStringView(partial).mid(start, end - start));
}

void MavoNumberFormatter::didBeginEditing(const EditedText& current)
{
    mUndoBuffer = current.text;
    mUndoRange = current.selection;
}

std::optional<EditedText> MavoNumberFormatter::didChange(const EditedText& candidate)
{
    if (consistsOfAllowed(candidate.text)) {
        mUndoBuffer = candidate.text;
        mUndoRange = candidate.selection;
        return std::nullopt;
    }
    return EditedText{mUndoBuffer, mUndoRange};
}

std::optional<EditingRefusal> MavoNumberFormatter::textShouldEndEditing(const EndOfEditing& field) const
{
    Platform::PlistValue value;
    QString error;
    if (!getObjectValue(&value, field.text, &error)) {
        // Without an error text there is nothing to show, so the field may be left.
        if (error.isEmpty())
            return std::nullopt;
        return EditingRefusal{Platform::cocoaFormat(u"%@ (%@)"_s, field.toolTip, error)};
    }
    // An empty text converts to null, so an enabled field cannot be left empty but a disabled one
    // can.
    if (value.isNull() && field.enabled)
        return EditingRefusal{field.toolTip, true};
    return std::nullopt;
}
