/*
 * Decodes the resource list reply: an array, a status, a flag and a number. The factory creates
 * the object, and the element reader walks the direct children once, sending each to at most one
 * field, so the elements may come in any order.
 */
#include "Common/WebService/PrintService/PrintService_GetJobResourceListResponse.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"

std::shared_ptr<PrintService_GetJobResourceListResponse>
PrintService_GetJobResourceListResponse::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_GetJobResourceListResponse>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_GetJobResourceListResponse::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        // Indented XML has whitespace text nodes between its elements; they are passed over here.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // Only resInfo is decoded as a nested object; the other three are converted from the
        // child's own text.
        if (SoapRuntime::hasLocalName(child, "resInfo"))
            m_resInfo = decodeChildAs<PrintService_PropArray>(child);
        else if (SoapRuntime::hasLocalName(child, "status"))
            m_status = PrintService_ServiceResult_enumFromString(SoapRuntime::directText(child));
        else if (SoapRuntime::hasLocalName(child, "bResult"))
            m_bResult = SoapRuntime::booleanFromText(SoapRuntime::directText(child));
        else if (SoapRuntime::hasLocalName(child, "nDetail"))
            m_nDetail = SoapRuntime::numberFromText(SoapRuntime::directText(child));
    }
}
