// Web-service replies: parsing and decoding of the SOAP Body as each operation's response class.
#include "Common/WebService/PrintService/PrintService.h"
#include "Common/WebService/PrintService/PrintServiceSoap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrintService::initialize();
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const PrintServiceSoapOperation::Definition& definition : PrintServiceSoap::definitions())
        PrintServiceSoapOperation::parseReply(reply, definition);
    return 0;
}
