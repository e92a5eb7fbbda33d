// Web-service replies: parsing and decoding of the SOAP Body for each operation's response class.
#include "Common/WebService/PrintService/PrintService.h"
#include "Common/WebService/PrintService/PrintService_GetJobResourceListResponse.h"
#include "Common/WebService/PrintService/PrintService_getPrePostDeviceResponse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrintService::initialize();
    static const PrintServiceSoapOperation::Definition kDefinitions[] = {
        {"GetJobResourceListResponse", "PrintServiceSoapResponseXML",
         [](xmlNode* node) -> std::shared_ptr<SoapObject> {
             return PrintService_GetJobResourceListResponse::deserializeNode(node);
         }},
        {"getPrePostDeviceResponse", "PrintServiceSoapResponseXML",
         [](xmlNode* node) -> std::shared_ptr<SoapObject> {
             return PrintService_getPrePostDeviceResponse::deserializeNode(node);
         }},
    };
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& definition : kDefinitions)
        PrintServiceSoapOperation::parseReply(reply, definition);
    return 0;
}
