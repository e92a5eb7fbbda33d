// Enabling and hiding the control's widgets, by named sources and by the choices of a pop-up.
#include "OptionControls/OrvalPluginQORAUI.h"

#include "Common/Windows/ControlUtil.h"
#include "OptionControls/OrvalPluginQORAUI+Private.h"
#include "OptionControls/QORATextField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;
using namespace OrvalPluginQORAUIPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

const QString kLogicalSumCondition = u"logical_sum_condition"_s;

} // namespace

// The widgets the control shows, in building order; the boolean icons only when asked for.
QList<QWidget*> OrvalPluginQORAUI::displayedParts(bool withBooleanIcons) const
{
    // Entries can be null, as a control builds only some of these widgets; callers test each one
    // before use.
    QList<QWidget*> parts{icon_imageview_group};
    if (withBooleanIcons)
        parts << icon_imageview_true << icon_imageview_false;
    parts << groupTitleText << checkbox << popupButton << radioButtonMatrix << text << stepper << slider
          << sliderStartLavelText << sliderEndLavelText << icon_imageview_slider_min << icon_imageview_slider_max;
    for (QLabel* tick : sliderLavelTextArray)
        parts << tick;
    parts << button << titleText << descText << headText << headTitleText;
    return parts;
}

void OrvalPluginQORAUI::applyHiding()
{
    const ControlDescription& d = control_dictionary;
    // The two flags are independent: this one hides just the text field and the date pickers,
    // while isHidden below hides the displayed parts. Neither branch shows anything again when its
    // flag is off.
    if (d.flag(d.isTargetOnlyHidden)) {
        if (text)
            text->hide();
        for (QWidget* picker : std::as_const(datePickers))
            picker->hide();
    }
    if (!d.flag(d.isHidden))
        return;
    const QList<QWidget*> parts = displayedParts(false);
    for (QWidget* part : std::as_const(parts)) {
        if (part)
            part->hide();
    }
}

// ---- enabling and hiding ----

QList<QWidget*> OrvalPluginQORAUI::inputParts() const
{
    // The order matters: isEnabled() and isHidden() take the first widget present as the state of
    // the whole control.
    QList<QWidget*> parts;
    for (QWidget* part : {static_cast<QWidget*>(checkbox), static_cast<QWidget*>(popupButton), radioButtonMatrix,
                          static_cast<QWidget*>(text), static_cast<QWidget*>(stepper), static_cast<QWidget*>(slider),
                          static_cast<QWidget*>(button)}) {
        if (part)
            parts << part;
    }
    return parts;
}

QList<QLabel*> OrvalPluginQORAUI::labelParts() const
{
    QList<QLabel*> labels;
    for (QLabel* label :
         {titleText, descText, headText, headTitleText, groupTitleText, sliderStartLavelText, sliderEndLavelText}) {
        if (label)
            labels << label;
    }
    return labels + sliderLavelTextArray;
}

// A control without input widgets, such as a pure label, counts as enabled; isHidden() likewise
// reports it as hidden.
bool OrvalPluginQORAUI::isEnabled() const
{
    const QList<QWidget*> parts = inputParts();
    return parts.isEmpty() || parts.first()->isEnabled();
}

bool OrvalPluginQORAUI::isHidden() const
{
    const QList<QWidget*> parts = inputParts();
    return parts.isEmpty() || parts.first()->isHidden();
}

void OrvalPluginQORAUI::setEnabled(bool enabled)
{
    for (QWidget* part : inputParts())
        part->setEnabled(enabled);
    for (QLabel* label : labelParts())
        setEnabledWithColor(label, enabled);
}

// Several sources can disable the control, and it comes back only when the last of them has let
// go. If A and B both disable it, enabling from A leaves B in the list and the control off;
// enabling from B then turns it on.
void OrvalPluginQORAUI::setEnabledFrom(bool enabled, const QString& source)
{
    if (enabled) {
        theNameOfDisabledKey.removeOne(source);
        if (theNameOfDisabledKey.isEmpty())
            setEnabled(true);
        return;
    }
    // Each source is listed once, so the single removeOne() above is enough to release it however
    // often it disabled the control.
    if (!theNameOfDisabledKey.contains(source))
        theNameOfDisabledKey << source;
    setEnabled(false);
}

// The counterpart of setEnabledFrom(): here one enabling source is enough. The whole group acts as
// a single source, kLogicalSumCondition, in the disabled list. With A and B enabling, dropping A
// changes nothing; dropping B empties the list and registers the group as disabling.
void OrvalPluginQORAUI::setEnabledPositively(bool enabled, const QString& source)
{
    if (enabled) {
        if (!theNameOfEnabledKey.contains(source))
            theNameOfEnabledKey << source;
        // Goes through setEnabledFrom() and not setEnabled(), so a source that disabled the
        // control by name still keeps it off.
        setEnabledFrom(true, kLogicalSumCondition);
        return;
    }
    theNameOfEnabledKey.removeOne(source);
    if (theNameOfEnabledKey.isEmpty())
        setEnabledFrom(false, kLogicalSumCondition);
}

// Applies to pop-ups with a standard item model. Each item is switched by the flag stored under
// its value, replacing whatever state it had.
void OrvalPluginQORAUI::setEnabledByDictionary(const PlistDict& enabledByChoice)
{
    auto* model = popupButton ? qobject_cast<QStandardItemModel*>(popupButton->model()) : nullptr;
    if (control_dictionary.kind != ControlKind::PopupButton || !model)
        return;
    int firstEnabled = -1;
    for (int i = 0; i < model->rowCount(); ++i) {
        const bool enabled = enabledByChoice.value(popupValueAt(i)).toBool();
        model->item(i)->setEnabled(enabled);
        if (enabled && firstEnabled < 0)
            firstEnabled = i;
    }
    const int selected = popupButton->currentIndex();
    // A selection that has just been disabled moves to the first enabled item. When nothing is
    // enabled it stays where it is and no action runs.
    if (selected >= 0 && !model->item(selected)->isEnabled() && firstEnabled >= 0) {
        // Holds back the pop-up's own signals, so the change is reported once, by the direct call
        // to popupButtonAction().
        const QSignalBlocker blocker(popupButton);
        popupButton->setCurrentIndex(firstEnabled);
        popupButtonAction();
    }
}

// Switches the children directly; their lists of enabling and disabling sources are neither
// consulted nor changed.
void OrvalPluginQORAUI::setEnabledChildControl(bool enabled)
{
    for (OrvalPluginQORAUI* child : childControls())
        child->setEnabled(enabled);
}

void OrvalPluginQORAUI::setHidden(bool hidden)
{
    const QList<QWidget*> parts = displayedParts(true);
    for (QWidget* part : std::as_const(parts)) {
        if (part)
            part->setHidden(hidden);
    }
}

// Only turns buttons off, for the choices listed in m_disableForPDE. Code that enables the whole
// control afterwards turns them on again, so this has to run after it.
void OrvalPluginQORAUI::disableForPDE()
{
    if (!isRadio(control_dictionary.kind))
        return;
    const QList<QAbstractButton*> cells = radioButtons();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (m_disableForPDE.contains(control_dictionary.choiceAt(i)))
            cells.at(i)->setEnabled(false);
    }
}

// True means that nothing is missing: there is no text field, it is disabled, or it has content.
// False means an enabled field is empty.
bool OrvalPluginQORAUI::isEmptycheck() const
{
    return !(text && text->isEnabled() && text->text().isEmpty());
}
