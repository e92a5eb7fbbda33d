// The web-service runtime's number, integer and boolean readers on arbitrary text.
#include "Common/WebService/PrintService/SoapRuntime.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    SoapRuntime::clampedInt32(SoapRuntime::numberFromText(text));
    SoapRuntime::int32FromText(text);
    SoapRuntime::booleanFromText(text);
    return 0;
}
