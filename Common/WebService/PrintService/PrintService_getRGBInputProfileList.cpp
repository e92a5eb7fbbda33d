#include "Common/WebService/PrintService/PrintService_getRGBInputProfileList.h"

// The request's unsigned fields are never read from XML.
std::shared_ptr<PrintService_getRGBInputProfileList>
PrintService_getRGBInputProfileList::deserializeNode(xmlNode* /*node*/)
{
    return std::make_shared<PrintService_getRGBInputProfileList>();
}
