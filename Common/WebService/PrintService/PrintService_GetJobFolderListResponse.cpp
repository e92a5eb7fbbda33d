/*
 * Decodes a reply made of a property dictionary and a service status. The static factory makes an
 * empty object and hands the node to the element reader, which fills the fields from the matching
 * direct children.
 */
#include "Common/WebService/PrintService/PrintService_GetJobFolderListResponse.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"

std::shared_ptr<PrintService_GetJobFolderListResponse>
PrintService_GetJobFolderListResponse::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_GetJobFolderListResponse>();
    object->deserializeElementsFromNode(node);
    return object;
}

// The node must not be null, as its children are read at once. Fields are not reset first, so a
// name that never occurs keeps the value the object already had.
void PrintService_GetJobFolderListResponse::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (SoapRuntime::hasLocalName(child, "dict"))
            m_dict = decodeChildAs<PrintService_PropDict>(child);
        else if (SoapRuntime::hasLocalName(child, "status"))
            m_status = PrintService_ServiceResult_enumFromString(SoapRuntime::directText(child));
    }
}
