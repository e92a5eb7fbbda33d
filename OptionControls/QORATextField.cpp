/*
 * Filters each keystroke of an option field, then clamps, formats and announces the value when the
 * edit ends. Typing passes through userEdited, which either records the text as accepted or puts
 * back the last accepted one; Return and loss of focus both lead to textDidEndEditing. m_edited
 * joins the two halves: accepted typing sets it, and in number mode an end of editing without it
 * does nothing. Numbers set by code go through the text as well, because the range checks read
 * their value from there.
 */
#include "OptionControls/QORATextField.h"

#include "Common/AppUtil.h"
#include "Common/DecimalCommaLanguage.h"
#include "Common/NotifyUnit.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "OptionControls/EntryFieldRules.h"
#include "OptionControls/OptionControlKeys.h"
#include "Platform/CocoaFormat.h"

#include <QFocusEvent>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

QORATextField::QORATextField(QWidget* parent) : QORATextField(false, parent) {}

QORATextField::QORATextField(bool secure, QWidget* parent) : QLineEdit(parent), m_secure(secure)
{
    if (secure)
        setEchoMode(QLineEdit::Password);
    // textEdited fires for the user's changes but not for setText, so texts set by code bypass the
    // typing filter and do not mark the field as edited.
    connect(this, &QLineEdit::textEdited, this, &QORATextField::userEdited);
    connect(this, &QLineEdit::returnPressed, this, &QORATextField::textDidEndEditing);
}

QORATextField::~QORATextField() = default;

void QORATextField::awakeFromNib()
{
    NotifyUnit::addObserver(
        m_observer, [this](const Platform::Notification&) { validate(); }, OptionControlKeys::kValidate);
    isNum = true;
    mUnit = 2;
    mMaxDigit = 4;
    // lowest() is the most negative double; min() would be the smallest positive one. The range is
    // stored directly instead of through setMin and setMax, which would replace the limit of 4
    // with the printed length of these huge numbers.
    mMinValue = std::numeric_limits<double>::lowest();
    mMaxValue = std::numeric_limits<double>::max();
    qoratextkeyword.clear();
}

void QORATextField::setKeyword(const QString& keyword)
{
    qoratextkeyword = keyword;
}

void QORATextField::setUnit(quint32 unit)
{
    mUnit = unit;
    if (EntryFieldRules::isNumberUnit(unit))
        showAccepted(EntryFieldRules::printed(EntryFieldRules::numberOf(text()), unitFormat()));
}

void QORATextField::setMin(double minimum)
{
    mMinValue = minimum;
    updateDigitFromRange();
}

void QORATextField::setMax(double maximum)
{
    mMaxValue = maximum;
    updateDigitFromRange();
}

// Overwrites a limit given earlier by setDigit. If the unit prints two decimals, a range of -1000
// to 100 compares "1000.00" with "100.00" and gives 7; fabs keeps the minus sign out of the count.
void QORATextField::updateDigitFromRange()
{
    const auto printedLength = [this](double limit) {
        return quint32(EntryFieldRules::printed(std::fabs(limit), unitCFormat()).size());
    };
    mMaxDigit = std::max(printedLength(mMaxValue), mMinValue < 0 ? printedLength(mMinValue) : 0u);
}

void QORATextField::setStringValue(const QString& text)
{
    showAccepted(text);
    // Recording the text here keeps textDidEndEditing from reporting a value set by code as a
    // user's change.
    if (!isNum)
        sValue = text;
}

void QORATextField::showAccepted(const QString& text)
{
    QLineEdit::setText(text);
    m_lastText = text;
    m_lastCursor = cursorPosition();
}

double QORATextField::doubleValueInRange() const
{
    // std::clamp needs its lower bound not above the upper one. While the minimum exceeds the
    // maximum, say 10 and 0, both bounds become 0 and the result is 0.
    return std::clamp(EntryFieldRules::numberOf(text()), std::min(mMinValue, mMaxValue), mMaxValue);
}

