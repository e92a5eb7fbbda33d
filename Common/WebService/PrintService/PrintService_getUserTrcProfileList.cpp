/*
 * Builds the request object from XML by one walk over the node's direct children, in which
 * resourceSet is the only name picked up.
 */
#include "Common/WebService/PrintService/PrintService_getUserTrcProfileList.h"

std::shared_ptr<PrintService_getUserTrcProfileList> PrintService_getUserTrcProfileList::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getUserTrcProfileList>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getUserTrcProfileList::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // iotId is not read here, so an object decoded from XML keeps its 0.
        if (SoapRuntime::hasLocalName(child, "resourceSet"))
            m_resourceSet = decodeChildAsString(child);
    }
}
