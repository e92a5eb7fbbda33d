// The user's actions on the control's widgets and the keyword notification they post.
#include "OptionControls/OrvalPluginQORAUI.h"

#include "Common/NotifyUnit.h"
#include "OptionControls/EntryFieldRules.h"
#include "OptionControls/OptionControlKeys.h"
#include "OptionControls/OrvalPluginQORAUI+Private.h"
#include "OptionControls/QORATextField.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace OrvalPluginQORAUIPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// The step of a pop-up's stepping keys (the plain arrows and page keys, as the pop-up itself
// steps): -1 up, +1 down, 0 for every other key.
int popupStepDirection(const QKeyEvent& key)
{
    // The keypad flag is masked out because arrow keys can carry it on some platforms. With any
    // other modifier held the result is 0, and the key goes on to the usual handling.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return -1;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// ---- actions ----

void OrvalPluginQORAUI::postKeywordNotification(const PlistDict& userInfo, bool withObject)
{
    // A null keyword posts under the literal name "(null)", so the notification still has a name.
    const QString name = qorakeyword.isNull() ? u"(null)"_s : qorakeyword;
    if (withObject)
        NotifyUnit::postNotificationName(name, this, userInfo);
    else
        NotifyUnit::postNotificationName(name);
}

// checkBoxState() has already undone isInvert, so "on" stands for choice 0 and "off" for choice 1
// however the box is drawn. An inverted control with a ticked box gives state 0 and takes choice
// 1.
void OrvalPluginQORAUI::checkboxAction()
{
    const bool on = checkBoxState() == 1;
    updateValue(control_dictionary.choiceAt(on ? 0 : 1));
    if (isEnableIcon) {
        setIconImage(on);
        setEnabledChildControl(on);
    }
    // Without a value the notification goes out bare, with neither the sender nor user
    // information, so observers have to cope with both forms.
    if (m_value.isNull())
        postKeywordNotification();
    else
        postKeywordNotification({{OptionControlKeys::kAction, PlistValue(OptionControlKeys::kActionCheckbox)},
                                 {OptionControlKeys::kParamater, PlistValue(m_value)}},
                                true);
}

void OrvalPluginQORAUI::popupButtonAction()
{
    if (!popupButton)
        return;
    // The result is null without a selection or for an index beyond the list; the old value then
    // stays and is posted again.
    const QString selected = popupValueAt(popupButton->currentIndex());
    if (!selected.isNull())
        updateValue(selected);
    if (m_value.isNull())
        postKeywordNotification();
    else
        postKeywordNotification({{OptionControlKeys::kParamater, PlistValue(m_value)}}, true);
}

// A refused choice puts the pop-up back where it was; a keyboard user goes on to the next choice in
// the arrow's direction until one is accepted, and stays put when none is.
void OrvalPluginQORAUI::popupKeyStep(int direction)
{
    // Acceptance is judged by the index: if it still equals i after popupButtonAction(), the
    // choice stood. If an observer moved it back, the search goes on from i and not from the
    // restored index, so it advances each time and ends at the list's edge.
    for (int i = nextEnabledPopupItem(popupButton->currentIndex(), direction); i >= 0;
         i = nextEnabledPopupItem(i, direction)) {
        {
            // Keeps the index change from emitting the pop-up's own signals; the action is called
            // explicitly below, outside this scope.
            const QSignalBlocker blocker(popupButton);
            popupButton->setCurrentIndex(i);
        }
        popupButtonAction();
        if (popupButton->currentIndex() == i)
            return;
    }
}

bool OrvalPluginQORAUI::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == popupButton && popupButton && event->type() == QEvent::KeyPress) {
        const int direction = popupStepDirection(*static_cast<const QKeyEvent*>(event));
        if (direction != 0) {
            popupKeyStep(direction);
            // The key is consumed even when no item could be chosen, otherwise the pop-up would do
            // its own step as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OrvalPluginQORAUI::radioButtonAction()
{
    // Button ids double as choice indexes. Without a checked button the id is -1, the value and
    // icon stay as they are, and the notification is still posted.
    const int row = radioButtonGroup ? radioButtonGroup->checkedId() : -1;
    if (row >= 0 && row < control_dictionary.choiceCount()) {
        const QString choice = control_dictionary.choiceAt(row);
        updateValue(choice);
        if (isEnableIcon && icon_imageview_group) {
            // The icon is looked up by keyword and choice joined with an underscore. When no image
            // loads, the last one that did stays on show.
            const QPixmap image(iconPath(qorakeyword + u'_' + choice));
            if (!image.isNull())
                icon_group = image;
            icon_imageview_group->setPixmap(icon_group);
            icon_imageview_group->show();
        }
    }
    postKeywordNotification();
}

void OrvalPluginQORAUI::radioAction()
{
    postKeywordNotification();
}

void OrvalPluginQORAUI::textAction()
{
    stepperFollowsField();
    postKeywordNotification();
}

void OrvalPluginQORAUI::controlTextDidChange()
{
    stepperFollowsField();
}

void OrvalPluginQORAUI::stepperFollowsField()
{
    if (!stepper || !text)
        return;
    // The stepper only mirrors the field here. Without the blocker its change signal could run the
    // stepper's action, which writes the number back into the field during typing.
    const QSignalBlocker blocker(stepper);
    stepper->setValue(decimalComma() ? EntryFieldRules::commaReading(text->text())
                                     : EntryFieldRules::numberOf(text->text()));
}

// The opposite direction to stepperFollowsField(): the stepper's number is written to the field,
// through a separate setter where the decimal comma is in use.
void OrvalPluginQORAUI::stepperAction()
{
    if (text && stepper) {
        if (decimalComma())
            text->setDoubleValueforNumber(stepper->value());
        else
            text->setDoubleValue(stepper->value());
    }
    postKeywordNotification();
}

void OrvalPluginQORAUI::sliderAction()
{
    postKeywordNotification();
}

void OrvalPluginQORAUI::datePickerAction(QWidget* sender)
{
    if (datePickers.contains(sender)) {
        QDateTime date;
        // A calendar knows only the day, so the time of day is taken from the first picker. That
        // relies on the first entry of datePickers being a QDateTimeEdit, as getStringValue() does
        // too.
        if (auto* edit = qobject_cast<QDateTimeEdit*>(sender))
            date = edit->dateTime();
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(sender))
            date = QDateTime(calendar->selectedDate(),
                             static_cast<QDateTimeEdit*>(datePickers.first())->dateTime().time());
        // The sender is left out because it already shows the new date; the other pickers are
        // brought into line with it.
        setDatePickersDate(date, sender);
    }
    postKeywordNotification();
}

void OrvalPluginQORAUI::buttonAction()
{
    if (button)
        NotifyUnit::postNotificationName(
            Platform::cocoaFormat(OptionControlKeys::kButtonNotificationFormat, qorakeyword));
}

void OrvalPluginQORAUI::disclosureTriangleAction()
{
    if (!disclosureTriangle)
        return;
    const double newHeight = disclosureTriangle->isChecked() ? maxHeight : kRow;
    // The top edge stays where it is; the top of the content stays in view.
    if (m_frame) {
        // m_frame counts y upwards, so its origin has to move down by the growth to hold the top
        // edge. With y 100, height 24 and a new height of 96, y becomes 28 and the top stays at
        // 124. The widget's own y() counts downwards and needs no change.
        m_frame->setY(m_frame->y() + m_frame->height() - newHeight);
        m_frame->setHeight(newHeight);
    }
    setGeometry(x(), y(), width(), int(std::lround(newHeight)));
}

void OrvalPluginQORAUI::setIconImage(bool on)
{
    if (icon_imageview_true)
        icon_imageview_true->setHidden(!on);
    if (icon_imageview_false)
        icon_imageview_false->setHidden(on);
}

// Gives the logical state, 1 for on and 0 for off, with isInvert applied. A control without a
// check box counts as on.
qint64 OrvalPluginQORAUI::checkBoxState() const
{
    if (!checkbox) {
        Platform::Log::line(u"###checkbox object is invalid"_s);
        return 1;
    }
    const qint64 state = checkbox->isChecked() ? 1 : 0;
    return control_dictionary.flag(control_dictionary.isInvert) ? 1 - state : state;
}

// The inverse of checkBoxState(): the same flip is applied when writing, so a state that is set
// reads back unchanged.
void OrvalPluginQORAUI::setCheckBoxState(bool on)
{
    if (!checkbox) {
        Platform::Log::line(u"###checkbox object is invalid"_s);
        return;
    }
    checkbox->setChecked(control_dictionary.flag(control_dictionary.isInvert) ? !on : on);
}

void OrvalPluginQORAUI::selectMatrix()
{
    const QList<QAbstractButton*> cells = radioButtons();
    for (qsizetype i = 0; i < cells.size(); ++i)
        cells.at(i)->setChecked(m_value == control_dictionary.choiceAt(i));
}

QList<QAbstractButton*> OrvalPluginQORAUI::radioButtons() const
{
    QList<QAbstractButton*> cells;
    if (!radioButtonGroup)
        return cells;
    // Ids have to run from 0 without a gap, since the walk stops at the first id that has no
    // button. Callers use the position in this list as the choice index.
    for (int i = 0; radioButtonGroup->button(i); ++i)
        cells << radioButtonGroup->button(i);
    return cells;
}

QList<QLabel*> OrvalPluginQORAUI::sliderTickLabels() const
{
    return sliderLavelTextArray;
}
