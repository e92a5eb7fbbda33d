// The control's value as a string: read from and shown in its widgets, its default, the print
// option it is restored from, date pickers' values and a number field's range.
#include "OptionControls/OrvalPluginQORAUI.h"

#include "OptionControls/EntryFieldRules.h"
#include "OptionControls/OrvalPluginQORAUI+Private.h"
#include "OptionControls/QORATextField.h"
#include "Platform/Clock.h"
#include "Platform/CocoaFormat.h"
#include "Platform/SharedInstance.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace OrvalPluginQORAUIPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The print option every control is restored from, kept until it is replaced.
struct TempPrintOption {
    // One instance serves all controls, so replacing it affects each later
    // updateWithPrintOption(). Without options, that call reports false and changes nothing.
    std::optional<PlistDict> options;
};

std::optional<PlistDict>& tempPrintOption()
{
    return Platform::SharedInstance<TempPrintOption>::get().options;
}

} // namespace

// ---- values ----

QString OrvalPluginQORAUI::getStringValue()
{
    // Reading also stores: the widget's state is copied into m_value before it is returned. Where
    // the widget is absent or has no usable state, m_value stays as it was and is returned
    // unchanged.
    const ControlDescription& d = control_dictionary;
    if (startsWithTextField(d.controlType)) {
        if (text) {
            m_value = text->text();
            // The stored value uses a point whatever the field shows, so "1,5" is kept as "1.5".
            // setStringValue() does the reverse.
            if (d.kind == ControlKind::TextFieldNumber && decimalComma())
                m_value.replace(u',', u'.');
        }
    } else if (d.kind == ControlKind::CheckBox) {
        const qint64 state = checkBoxState();
        if (state == 1)
            m_value = d.choiceAt(0);
        else if (state == 0)
            m_value = d.choiceAt(1);
    } else if (d.kind == ControlKind::PopupButton) {
        // A pop-up without items, or an item beyond the choices, leaves the value as it was.
        const QString selected = popupButton ? popupValueAt(popupButton->currentIndex()) : QString();
        if (!selected.isNull())
            m_value = selected;
    } else if (isRadio(d.kind)) {
        const QList<QAbstractButton*> cells = radioButtons();
        // Searched from the end, so the last checked button wins if several are checked, which is
        // possible while the group is not exclusive. getSelectedOptionText() searches the same
        // way.
        for (qsizetype i = cells.size() - 1; i >= 0; --i) {
            if (cells.at(i)->isChecked()) {
                m_value = d.choiceAt(i);
                break;
            }
        }
    } else if (d.kind == ControlKind::Slider && slider) {
        // With option lists the slider's position is an index into options_key, and a position
        // beyond the list leaves the value alone. Without lists the position itself is the value.
        if (!options_key.isEmpty() || !options_text.isEmpty()) {
            if (slider->value() >= 0 && slider->value() < options_key.size())
                m_value = options_key.at(slider->value());
        } else {
            m_value = QString::number(slider->value());
        }
    } else if (d.kind == ControlKind::DatePicker && !datePickers.isEmpty()) {
        // The date is kept as whole seconds since the epoch, in decimal text, the form
        // setStringValue() reads back.
        const auto* first = static_cast<QDateTimeEdit*>(datePickers.first());
        m_value = QString::number(first->dateTime().toSecsSinceEpoch());
    }
    return m_value;
}

