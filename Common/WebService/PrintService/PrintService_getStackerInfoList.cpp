#include "Common/WebService/PrintService/PrintService_getStackerInfoList.h"

// The request's unsigned fields are never read from XML.
std::shared_ptr<PrintService_getStackerInfoList> PrintService_getStackerInfoList::deserializeNode(xmlNode* /*node*/)
{
    return std::make_shared<PrintService_getStackerInfoList>();
}
