/*
 * Finds the resource's path, parses the file and checks that its root is a dictionary, giving up
 * at the first of these steps that fails.
 */
#include "FernLoft/ProductTable.h"

#ifdef FERN_LAUNCHER_BUILD

#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"

std::optional<Platform::PlistDict> ProductTable::read()
{
    const QString path = Platform::Bundle::mainBundle().pathForResource(kResource, kResourceType);
    if (path.isEmpty())
        return std::nullopt;
    std::optional<Platform::PlistValue> table = Platform::PropertyList::readFile(path);
    if (!table || !table->isDict())
        return std::nullopt;
    return table->toDict();
}

#endif
