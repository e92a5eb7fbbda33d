/*
 * Turns a fault element into an object by one pass over its direct children, matching local names
 * in any namespace; the last element of a name wins.
 */
#include "Common/WebService/PrintService/SoapFault.h"

std::shared_ptr<SoapFault> SoapFault::deserializeNode(xmlNode* node)
{
    auto fault = std::make_shared<SoapFault>();
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // Only the child's own text is taken, so the content of elements nested in detail is left
        // out.
        std::optional<QString> text = SoapRuntime::directText(child);
        if (SoapRuntime::hasLocalName(child, "faultcode"))
            fault->m_faultcode = std::move(text);
        else if (SoapRuntime::hasLocalName(child, "faultstring"))
            fault->m_faultstring = std::move(text);
        else if (SoapRuntime::hasLocalName(child, "faultactor"))
            fault->m_faultactor = std::move(text);
        else if (SoapRuntime::hasLocalName(child, "detail"))
            fault->m_detail = std::move(text);
    }
    return fault;
}
