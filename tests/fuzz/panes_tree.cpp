// Reads arbitrary bytes as a panes tree: the property-list reader, then the tree reader and the
// role names it gives.
#include "FernQuill/PanesTree.h"
#include "Platform/PropertyList.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<Platform::PlistValue> value = Platform::PropertyList::read(bytes))
        (void)PanesTree::fromPlist(*value).roleNamesByBundle();
    return 0;
}