void OrvalPluginQORAUI::setStringValue(const QString& newValue)
{
    const ControlDescription& d = control_dictionary;
    // Null means "show the held value again": text fields, pop-ups and radio buttons redraw from
    // m_value, while check boxes, sliders and date pickers do nothing.
    if (!newValue.isNull())
        m_value = newValue;
    // Children are usable only while the value equals this one choice, and are switched off for
    // each other value.
    if (d.otherControlsEnableChoice && !newValue.isNull())
        setEnabledChildControl(newValue == *d.otherControlsEnableChoice);
    if (d.kind == ControlKind::TextFieldNumber) {
        if (!text)
            return;
        QString shown = m_value;
        const QString current = text->text();
        // The number is reformatted only when its decimals differ in length from those on show.
        // With "2.50" in the field, "3.5" counts 2 characters against 3 and is printed in the
        // field's unit format, while "3.75" counts 3 and is shown as it came.
        if (!current.isNull() && !m_value.isNull() && decimalsPart(current) != decimalsPart(m_value))
            shown = EntryFieldRules::printed(EntryFieldRules::numberOf(m_value), text->unitFormat());
        // Only the shown copy gets the comma; m_value keeps its point.
        if (decimalComma())
            shown.replace(u'.', u',');
        text->setStringValue(shown);
        // The stepper reads the field's text, so it has to be updated after the new text is in
        // place.
        stepperFollowsField();
    } else if (startsWithTextField(d.controlType)) {
        if (text)
            text->setStringValue(m_value);
    } else if (d.controlType && d.controlType->startsWith(u"CheckBox"_s)) {
        // Writing nil changes nothing.
        if (newValue.isNull())
            return;
        if (newValue == d.choiceAt(0))
            setCheckBoxState(true);
        else if (newValue == d.choiceAt(1))
            setCheckBoxState(false);
    } else if (d.kind == ControlKind::PopupButton) {
        int found = -1;
        for (int i = 0; i < popupItemCount() && found < 0; ++i) {
            if (!m_value.isNull() && popupValueAt(i) == m_value)
                found = i;
        }
        if (found < 0) {
            // A value without an item is remembered here and the pop-up's selection is not moved.
            // A later match clears it again.
            unsportValue = m_value;
        } else {
            unsportValue = QString();
            const QSignalBlocker blocker(popupButton);
            popupButton->setCurrentIndex(found);
        }
    } else if (isRadio(d.kind)) {
        // The checked button of an exclusive group cannot be unchecked, so exclusivity is lifted
        // while the states are written. Without this, a value that matches no choice would leave
        // the old button checked.
        if (radioButtonGroup)
            radioButtonGroup->setExclusive(false);
        bool matched = false;
        const QList<QAbstractButton*> cells = radioButtons();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const bool on = !m_value.isNull() && m_value == d.choiceAt(i);
            cells.at(i)->setChecked(on);
            matched = matched || on;
        }
        // Exclusivity returns only when a button has been checked; with no match all buttons stay
        // off and the value is kept in unsportValue.
        if (radioButtonGroup)
            radioButtonGroup->setExclusive(matched);
        unsportValue = matched ? QString() : m_value;
    } else if (d.kind == ControlKind::Slider && slider && !newValue.isNull()) {
        const QSignalBlocker blocker(slider);
        // Without option keys the value is read as the slider's number. With them, its index in
        // the list is used, and an unknown value leaves the slider where it is.
        if (options_key.isEmpty())
            slider->setValue(PlistValue(newValue).toInt());
        else if (const qsizetype index = options_key.indexOf(newValue); index >= 0)
            slider->setValue(int(index));
    } else if (d.kind == ControlKind::DatePicker && !newValue.isNull()) {
        setDatePickersDate(QDateTime::fromSecsSinceEpoch(qint64(EntryFieldRules::numberOf(newValue))), nullptr);
    }
}

// The very first value is only stored: once m_value has been filled the comparison finds no
// difference, so the widgets and children are not touched. Later calls go through setStringValue()
// only when the value really changes.
void OrvalPluginQORAUI::updateValue(const QString& newValue)
{
    if (m_value.isNull())
        m_value = newValue;
    if (m_value != newValue)
        setStringValue(newValue);
}

// Unlike updateValue(), this shows the value in any case, even the first one or one equal to the
// value held.
void OrvalPluginQORAUI::updateValueFont(const QString& newValue)
{
    if (m_value.isNull())
        m_value = newValue;
    setStringValue(newValue);
}

void OrvalPluginQORAUI::updateOldValue()
{
    const QString current = getStringValue();
    // A missing value is recorded as the text "(null)", so old_value is not null after this call.
    old_value = current.isNull() ? u"(null)"_s : current;
}

// An absent or empty default gives a null string, which setDefault() takes as "leave the value
// alone". A date picker's default may be relative to now, so it is turned into seconds here, at
// the time of the call.
QString OrvalPluginQORAUI::getDefault() const
{
    const std::optional<QString>& value = control_dictionary.defaultValue;
    if (!value || value->isEmpty())
        return QString();
    return control_dictionary.kind == ControlKind::DatePicker ? datePickerDictionaryValueToStringValue(*value) : *value;
}

void OrvalPluginQORAUI::setDefault()
{
    const QString value = getDefault();
    if (!value.isNull())
        setStringValue(value);
    // Posted even without a default, so observers hear of the reset either way.
    postKeywordNotification();
}

bool OrvalPluginQORAUI::updateWithPrintOption()
{
    const std::optional<PlistDict>& options = tempPrintOption();
    const PlistValue* value = options ? options->find(qorakeyword) : nullptr;
    if (!value)
        return false;
    setStringValue(value->toString());
    // Has to follow setStringValue(), because it reads the widgets back. The old value is thus
    // what the control really shows: if the pop-up has no item for the option, it is the item
    // still selected.
    updateOldValue();
    return true;
}

void OrvalPluginQORAUI::setUpdateWithPrintOption(const std::optional<PlistDict>& options)
{
    tempPrintOption() = options;
}

void OrvalPluginQORAUI::setDoubleValue(double number)
{
    if (text)
        setStringValue(EntryFieldRules::printed(number, text->unitFormat()));
}

