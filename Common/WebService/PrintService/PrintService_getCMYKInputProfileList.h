#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getCMYKInputProfileList; only the binding reads it.
class PrintService_getCMYKInputProfileList : public SoapObject {
public:
    static std::shared_ptr<PrintService_getCMYKInputProfileList> deserializeNode(xmlNode* node);
};
