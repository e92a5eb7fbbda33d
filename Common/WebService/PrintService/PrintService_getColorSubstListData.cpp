/*
 * Reads the request's single dictionary from XML; the factory makes the object, and the element
 * reader looks for dict among the direct children only.
 */
#include "Common/WebService/PrintService/PrintService_getColorSubstListData.h"

std::shared_ptr<PrintService_getColorSubstListData> PrintService_getColorSubstListData::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getColorSubstListData>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getColorSubstListData::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // The pointer is stored without a test, so a later dict replaces an earlier one whatever
        // its decoding gives.
        if (SoapRuntime::hasLocalName(child, "dict"))
            m_dict = decodeChildAs<PrintService_PropDict>(child);
    }
}
