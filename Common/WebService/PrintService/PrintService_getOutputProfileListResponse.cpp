/*
 * Decodes a reply made of an array and a status, each taken from the direct child of its name.
 * Elements with other names are passed over, so additions to the reply do not disturb the
 * decoding.
 */
#include "Common/WebService/PrintService/PrintService_getOutputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"

std::shared_ptr<PrintService_getOutputProfileListResponse>
PrintService_getOutputProfileListResponse::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getOutputProfileListResponse>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getOutputProfileListResponse::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // As in the density adjust reply, the status text goes through the ResourceResult
        // conversion; compare the number with values of that kind only.
        if (SoapRuntime::hasLocalName(child, "resInfo"))
            m_resInfo = decodeChildAs<PrintService_PropArray>(child);
        else if (SoapRuntime::hasLocalName(child, "status"))
            m_status = PrintService_ResourceResult_enumFromString(SoapRuntime::directText(child));
    }
}
