#pragma once

// The stored names that the foundation reads: user-defaults keys, Info.plist keys, resource
// names and keys, and string-table keys. Kept in one place so that the exact names are reviewable.
#include <QString>

namespace PreferenceKeys {

using namespace Qt::StringLiterals;

// The device type of this system's destinations, which favorites files carry.
inline constexpr int kDestinationIotType = 3;

// User defaults.
inline const QString kDestinationsHttp = u"destinations_http"_s;
inline const QString kDestinationsPap = u"destinations_pap"_s;
// The launcher's chosen row of a product's list; like the list's key, it ends with the product code.
inline const QString kDestinationsHttpIndex = u"destinations_http_index"_s;
inline const QString kAppletPath = u"Applet path"_s;
inline const QString kAppletScript = u"Applet script"_s;
// The chosen input unit of measurements: a unit name of the unit table, or kSystemUnit.
inline const QString kMeasurementUnit = u"MeasurementUnit"_s;
inline const QString kSystemUnit = u"system"_s;
// The global default of the system-wide unit setting.
inline const QString kAppleMeasurementUnits = u"AppleMeasurementUnits"_s;

// The credential store's service for destination passwords; accounts name the defaults domain,
// the list key, the display name and the server address (AppPreference::credentialAccount).
inline const QString kCredentialService = u"FernHarbour"_s;

// The unit table resource (unit name to its size in the base unit) and the names it holds.
inline const QString kMeasurementUnitConverterResource = u"MeasurementUnitConverter"_s;
inline const QString kUnitInches = u"Inches"_s;
inline const QString kUnitCentimeters = u"Centimeters"_s;
inline const QString kUnitMilimeters = u"Milimeters"_s;
// Appended to a unit name for its localised short text.
inline const QString kUnitShortSuffix = u"_short"_s;

// Info.plist.
inline const QString kCFBundleName = u"CFBundleName"_s;
inline const QString kCFBundleShortVersionString = u"CFBundleShortVersionString"_s;
inline const QString kCFBundleVersion = u"CFBundleVersion"_s;
inline const QString kQZBuildVersion = u"QZBuildVersion"_s;
inline const QString kQZPOD = u"QZPOD"_s;
inline const QString kQZAboutImage = u"QZAboutImage"_s;
inline const QString kNSHumanReadableCopyright = u"NSHumanReadableCopyright"_s;

// The "miscellaneous" resource and the keys of an application's entry.
inline const QString kMiscellaneousResource = u"miscellaneous"_s;
inline const QString kProductFolderName = u"productFolderName"_s;
inline const QString kSubFolderName = u"subFolderName"_s;
inline const QString kOptionWindowTitleSuffix = u"optionWindowTitleSuffix"_s;
inline const QString kNbpType = u"nbpType"_s;
inline const QString kSupportedIotTypes = u"supportedIotTypes"_s;
inline const QString kPpdFileName = u"ppdFileName"_s;
inline const QString kPanesTreeFileName = u"panesTreeFileName"_s;
inline const QString kConvertTableFileName = u"convertTableFileName"_s;

// The applet template application among the bundle's resources.
inline const QString kAppletTemplateName = u"NUVRA_AppletForge"_s;
inline const QString kAppletTemplateType = u"app"_s;

// File-type resources.
inline const QString kFileTypeResourcePrefix = u"FileType_"_s;
inline const QString kFileTypeInfo = u"FileTypeInfo"_s;
inline const QString kFileType = u"FileType"_s;
inline const QString kFileTypeString = u"FileTypeString"_s;

// String-table keys.
inline const QString kStrNone = u"none"_s;
inline const QString kStrDefaultFavorite = u"DefaultFavorite"_s;
inline const QString kStrCurrentSetting = u"CurrentSetting"_s;
inline const QString kStrError = u"Error"_s;
inline const QString kStrUnknown = u"Unknown"_s;
inline const QString kStrPleaseWait = u"Please wait..."_s;
inline const QString kMsgFailToSaveApplet = u"msgFailToSaveApplet"_s;
inline const QString kMsgFailToSaveFavorite = u"msgFailToSaveFavorite"_s;
inline const QString kStrInvalidFavoriteName = u"Invalid favorite name"_s;
inline const QString kStrInvalidFavoriteName2 = u"Invalid favorite name2"_s;
inline const QString kStrInvalidFavoriteComment = u"Invalid favorite comment"_s;
inline const QString kCharacterSetInvalidCharsForFavorite = u"characterSet_InvalidCharsForFavorite"_s;
// Why a file was not read, one line per way the door refuses it ("%@": the path).
inline const QString kMsgFileNotFound = u"msgFileNotFound"_s;
inline const QString kMsgCannotReadFile = u"msgCannotReadFile"_s;
inline const QString kMsgCannotOpenNotRegularFile = u"msgCannotOpenNotRegularFile"_s;
inline const QString kMsgCannotOpenOtherUsersFile = u"msgCannotOpenOtherUsersFile"_s;
inline const QString kMsgCannotOpenTooLargeFile = u"msgCannotOpenTooLargeFile"_s;
inline const QString kMsgFailToReadFile = u"msgFailToReadFile"_s;

// Global user-defaults domain: the password scrambler's key, shared by every application.
inline const QString kScramblerKey = u"QZScramblerKey"_s;

// String-table key of the exception alert's text.
inline const QString kMsgExceptionFormat = u"Exception: %@"_s;

} // namespace PreferenceKeys
