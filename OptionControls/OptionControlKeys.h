#pragma once

// The names the option controls post, observe and read, in one place.
#include <QString>

namespace OptionControlKeys {

using namespace Qt::StringLiterals;

// Notifications.
inline const QString kValidate = u"VALIDATE"_s;
inline const QString kTextFieldValidateCancel = u"TEXTFIELD_VALIDATE_CANCEL"_s;
inline const QString kButtonNotificationFormat = u"%@_Button"_s;
// User information of the option keyword notification.
inline const QString kParamater = u"Paramater"_s;
inline const QString kAction = u"action"_s;
inline const QString kActionCheckbox = u"checkbox"_s;

// The range alert's text in the application's default string table: two "%s" for the limits.
inline const QString kRangeAlertMessage = u"IDM_MSG58"_s;

// The string table of a pane plug-in's control texts.
inline const QString kUITable = u"UI"_s;

} // namespace OptionControlKeys
