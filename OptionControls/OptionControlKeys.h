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

// The string table of a pane plug-in's control texts, and of the rule engine's dialog texts in
// the application's resources.
inline const QString kUITable = u"UI"_s;

// Posted once a keyword's change has passed the rules ("%@" the keyword), with its flag.
inline const QString kValueChangFinishedFormat = u"ValueChangFinished_%@"_s;
inline const QString kIsCollectiveChange = u"isCollectiveChange"_s;

// Rule dictionaries of a control's UI description, keyed by the control's value.
inline const QString kCondition = u"condition"_s;
inline const QString kLogicalSumCondition = u"logical_sum_condition"_s;
inline const QString kHide = u"hide"_s;
inline const QString kCooperation = u"cooperation"_s;
inline const QString kConflict = u"conflict"_s;
inline const QString kUnrestorableConflict = u"unrestorable_conflict"_s;

// Keys and value patterns inside the conflict rules.
inline const QString kRestore = u"restore"_s;
inline const QString kTitle = u"title"_s;
inline const QString kMessage = u"message"_s;
inline const QString kPatternAll = u"__ALL__"_s;
inline const QString kPatternLess = u"__LESS__:"_s;
inline const QString kPatternGreater = u"__GREATER__:"_s;

// The texts of the conflict dialogs, keys of the "UI" table written as the text itself.
inline const QString kTextLessThan = u"Less Than %@"_s;
inline const QString kTextMoreThan = u"More Than %@"_s;
inline const QString kTextCannotSetAtSameTime =
    u"The following properties cannot be set at the same time.\r[%@]:[%@]\r"_s;
inline const QString kTextKeywordLine = u"[%@]:[%@]\r"_s;
inline const QString kTextRevertSelection = u"選択を無効にして、以下の設定に戻します。"_s;
inline const QString kTextChangeInOrderToChange =
    u"Do you want to change the settings to the following in order to change [%@]?\r"_s;
inline const QString kTextChangeToEnableSelection =
    u"\rDo you want to change to the following settings to enable the selection?\r"_s;
inline const QString kTextCannotBeSetWhen = u"When the following settings are made, %@ cannot be set.\r"_s;
inline const QString kTextChangeToFollowing = u"\rDo you want to change the settings to the following?\r"_s;
inline const QString kButtonOK = u"OK"_s;
inline const QString kButtonYes = u"Yes"_s;
inline const QString kButtonNo = u"No"_s;

// The keywords of the special-toner rule of the condition step.
inline const QString kSpTonerGlossEmphasis = u"SpTonerGlossEmphasis"_s;
inline const QString kUseSpToner = u"UseSpToner"_s;
inline const QString kSpTonerUseMode = u"SpTonerUseMode"_s;
inline const QString kSpTonerSpecifyColorFront = u"SpTonerSpecifyColorFront_SpTonerColorFront"_s;

} // namespace OptionControlKeys
