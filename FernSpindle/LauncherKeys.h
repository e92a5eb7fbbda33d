#pragma once

// The stored names that the launcher's own classes read: user-defaults and Info.plist keys,
// resource names, string-table keys and log lines.
#include <QString>

namespace LauncherKeys {

using namespace Qt::StringLiterals;

// User defaults of the launcher's domain (a product's list and row are in PreferenceKeys).
inline const QString kSelectedProductIndex = u"selectedProduct_index"_s;

// Info.plist.
inline const QString kQZSelectedInitProduct = u"QZSelectedInitProduct"_s;

// A product's printing application among the launcher's resources: this prefix and the entry's
// "matchProduct", of type "app".
inline const QString kProductApplicationPrefix = u"VK FernHarbour for "_s;
inline const QString kProductApplicationType = u"app"_s;
inline const QString kLogoResource = u"FernHarbour"_s;
inline const QString kLogoType = u"png"_s;

inline const QString kShouldStartNewOperationNotification = u"ShouldStartNewOperationNotification"_s;

// String-table keys of the main window.
inline const QString kLegendNonSelected = u"LegendNonSelected"_s;
inline const QString kSelectingAPrinter = u"Selecting a Printer"_s;
inline const QString kSettingTheDestination = u"Setting the destination"_s;
inline const QString kNext = u"Next"_s;
inline const QString kClose = u"Close"_s;
inline const QString kVersionFormat = u"Version %@.%@"_s;

// Log lines.
inline const QString kLogNoProduct = u"awakeFromNib: Product FernHarbour is Nothing"_s;
inline const QString kLogNoProductCode = u"selectedProductCode: theProduct is nil"_s;
inline const QString kLogWindowShown = u"###### launcher window shown"_s;
inline const QString kLogListening = u"###### FernSpindle listening"_s;
inline const QString kLogScriptError = u"Error: %@"_s;

} // namespace LauncherKeys
