/*
 * Reads the request's single string from XML; without a lang child the optional stays empty.
 */
#include "Common/WebService/PrintService/PrintService_getFontList.h"

std::shared_ptr<PrintService_getFontList> PrintService_getFontList::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getFontList>();
    object->deserializeElementsFromNode(node);
    return object;
}

// The node must not be null. Only its direct children are searched, so a lang element deeper down
// is not found.
void PrintService_getFontList::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (SoapRuntime::hasLocalName(child, "lang"))
            m_lang = decodeChildAsString(child);
    }
}
