#include "Common/WebService/PrintService/PrintService_getFeederInfoList.h"

// The request's unsigned fields are never read from XML.
std::shared_ptr<PrintService_getFeederInfoList> PrintService_getFeederInfoList::deserializeNode(xmlNode* /*node*/)
{
    return std::make_shared<PrintService_getFeederInfoList>();
}
