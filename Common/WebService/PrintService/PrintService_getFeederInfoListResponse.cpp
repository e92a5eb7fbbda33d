/*
 * Decodes a reply made of an array and a service status. The factory always returns an object,
 * even when no child matches, so its result does not tell whether the reply held anything.
 */
#include "Common/WebService/PrintService/PrintService_getFeederInfoListResponse.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"

std::shared_ptr<PrintService_getFeederInfoListResponse>
PrintService_getFeederInfoListResponse::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getFeederInfoListResponse>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getFeederInfoListResponse::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // The array is decoded from the child element as a nested object, while the status needs
        // only the child's own text.
        if (SoapRuntime::hasLocalName(child, "ary"))
            m_ary = decodeChildAs<PrintService_PropArray>(child);
        else if (SoapRuntime::hasLocalName(child, "status"))
            m_status = PrintService_ServiceResult_enumFromString(SoapRuntime::directText(child));
    }
}