qint32 QORATextField::intValueInRange() const
{
    // Decimals are cut towards zero, so -2.7 gives -2. The second clamp comes before the cast
    // because converting a double outside the qint32 range is undefined; 3000000000 gives
    // 2147483647.
    const double value = std::trunc(doubleValueInRange());
    return qint32(std::clamp<double>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

QString QORATextField::unitFormat() const
{
    return EntryFieldRules::unitFormat(mUnit);
}

QString QORATextField::unitCFormat() const
{
    return EntryFieldRules::unitCFormat(mUnit);
}

bool QORATextField::isEurope() const
{
    return isDecimalCommaLanguage();
}

bool QORATextField::usesDecimalComma() const
{
    return !m_secure && isEurope();
}

bool QORATextField::isNumFormat(const QString& text) const
{
    return EntryFieldRules::isNumFormat(text, {mUnit, mMaxDigit, mMinValue, usesDecimalComma(), !m_secure});
}

bool QORATextField::isTextFormat(const QString& text) const
{
    return EntryFieldRules::isTextFormat(text, mUnit, mMaxDigit, !m_secure);
}

bool QORATextField::isTextFormatForPageNum(const QString& text) const
{
    return EntryFieldRules::isTextFormatForPageNum(text, mUnit, mMaxDigit);
}

void QORATextField::validateTextField()
{
    showAccepted(EntryFieldRules::printed(doubleValueInRange(), unitFormat()));
}

void QORATextField::validateTextFieldforNumber()
{
    const double clamped = std::clamp(EntryFieldRules::commaReading(text()), std::min(mMinValue, mMaxValue), mMaxValue);
    QString shown = EntryFieldRules::printed(clamped, unitFormat());
    if (usesDecimalComma())
        shown.replace(u'.', u',');
    showAccepted(shown);
}

void QORATextField::setIntValue(qint32 value)
{
    QLineEdit::setText(QString::number(value));
    validateTextField();
}

void QORATextField::setDoubleValue(double value)
{
    QLineEdit::setText(Platform::cocoaFormat(u"%f"_s, value));
    validateTextField();
}

void QORATextField::setDoubleValueforNumber(double value)
{
    QLineEdit::setText(Platform::cocoaFormat(u"%f"_s, value));
    validateTextFieldforNumber();
}

void QORATextField::takeIntValueFrom(const QObject* sender)
{
    if (!sender)
        return;
    const QVariant value = sender->property("value");
    const auto* field = qobject_cast<const QLineEdit*>(sender);
    QLineEdit::setText(QString::number(value.isValid() ? value.toInt() : field ? field->text().toInt() : 0));
    setFocus(Qt::OtherFocusReason);
    // setText leaves m_edited alone, and without the flag textDidEndEditing would return at once
    // in number mode.
    m_edited = true;
    textDidEndEditing();
}

double QORATextField::atShownPrecision(double number) const
{
    if (!std::isfinite(number))
        return number;
    return EntryFieldRules::numberOf(EntryFieldRules::printed(number, unitCFormat()));
}

// The text and the limits compared as the field shows them, so that the text a clamp shows is
// never out of range itself.
bool QORATextField::isOutOfRange() const
{
    // With two decimals and a maximum of 0.667, a clamp shows "0.67". Compared with the raw
    // maximum that text would raise the alert again; with both sides rounded it is in range.
    const double number = atShownPrecision(EntryFieldRules::numberOf(text()));
    return number < atShownPrecision(mMinValue) || number > atShownPrecision(mMaxValue);
}

void QORATextField::clampAndFormat()
{
    if (usesDecimalComma())
        validateTextFieldforNumber();
    else
        validateTextField();
}

void QORATextField::textDidEndEditing()
{
    if (!isNum && sValue && text() == *sValue)
        return;
    // A number field ends an edit once, whether by Return or by leaving the field.
    if (isNum && !m_edited)
        return;
    // Cleared before the alert, the signal and the post, so a focus loss while they run cannot end
    // the same number edit a second time.
    m_edited = false;
    if (isNum) {
        if (isOutOfRange())
            errorMsg();
        clampAndFormat();
    } else {
        sValue = text();
    }
    m_lastText = text();
    emit editingEnded();
    NotifyUnit::postNotificationName(qoratextkeyword.isNull() ? u"(null)"_s : qoratextkeyword);
}

void QORATextField::validate()
{
    if (!isEnabled() || !isNum)
        return;
    // The cancel notification goes out before the alert and the clamp. An edit still in progress
    // keeps its m_edited flag, so its own end is reported later.
    if (isOutOfRange()) {
        NotifyUnit::postNotificationName(OptionControlKeys::kTextFieldValidateCancel);
        errorMsg();
    }
    clampAndFormat();
}

// Only the upper limit is compared here, since a number being typed may still grow: in a range of
// 10 to 50, "2" has to pass on the way to "20". The lower limit is enforced when the edit ends.
bool QORATextField::shouldChangeText(const QString& wouldBe) const
{
    if (isNum) {
        // A text without a digit yet ("-", "-.") stands for no number, so negative ranges can be
        // typed.
        return isNumFormat(wouldBe) &&
               (EntryFieldRules::hasNoDigit(wouldBe) ||
                atShownPrecision(EntryFieldRules::numberOf(wouldBe)) <= atShownPrecision(mMaxValue));
    }
    return m_secure || isTextFormatForPageNum(wouldBe);
}

void QORATextField::userEdited(const QString& text)
{
    // The line edit has already changed when this runs, so a refusal means restoring the accepted
    // text and cursor. It leaves m_edited as it was: a refused key alone is no edit.
    if (!shouldChangeText(text)) {
        QLineEdit::setText(m_lastText);
        setCursorPosition(std::min(m_lastCursor, int(m_lastText.size())));
        return;
    }
    m_lastText = text;
    m_lastCursor = cursorPosition();
    m_edited = true;
}

void QORATextField::errorMsg() const
{
    QString format = BSLocalizedString(OptionControlKeys::kRangeAlertMessage);
    // A lookup that hands back the key itself gives an empty format, which keeps the raw key out
    // of the alert.
    if (format == OptionControlKeys::kRangeAlertMessage)
        format = u""_s;
    WarningAlert(Platform::cocoaFormat(format, EntryFieldRules::printed(mMinValue, unitCFormat()),
                                       EntryFieldRules::printed(mMaxValue, unitCFormat())));
}

void QORATextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The reason of the focus loss decides whether the edit ends. After Return, a number field's
    // later focus loss finds m_edited cleared and posts nothing more.
    if (TextFieldFormatting::endsEditing(event->reason()))
        textDidEndEditing();
}
