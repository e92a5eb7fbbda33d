#include "Common/WebService/PrintService/PrintService_getOutputProfileList.h"

// The request's unsigned fields are never read from XML.
std::shared_ptr<PrintService_getOutputProfileList> PrintService_getOutputProfileList::deserializeNode(xmlNode* /*node*/)
{
    return std::make_shared<PrintService_getOutputProfileList>();
}
