#include "Common/WebService/PrintService/PrintService_getCMYKInputProfileList.h"

// The request's unsigned fields are never read from XML.
std::shared_ptr<PrintService_getCMYKInputProfileList>
PrintService_getCMYKInputProfileList::deserializeNode(xmlNode* /*node*/)
{
    return std::make_shared<PrintService_getCMYKInputProfileList>();
}
