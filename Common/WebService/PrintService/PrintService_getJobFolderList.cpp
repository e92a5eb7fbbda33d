#include "Common/WebService/PrintService/PrintService_getJobFolderList.h"

// The request's unsigned fields are never read from XML.
std::shared_ptr<PrintService_getJobFolderList> PrintService_getJobFolderList::deserializeNode(xmlNode* /*node*/)
{
    return std::make_shared<PrintService_getJobFolderList>();
}
