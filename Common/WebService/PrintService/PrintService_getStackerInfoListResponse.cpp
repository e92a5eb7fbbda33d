/*
 * Decodes the reply in one pass over its direct children: deserializeNode makes an empty object
 * and lets deserializeElementsFromNode fill it, taking ary by the child-type rule and status from
 * the element's own text.
 */
#include "Common/WebService/PrintService/PrintService_getStackerInfoListResponse.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"

std::shared_ptr<PrintService_getStackerInfoListResponse>
PrintService_getStackerInfoListResponse::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getStackerInfoListResponse>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getStackerInfoListResponse::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // An xsi:type that gives no PrintService_PropArray sets m_ary to null, even after an
        // earlier good one.
        if (SoapRuntime::hasLocalName(child, "ary"))
            m_ary = decodeChildAs<PrintService_PropArray>(child);
        else if (SoapRuntime::hasLocalName(child, "status"))
            m_status = PrintService_ServiceResult_enumFromString(SoapRuntime::directText(child));
    }
}
