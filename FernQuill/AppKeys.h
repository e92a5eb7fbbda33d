#pragma once

// The stored names that the application shell and the option window read: user-defaults keys,
// notification names, string-table keys, window names and the launcher's printer-list file.
#include "Common/PreferenceKeys.h"

#include <QString>

namespace AppKeys {

using namespace Qt::StringLiterals;

// User defaults; the flags share their names with the "drop files" arguments.
inline const QString kIsSameSettingForNext = u"isSameSettingForNext"_s;
inline const QString kIsUseServerSetting = u"isUseServerSetting"_s;
inline const QString kIsWriteToFile = u"isWriteToFile"_s;
inline const QString kIsPrintWithoutDlg = u"isPrintWithoutDlg"_s;
inline const QString kIsPassPrintOrderDlg = u"isPassPrintOrderDlg"_s;
inline const QString kPrintOption = u"printOption"_s;
inline const QString kDefaultDestination = u"defaultDestination"_s;
inline const QString kDefaultProfile = u"defaultProfile"_s;
// The Save Applet panel's two boxes as last saved.
inline const QString kLastIsPrintWithoutDlg = u"last_IsPrintWithoutDlg"_s;
inline const QString kLastIsPassPrintOrderDlg = u"last_isPassPrintOrderDlg"_s;

// Notifications.
inline const QString kShouldStartNewOperationNotification = u"ShouldStartNewOperationNotification"_s;

// Option keys that the option window sets itself.
inline const QString kQZSpecificJobName = u"QZSpecificJobName"_s;
inline const QString kJobName = u"JobName"_s;
inline const QString kColorMode = u"ColorMode"_s;
inline const QString kColor = u"Color"_s;

// Windows.
inline const QString kOptionWindowAutosaveName = u"MainWindow"_s;
inline const QString kMainWindowAutosaveName = u"ApplicationWindow"_s;

// String-table keys of the delegate.
inline const QString kStrFileNotFound = u"File not found"_s;
inline const QString& kMsgFileNotFound = PreferenceKeys::kMsgFileNotFound;
inline const QString kStrError = u"Error"_s;
inline const QString kMsgCannotSendFolder = u"msgCannotSendFolder"_s;
inline const QString kMsgCannotSendNotRegularFile = u"msgCannotSendNotRegularFile"_s;
inline const QString& kMsgCannotReadFile = PreferenceKeys::kMsgCannotReadFile;
inline const QString kMsgCannotReadFileName = u"msgCannotReadFileName"_s;
inline const QString kMsgAbortJobAndQuit = u"msgAbortJobAndQuit"_s;
inline const QString kStrOpenProfileSettingFolder = u"Open profile setting folder"_s;
inline const QString kStrChooseFilesPrompt = u"strChooseFilesPrompt"_s;

// String-table keys of the option window.
inline const QString kStrFile = u"File"_s;
inline const QString kStrPrinter = u"Printer"_s;
inline const QString kStrProfileSettings = u"Profile Settings"_s;
inline const QString kStrJobNameButton = u"Job name"_s;
inline const QString kStrRecipientSettings = u"Recipient Settings..."_s;
inline const QString kStrRetrieve = u"Retrieve..."_s;
inline const QString kStrSpotColor = u"Spot Color..."_s;
inline const QString kStrPrintOrderSettings = u"Print Order Settings..."_s;
inline const QString kStrVersionInfo = u"version info..."_s;
inline const QString kStrSaveSettings = u"Save Settings"_s;
inline const QString kStrSaveApplet = u"Save Applet"_s;
inline const QString kStrSaveSettingsEtc = u"Save Settings etc"_s;
inline const QString kStrCancel = u"Cancel"_s;
inline const QString kStrPrint = u"Print"_s;
inline const QString kStrSave = u"Save"_s;
inline const QString kStrAuto = u"Auto"_s;
inline const QString kStrSameSettingForNext = u"Print the following files with the same settings"_s;
inline const QString kStrOutputToFile = u"Output to File"_s;
inline const QString kStrUseServerSetting = u"Use settings in file or server"_s;
inline const QString kStrPrintWithoutDlg = u"Direct print without displaying settings window."_s;
inline const QString kStrPassPrintOrderDlg = u"Print without order settings window."_s;
inline const QString kFmtSizeAndType = u"Size: %@  Type: %@"_s;
inline const QString kFmtByteTooltip = u"%qubyte"_s;
inline const QString kFmtLogicalPrinter = u"%@ %@ %@"_s;
inline const QString kStrChangeSetting = u"Change Setting"_s;
// String-table keys of the Save Favorite sheet.
inline const QString kStrFavoriteName = u"Favorite name"_s;
inline const QString kStrComment = u"Comment"_s;
inline const QString kStrSaveFavorite = u"Save Favorite"_s;
inline const QString kStrPlaceholderMaxChars = u"Placeholder Max chars"_s;
// String-table keys of the favorites manager.
inline const QString kStrFavoriteWindowTitle = u"Favorite window title"_s;
inline const QString kStrFavoriteList = u"Favorite list"_s;
inline const QString kStrSettingList = u"Setting list"_s;
inline const QString kStrName = u"Name"_s;
inline const QString kStrDelete = u"Delete"_s;
inline const QString kStrImport = u"Import"_s;
inline const QString kStrExport = u"Export"_s;
inline const QString kStrOK = u"OK"_s;
inline const QString kStrThereIsSameFavoriteName = u"There is same favorite name"_s;
inline const QString kFmtConfirmationOfDeleteFavorite = u"fmtConfirmationOfDeleteFavorite"_s;
inline const QString kStrFailToLoadingFavoriteFile = u"Fail to loading favorite file"_s;
inline const QString kMsgFailToUpdateFavorite = u"msgFailToUpdateFavorite"_s;

// String-table keys of Save Applet and its password sheet.
inline const QString kStrUntitled = u"Untitled"_s;
inline const QString kStrPasswordEnter = u"PasswordEnter"_s;
inline const QString kStrPasswordError = u"PasswordError"_s;
// Shown when the product's convert table is missing, so that no job leaves without its options.
inline const QString kMsgConvertTableMissing = u"msgConvertTableMissing"_s;

// Log lines.
inline const QString kLogBuildPrinterPopupException = u"##### exception caught in _buildPrinterPupup %@ %@"_s;
inline const QString kLogDropFilesIgnored = u"##### drop files ignored: %@"_s;
inline const QString kLogListening = u"###### FernQuill listening"_s;

// What the application tells the sender of a "drop files" command, and the alert when its
// endpoint cannot listen (messages of this system's own, in English like the endpoint's).
inline const QString kReplyDropFilesBusy = u"A run is under way; the files were not taken."_s;
inline const QString kReplyDropFilesNoFiles = u"The command names no files."_s;
inline const QString kReplyDropFilesNotTaken = u"Not taken (missing, or a folder):"_s;
inline const QString kMsgEndpointFailed = u"Other programs cannot send documents to this application: "_s;
inline const QString kLogRunStarted = u"###### run started with %d document(s)"_s;
inline const QString kLogOptionWindowShown = u"###### option window shown"_s;
inline const QString kLogAppletNotWritten = u"##### applet not written in time, not re-signed: %@"_s;
inline const QString kLogAppletNotResigned = u"##### applet is not a folder of this user, not re-signed: %@"_s;

} // namespace AppKeys
