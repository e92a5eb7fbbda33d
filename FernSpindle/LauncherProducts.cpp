/*
 * Answers which table entries have their application in the bundle and finds an entry by its
 * title. The listing and the path lookup share one test, so a name is listed just when
 * applicationPath finds a folder for its entry, while entryNamed goes by the title alone and may
 * return an entry that is not offered.
 */
#include "FernSpindle/LauncherProducts.h"

#include "FernLoft/ProductTable.h"
#include "FernSpindle/LauncherKeys.h"
#include "Platform/Bundle.h"

#include <QFileInfo>

QStringList LauncherProducts::offeredProductNames(const Platform::PlistDict& table)
{
    QStringList names;
    for (const auto& [key, entry] : table) {
        if (entry.isDict() && !applicationPath(entry.toDict()).isEmpty())
            names << entry.toDict().value(ProductTable::kIotName).toString();
    }
    return names;
}

std::optional<Platform::PlistDict> LauncherProducts::entryNamed(const Platform::PlistDict& table,
                                                                const QString& iotName)
{
    // A null QString equals an empty one in Qt, so without this check a null title would match an
    // entry whose name is empty.
    if (iotName.isNull())
        return std::nullopt;
    for (const auto& [key, entry] : table) {
        if (entry.isDict() && entry.toDict().value(ProductTable::kIotName).toString() == iotName)
            return entry.toDict();
    }
    return std::nullopt;
}

QString LauncherProducts::applicationPath(const Platform::PlistDict& entry)
{
    const QString product = entry.value(ProductTable::kMatchProduct).toString();
    if (product.isEmpty())
        return {};
    const QString path = Platform::Bundle::mainBundle().pathForResource(
        LauncherKeys::kProductApplicationPrefix + product, LauncherKeys::kProductApplicationType);
    // An application is a folder, so a plain file at that path counts as not there.
    return QFileInfo(path).isDir() ? path : QString();
}
