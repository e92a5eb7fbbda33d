// Reads arbitrary bytes as a UI description: the property-list reader, then the schema reader.
#include "OptionControls/UIDescription.h"
#include "Platform/PropertyList.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<Platform::PlistValue> value = Platform::PropertyList::read(bytes)) {
        const UIDescription description = UIDescription::fromPlist(*value);
        (void)description.control(QStringLiteral("A"));
    }
    return 0;
}
