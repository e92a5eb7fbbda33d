/*
 * Decodes a reply made of an array and a status. The factory creates the object and passes the
 * node to the element reader, which fills each field from the direct child of its name.
 */
#include "Common/WebService/PrintService/PrintService_getDensityAdjustProfileListResponse.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"

std::shared_ptr<PrintService_getDensityAdjustProfileListResponse>
PrintService_getDensityAdjustProfileListResponse::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getDensityAdjustProfileListResponse>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getDensityAdjustProfileListResponse::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // The status text is looked up with the ResourceResult conversion, not the ServiceResult
        // one that the font and feeder replies use, so the numbers of the two kinds should not be
        // mixed.
        if (SoapRuntime::hasLocalName(child, "resInfo"))
            m_resInfo = decodeChildAs<PrintService_PropArray>(child);
        else if (SoapRuntime::hasLocalName(child, "status"))
            m_status = PrintService_ResourceResult_enumFromString(SoapRuntime::directText(child));
    }
}
