#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getRGBInputProfileList; only the binding reads it.
class PrintService_getRGBInputProfileList : public SoapObject {
public:
    static std::shared_ptr<PrintService_getRGBInputProfileList> deserializeNode(xmlNode* node);
};
