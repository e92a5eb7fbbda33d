#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <optional>

// The products the launcher offers, from its product table (ProductTable) and its bundle: a
// product is offered when its printing application lies among the bundle's resources. Entries
// count in the table's file order, which the stored product index relies on.
class LauncherProducts {
public:
    // The "iotName" of every offered product, in table order: the product popup's titles.
    static QStringList offeredProductNames(const Platform::PlistDict& table);
    // The first entry whose "iotName" is exactly the title; nullopt for none.
    static std::optional<Platform::PlistDict> entryNamed(const Platform::PlistDict& table, const QString& iotName);
    // The entry's printing application in the main bundle; empty when it is not there.
    static QString applicationPath(const Platform::PlistDict& entry);
};
