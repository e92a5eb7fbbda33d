#pragma once

#include <QByteArray>
#include <QString>

// The stored names that the destination windows read: string-table keys (the English text itself
// where the window's caption is that text), window autosave names and drag types.
namespace DestinationWindowKeys {

using namespace Qt::StringLiterals;

// The HTTP destination editor.
inline const QString kHttpAuthenticationWindowAutosaveName = u"HttpAuthenticationWindow"_s;
inline const QString kStrOK = u"OK"_s;
inline const QString kStrCancel = u"Cancel"_s;
inline const QString kStrDestinationName = u"Destination name"_s;
inline const QString kStrServerAddress = u"Server address"_s;
inline const QString kStrProxy = u"Proxy"_s;
inline const QString kStrPort = u"Port"_s;
inline const QString kStrLoginName = u"Login name"_s;
inline const QString kStrPassword = u"Password"_s;
inline const QString kStrUseProxy = u"Use proxy"_s;
inline const QString kStrUserAuthenticationIsRequired = u"User authentication is required"_s;
inline const QString kStrSelectPrinter = u"Select printer"_s;
inline const QString kStrPrinter = u"Printer"_s;
inline const QString kStrPlaceholderMaxChars = u"Placeholder Max chars"_s;
inline const QString kCharacterSetIsprint = u"characterSet_isprint"_s;
inline const QString kStrSpecifyFor = u"Specify %@ for %@."_s;
inline const QString kStrRangeFormat = u"%@ - %@%@"_s;
inline const QString kStrAddHttpSetting = u"strAddHttpSetting"_s;
inline const QString kStrEditHttpSetting = u"strEditHttpSetting"_s;
inline const QString kMsgHttpEmptyHttpSettingName = u"msgHttpEmptyHttpSettingName"_s;
inline const QString kMsgHttpEmptyProxyAddress = u"msgHttpEmptyProxyAddress"_s;
inline const QString kMsgSameHttpSettingExists = u"msgSameHttpSettingExists"_s;
inline const QString kMsgHttpInvalidHttpSettingName = u"msgHttpInvalidHttpSettingName"_s;
inline const QString kMsgHttpCantGetPrinterList = u"msgHttpCantGetPrinterList"_s;
// The launcher's: the server named a printer of another product; the server did not answer.
inline const QString kMsgHttpInvalidProduct = u"msgHttpInvalidProduct"_s;
inline const QString kMsgNetworkHasBeenDisconnectedDuringTransfer = u"msgNetworkHasBeenDisconnectedDuringTransfer"_s;
// The column of the printer-select window's table.
inline const QString kPrinterColumn = u"Printer"_s;

// The chooser sheet.
inline const QString kStrDelete = u"Delete"_s;
inline const QString kStrAdd = u"Add"_s;
inline const QString kStrEdit = u"Edit"_s;
inline const QString kStrAddress = u"Address"_s;
inline const QString kStrZone = u"Zone"_s;
inline const QString kStrDestination = u"Destination"_s;
inline const QString kStrPrinterProduct = u"PrinterProduct"_s;
inline const QString kStrLogicalPrinter = u"LogicalPrinter"_s;
// Column identifiers of the chooser's lists.
inline const QString kObjectColumn = u"object"_s;
inline const QString kZoneColumn = u"zone"_s;
// The drag type of a destination-list row; the data is the row number.
inline const QString kGeneralPboardType = u"NSGeneralPboardType"_s;

// Entity lookups of the chooser's AppleTalk mode: every object of the zone, at most this many.
// The preferences window.
inline const QString kPreferenceWindowName = u"Preference"_s;
inline const QString kToolbarForTabView = u"ToolbarForTabView"_s;
inline const QString kTabDestinations = u"PreferencesDistination"_s;
inline const QString kTabUnit = u"PreferencesUnit"_s;
inline const QString kNameColumn = u"name"_s;
inline const QString kProtocolColumn = u"protocol"_s;
inline const QString kStrPreferences = u"Preferences"_s;
inline const QString kStrPrinterName = u"Printer Name"_s;
inline const QString kStrProtocol = u"Protocol"_s;
inline const QString kStrRecipientSettings = u"Recipient Settings..."_s;
inline const QString kStrUnitSystems = u"Unit systems"_s;
inline const QString kStrSystemSettings = u"System Settings"_s;

// The add-destination window.
inline const QString kAddDestinationWindowName = u"AddDestination"_s;
inline const QString kTabByDefaultBrowser = u"AddDestinationByDefaultBrowser"_s;
inline const QString kTabByHttp = u"AddDestinationByHttp"_s;
inline const QString kTabSelectPrinter = u"AddDestinationSelectPrinter"_s;
inline const QString kTypeColumn = u"type"_s;
inline const QString kPrinterTableColumn = u"printer"_s;
inline const QString kStrAppleTalk = u"AppleTalk"_s;
inline const QString kStrHttp = u"Http"_s;
inline const QString kProtocolBonjour = u"Bonjour"_s;
inline const QString kProtocolAppleTalk = u"AppleTalk"_s;
// The service type that print servers announce, and how long a found one may take to resolve.
inline const QString kHttpServiceType = u"_http._tcp."_s;
inline constexpr int kResolveTimeoutMs = 5'000;
// The NBP types searched besides the application's own, and the applications whose types follow.
inline const QString kNbpTypeFernHarbour = u"VOSKELAR KEVO FernHarbour"_s;
inline const QString kNbpTypeFernHarbour3 = u"VOSKELAR KEVO FernHarbour3"_s;
inline const QString kAppNameFernQuill = u"NUVRA FernQuill"_s;
inline const QString kAppNameFernQuill2 = u"NUVRA FernQuill2"_s;
inline const QString kAppNameFernQuill3 = u"NUVRA FernQuill3"_s;
// The printer-list requests of the add-destination window.
inline const QString kCgiPath = u"/cgi-bin/fernquill.exe"_s;
inline const QByteArray kHeaderContentType = QByteArrayLiteral("Content-Type");
inline const QByteArray kFormUrlEncoded = QByteArrayLiteral("application/x-www-form-urlencoded");
inline const QByteArray kHeaderPragma = QByteArrayLiteral("Pragma");
inline const QByteArray kPragmaNoChace = QByteArrayLiteral("No-chace");
inline const QByteArray kHeaderLanguage = QByteArrayLiteral("X-QORA-Language");
inline const QByteArray kLanguageJapanese = QByteArrayLiteral("Japanese");

inline const QString kNbpAnyObject = u"="_s;
inline constexpr int kNbpMaxToGet = 100;

} // namespace DestinationWindowKeys
