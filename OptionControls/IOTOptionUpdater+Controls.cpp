// The tray and finisher lists applied to a pop-up control.
#include "OptionControls/IOTOptionUpdater.h"

#include "OptionControls/OrvalPluginQORAUI.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Selects the pop-up's first item and takes its value.
void selectFirstChoice(OrvalPluginQORAUI& control)
{
    // With no popup or no items left there is nothing to choose, and the control's value stays as
    // it is.
    QComboBox* popup = control.popupButtonWidget();
    if (!popup || popup->count() == 0)
        return;
    {
        // Keeps the popup's change signals from running handlers before the control has taken the
        // new value below.
        const QSignalBlocker blocker(popup);
        popup->setCurrentIndex(0);
    }
    // The value is read after the index has moved, then set on the control itself.
    control.setStringValue(control.getStringValue());
}

// An unsupported value is one the pop-up does not offer.
bool offersItsValue(const OrvalPluginQORAUI& control)
{
    return control.getUnsportValue().isNull();
}

} // namespace

bool IOTOptionUpdater::updatePopupButtonComponent(OrvalPluginQORAUI* control,
                                                  const std::optional<DeviceDict>& deviceDict,
                                                  const std::optional<KeyGroups>& keyDevices,
                                                  const std::optional<KeyGroups>& keyOptions)
{
    if (!control)
        return false;
    // Without device data or tables nothing can be called supported, so the control is hidden and
    // its choices are left untouched.
    if (!deviceDict || !keyDevices || !keyOptions) {
        control->setHidden(true);
        return false;
    }
    const bool supported =
        std::any_of(keyDevices->cbegin(), keyDevices->cend(),
                    [&deviceDict](const QStringList& keys) { return isEnableWithDict(deviceDict, keys); });
    // One supported group is enough to show the control. Choices are removed only in that case, so
    // a control hidden here keeps its full list.
    control->setHidden(!supported);
    if (supported)
        updatePopupButtonComponent(control, unsupportedChoices(*deviceDict, *keyDevices, *keyOptions));
    return supported;
}

void IOTOptionUpdater::updatePopupButtonComponent(OrvalPluginQORAUI* control, const QStringList& removeItems)
{
    if (!control || removeItems.isEmpty())
        return;
    // Read before the removal, because the value to keep is the one chosen from the full list.
    const QString before = control->getStringValue();
    control->removePopupButtonArray(removeItems);
    if (!before.isNull()) {
        // Setting the old value again tests it against the shortened list: if it was removed, the
        // control reports it as unsupported and the default is tried next.
        control->setStringValue(before);
        if (offersItsValue(*control))
            return;
    }
    control->setDefault();
    // The default may have been among the removed choices, or there may be none; both cases end at
    // the first remaining item.
    if (!offersItsValue(*control) || control->getDefault().isNull())
        selectFirstChoice(*control);
}

void IOTOptionUpdater::updateInputSlotQORAUI(OrvalPluginQORAUI* control, const Entries& array)
{
    if (!control)
        return;
    // Saved before the list is replaced, so that it can be set again if the print option supplies
    // no value.
    const QString before = control->getStringValue();
    control->setPopupButtonArray(array);
    if (control->updateWithPrintOption())
        return;
    // Unlike the removal above, this does not check whether the new list offers the value, and
    // there is no step to the first item.
    if (!before.isNull())
        control->setStringValue(before);
    else
        control->setDefault();
}
