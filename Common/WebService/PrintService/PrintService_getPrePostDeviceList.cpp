#include "Common/WebService/PrintService/PrintService_getPrePostDeviceList.h"

// The request's unsigned fields are never read from XML.
std::shared_ptr<PrintService_getPrePostDeviceList> PrintService_getPrePostDeviceList::deserializeNode(xmlNode* /*node*/)
{
    return std::make_shared<PrintService_getPrePostDeviceList>();
}
