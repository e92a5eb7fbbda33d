/*
 * Reads the data attached to controls, selects popup items by title and enables or greys groups of
 * controls. The check box variant takes its answer from isOnAndEnabled and hands it to
 * setEnabledConrtols, which sends labels through setEnabledWithColor and other controls through
 * Qt's own setEnabled. Null controls are accepted throughout: they are skipped or give an empty or
 * false answer.
 */
#include "Common/Windows/ControlUtil.h"

#include "Platform/SystemInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace {

// From this application-framework version on the platform has a colour for disabled control text.
constexpr double kDisabledTextColorVersion = 909;

QColor disabledLabelColor()
{
    // Worked out on first use, which needs the application object, and then kept; a later palette
    // change does not alter it.
    static const QColor color = [] {
        const QPalette palette = QApplication::palette();
        QColor found = Platform::SystemInfo::shared().appKitVersion() >= kDisabledTextColorVersion
                           ? palette.color(QPalette::Disabled, QPalette::WindowText)
                           : palette.color(QPalette::Inactive, QPalette::Highlight);
        return found.isValid() ? found : QColor(Qt::lightGray);
    }();
    return color;
}

bool isLabel(const QWidget* control)
{
    if (qobject_cast<const QLabel*>(control))
        return true;
    // An editable field is no label, so it is really disabled instead of only greyed.
    const auto* field = qobject_cast<const QLineEdit*>(control);
    return field && field->isReadOnly();
}

} // namespace

Platform::PlistValue representedObjectForKey(const QWidget* control, const QString& key)
{
    if (!control)
        return {};
    const QVariant object = control->property(kRepresentedObjectProperty);
    // An unset property is an invalid QVariant and ends here too.
    if (!object.canConvert<Platform::PlistDict>())
        return {};
    return object.value<Platform::PlistDict>().value(key);
}

QVariant representedObjectOfSelectedItem(const QComboBox* popup)
{
    if (!popup || popup->currentIndex() < 0)
        return {};
    return popup->currentData(Qt::UserRole);
}

bool selectWithTitle(QComboBox* popup, const QString& title, int fallbackIndex)
{
    // Only a null title stops here. An empty one is searched for and can match an item without a
    // title, such as a separator.
    if (!popup || title.isNull())
        return false;
    const int index = popup->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        popup->setCurrentIndex(index);
        return true;
    }
    // A fallback of -1 therefore keeps the present selection when the title is missing.
    if (fallbackIndex >= 0 && fallbackIndex < popup->count())
        popup->setCurrentIndex(fallbackIndex);
    return false;
}

bool isOnAndEnabled(const QAbstractButton* button)
{
    return button && button->isChecked() && button->isEnabled();
}

void setEnabledWithColor(QWidget* label, bool enabled)
{
    if (!label)
        return;
    QPalette palette = label->palette();
    // Taken from the application, not from the label, whose own palette may still hold the grey of
    // an earlier call.
    const QPalette standard = QApplication::palette(label);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        // A QLabel draws with WindowText and a QLineEdit with Text, so both roles are set. Without
        // a group argument the colour holds for active, inactive and disabled alike.
        palette.setColor(role, enabled ? standard.color(QPalette::Active, role) : disabledLabelColor());
    }
    label->setPalette(palette);
}

void setEnabledConrtols(bool enabled, const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        if (!control)
            continue;
        if (isLabel(control))
            setEnabledWithColor(control, enabled);
        else
            control->setEnabled(enabled);
    }
}

bool setEnabledConrtolsByCheckBox(const QAbstractButton* checkBox, const QList<QWidget*>& controls)
{
    // A null check box counts as off, so the controls are then disabled.
    const bool enabled = isOnAndEnabled(checkBox);
    setEnabledConrtols(enabled, controls);
    return enabled;
}

void setTitleString(QWidget* field, const QString& title)
{
    const QString text = title + u':';
    if (auto* label = qobject_cast<QLabel*>(field))
        label->setText(text);
    else if (auto* lineEdit = qobject_cast<QLineEdit*>(field))
        lineEdit->setText(text);
}
