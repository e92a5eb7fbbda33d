#pragma once

#include "Platform/PlistValue.h"

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QComboBox;
class QWidget;

// Operations on the controls of the system's windows. Popups are QComboBox, whose items keep
// their represented objects as item data (Qt::UserRole); check boxes are QAbstractButton; a
// label is a QLabel or a read-only QLineEdit, an editable text field a QLineEdit.

// The dynamic property that holds a control's represented object: a Platform::PlistDict
// (QVariant::fromValue) with the control's metadata ("title" and the like).
inline constexpr char kRepresentedObjectProperty[] = "representedObject";

// The value under the key in the control's represented dictionary; nil when the control is
// nullptr or has no dictionary, or the key is absent.
Platform::PlistValue representedObjectForKey(const QWidget* control, const QString& key);
// The item data of the selected item; an invalid QVariant when none is selected.
QVariant representedObjectOfSelectedItem(const QComboBox* popup);

// Selects the first item titled exactly so and answers YES. Otherwise selects the fallback
// index when the popup has such an item and answers NO. A null title answers NO and changes
// nothing.
bool selectWithTitle(QComboBox* popup, const QString& title, int fallbackIndex);

// YES when the button is checked and enabled.
bool isOnAndEnabled(const QAbstractButton* button);

// Shows a label in the control text colour when enabled, in the disabled control text colour
// (looked up once for the process) when not. The label itself stays enabled, so that it stays
// selectable and is drawn in exactly that colour.
void setEnabledWithColor(QWidget* label, bool enabled);
// Enables or disables every control; labels are greyed through setEnabledWithColor instead.
void setEnabledConrtols(bool enabled, const QList<QWidget*>& controls);
// setEnabledConrtols with isOnAndEnabled of the check box; answers that value.
bool setEnabledConrtolsByCheckBox(const QAbstractButton* checkBox, const QList<QWidget*>& controls);

// The label or field shows the title followed by ":".
void setTitleString(QWidget* field, const QString& title);
