#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace Platform {

// The names QDir lists in the folder (name filters, filters and sort as QDir takes them), less
// those whose bytes are not valid text: such a name, decoded (QFile::decodeName), holds
// replacement characters and encodes back to other bytes, so it names no file. Each such entry
// the listing could have taken (hidden as the filters allow, matching the name filters) is
// logged with its bytes escaped ("\xFF"), whatever QDir made of it.
QStringList decodableEntryList(const QDir& folder, const QStringList& nameFilters, QDir::Filters filters,
                               QDir::SortFlags sort = QDir::NoSort);

} // namespace Platform
