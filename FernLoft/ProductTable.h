#pragma once

#ifdef FERN_LAUNCHER_BUILD

#include "Platform/PlistValue.h"

#include <QString>
#include <optional>

// The launcher's product table: the property-list resource "iotTypes" of the launcher's bundle, a
// dictionary from "iotType:iotSubType" (two decimal integers) to a product entry. Nothing writes
// it; every reader reads it afresh, and its entries count in file order, which the stored product
// index relies on.
namespace ProductTable {

using namespace Qt::StringLiterals;

inline const QString kResource = u"iotTypes"_s;
inline const QString kResourceType = u"plist"_s;

// Keys of a product entry. The file names are strings or dictionaries from a launcher version.
inline const QString kIotName = u"iotName"_s;
inline const QString kMatchPrefix = u"matchPrefix"_s;
inline const QString kMatchProduct = u"matchProduct"_s;
inline const QString kPpdFileName = u"ppdFileName"_s;
inline const QString kPanesTreeFileName = u"panesTreeFileName"_s;
inline const QString kConvertTableFileName = u"convertTableFileName"_s;

// The Info.plist key whose value picks a file name out of a version dictionary.
inline const QString kVersionKey = u"CFBundleShortVersionString"_s;

// The table of the main bundle; nullopt when it is missing, unreadable or not a dictionary.
std::optional<Platform::PlistDict> read();

} // namespace ProductTable

#endif
