/*
 * Reads the request's single dictionary from XML; an element without an initDict child gives an
 * object whose dictionary pointer is null.
 */
#include "Common/WebService/PrintService/PrintService_getDeviceLinkFileList.h"

std::shared_ptr<PrintService_getDeviceLinkFileList> PrintService_getDeviceLinkFileList::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_getDeviceLinkFileList>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_getDeviceLinkFileList::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        // Whitespace and comments between the elements are nodes of their own in libxml2 and are
        // passed over here.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (SoapRuntime::hasLocalName(child, "initDict"))
            m_initDict = decodeChildAs<PrintService_PropDict>(child);
    }
}
