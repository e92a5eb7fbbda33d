// Reads arbitrary bytes as the layout file of a generic pane bundle.
#include "GenericPaneLayout.h"
#include "Platform/PropertyList.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<Platform::PlistValue> value = Platform::PropertyList::read(bytes)) {
        const GenericPaneLayout layout = GenericPaneLayout::fromPlist(*value);
        (void)layout.pane(QString());
        (void)layout.pane(QStringLiteral("Color"));
    }
    return 0;
}
