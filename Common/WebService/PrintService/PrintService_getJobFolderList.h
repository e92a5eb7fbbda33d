#pragma once

#include "Common/WebService/PrintService/SoapRuntime.h"

// The request of the service's operation getJobFolderList; only the binding reads it.
class PrintService_getJobFolderList : public SoapObject {
public:
    static std::shared_ptr<PrintService_getJobFolderList> deserializeNode(xmlNode* node);
};