QString OrvalPluginQORAUI::getSelectedOptionText() const
{
    const ControlDescription& d = control_dictionary;
    // The type of a secure field begins with "SecureTextField" and fails this test, so its content
    // is not returned here.
    if (d.controlType && d.controlType->startsWith(u"TextField"_s))
        return text ? text->text() : QString();
    if (d.kind == ControlKind::CheckBox && checkbox)
        return choiceText(checkbox->isChecked() ? 0 : 1);
    if (d.kind == ControlKind::PopupButton && popupButton)
        return popupButton->currentIndex() >= 0 ? popupButton->currentText() : QString();
    if (isRadio(d.kind)) {
        const QList<QAbstractButton*> cells = radioButtons();
        for (qsizetype i = cells.size() - 1; i >= 0; --i) {
            if (cells.at(i)->isChecked())
                return choiceText(i);
        }
    }
    return QString();
}

QString OrvalPluginQORAUI::getOptionText(const QString& optionValue) const
{
    const ControlDescription& d = control_dictionary;
    // "True" gives the first choice's text; any other value, an unknown or null one included,
    // gives the second's.
    if (d.kind == ControlKind::CheckBox)
        return choiceText(optionValue == u"True"_s ? 0 : 1);
    if (d.kind == ControlKind::PopupButton || isRadio(d.kind)) {
        const qsizetype n = std::max<qsizetype>(d.choiceCount(), 0);
        // For duplicate values radio buttons take the last match and pop-ups the first, in line
        // with how their values are read and shown. With three radio choices the order tried is 2,
        // 1, 0.
        const bool last = isRadio(d.kind);
        for (qsizetype k = 0; k < n; ++k) {
            const qsizetype i = last ? n - 1 - k : k;
            if (d.choiceAt(i) == optionValue)
                return choiceText(i);
        }
    }
    return QString();
}

qint32 OrvalPluginQORAUI::getChoicesCount() const
{
    return qint32(control_dictionary.choiceCount());
}

void OrvalPluginQORAUI::updateMinMax(double minimum, double maximum)
{
    if (control_dictionary.kind != ControlKind::TextFieldNumber || !text)
        return;
    // The limits are printed in the field's unit format and read back, so field, stepper and
    // description share the same rounded numbers. If the format keeps one decimal, a maximum of
    // 10.04 becomes 10.0 in all three.
    const QString low = EntryFieldRules::printed(minimum, text->unitFormat());
    const QString high = EntryFieldRules::printed(maximum, text->unitFormat());
    text->setMax(EntryFieldRules::numberOf(high));
    text->setMin(EntryFieldRules::numberOf(low));
    if (stepper) {
        // A narrower range can move the stepper's value, and the signal for that would otherwise
        // be taken for a click on the stepper.
        const QSignalBlocker blocker(stepper);
        stepper->setRange(EntryFieldRules::numberOf(low), EntryFieldRules::numberOf(high));
    }
    const QString format = control_dictionary.descText.value_or(QString());
    // The lower limit fills the first placeholder and the upper one the second. A description
    // without a placeholder is left as it stands.
    if (descText && format.contains(u"%@"_s)) {
        QString description = Platform::cocoaFormat(format, low, high);
        if (decimalComma())
            description.replace(u'.', u',');
        descText->setText(description);
    }
}

QDateTime OrvalPluginQORAUI::datePickerDictionaryValueToDate(const QString& dateValue)
{
    // For "now-3600" the rest after the third character, "-3600", is read as the seconds to add,
    // which gives an hour ago; a bare "now" is the current time. Anything else is read as seconds
    // since the epoch.
    if (dateValue.startsWith(u"now"_s)) {
        const QDateTime now = Platform::Clock::shared().now();
        return dateValue.size() > 3 ? now.addSecs(qint64(EntryFieldRules::numberOf(dateValue.mid(3)))) : now;
    }
    return QDateTime::fromSecsSinceEpoch(qint64(EntryFieldRules::numberOf(dateValue)));
}

QString OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(const QString& dateValue)
{
    return QString::number(datePickerDictionaryValueToDate(dateValue).toSecsSinceEpoch());
}

QList<QWidget*> OrvalPluginQORAUI::getDatePickers() const
{
    return datePickers;
}

void OrvalPluginQORAUI::setDatePickersDate(const QDateTime& date, QWidget* except)
{
    // Passing null for the exception updates all pickers, as setStringValue() does. Signals are
    // blocked so that one change does not set off a further round of date actions. A calendar
    // takes just the day, so the time of day lives in the date-time fields.
    for (QWidget* picker : std::as_const(datePickers)) {
        if (picker == except)
            continue;
        const QSignalBlocker blocker(picker);
        if (auto* edit = qobject_cast<QDateTimeEdit*>(picker))
            edit->setDateTime(date);
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(picker))
            calendar->setSelectedDate(date.date());
    }
}
