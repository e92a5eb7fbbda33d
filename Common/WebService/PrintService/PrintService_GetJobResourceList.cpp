/*
 * Reads a resource list request from XML: an optional number and an optional string, each taken
 * from the direct child of its name.
 */
#include "Common/WebService/PrintService/PrintService_GetJobResourceList.h"

std::shared_ptr<PrintService_GetJobResourceList> PrintService_GetJobResourceList::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_GetJobResourceList>();
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_GetJobResourceList::deserializeElementsFromNode(xmlNode* node)
{
    // The last element of a name decides; other children change nothing.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // The number is converted from the child's own text, while select goes through
        // decodeChildAsString. Neither result is tested before it overwrites the field.
        if (SoapRuntime::hasLocalName(child, "type"))
            m_type = SoapRuntime::numberFromText(SoapRuntime::directText(child));
        else if (SoapRuntime::hasLocalName(child, "select"))
            m_select = decodeChildAsString(child);
    }
}
