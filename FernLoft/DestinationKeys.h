#pragma once

#include <QString>

// Keys of a destination's dictionary (its stored form in user defaults).
namespace DestinationKeys {

using namespace Qt::StringLiterals;

inline const QString kNbpZone = u"nbpZone"_s;
inline const QString kNbpType = u"nbpType"_s;
inline const QString kNbpObject = u"nbpObject"_s;
inline const QString kIotType = u"iotType"_s;
inline const QString kIotSubType = u"iotSubType"_s;
inline const QString kParamName = u"paramName"_s;
inline const QString kIsUseProxy = u"isUseProxy"_s;
inline const QString kProxyHost = u"proxyHost"_s;
inline const QString kProxyPort = u"proxyPort"_s;
inline const QString kIsUseAuthentication = u"isUseAuthentication"_s;
inline const QString kUserName = u"userName"_s;
inline const QString kPassword = u"password"_s;
inline const QString kHostName = u"hostName"_s;
// The launcher's destinations name their printer product's 5-character code.
inline const QString kNbpProduct = u"nbpProduct"_s;

} // namespace DestinationKeys
