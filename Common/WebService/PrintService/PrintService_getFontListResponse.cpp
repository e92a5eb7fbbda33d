/*
 * Decodes the font reply: a service status and two separate arrays of the same type. The factory
 * creates the object, and one walk over the direct children fills the three fields in whatever
 * order they come.
 */
#include "Common/WebService/PrintService/PrintService_getFontListResponse.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"

std::shared_ptr<PrintService_getFontListResponse> PrintService_getFontListResponse::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getFontListResponse>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getFontListResponse::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // This reply names its status element result, where the other replies have status; the
        // text goes through the same ServiceResult conversion as the feeder reply's.
        if (SoapRuntime::hasLocalName(child, "result"))
            m_result = PrintService_ServiceResult_enumFromString(SoapRuntime::directText(child));
        else if (SoapRuntime::hasLocalName(child, "stdFontList"))
            m_stdFontList = decodeChildAs<PrintService_PropArray>(child);
        else if (SoapRuntime::hasLocalName(child, "optFontList"))
            m_optFontList = decodeChildAs<PrintService_PropArray>(child);
    }
}
