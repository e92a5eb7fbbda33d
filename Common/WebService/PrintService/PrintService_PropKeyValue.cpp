/*
 * Decodes one pair: the name from the key attribute, the value from the child elements. Both
 * readers leave a field alone when the XML has nothing for it.
 */
#include "Common/WebService/PrintService/PrintService_PropKeyValue.h"

std::shared_ptr<PrintService_PropKeyValue> PrintService_PropKeyValue::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_PropKeyValue>();
    object->deserializeAttributesFromNode(node);
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_PropKeyValue::deserializeAttributesFromNode(xmlNode* node)
{
    // A missing attribute keeps the earlier key instead of clearing it.
    if (std::optional<QString> key = SoapRuntime::attribute(node, "key"))
        m_key = std::move(key);
}

void PrintService_PropKeyValue::deserializeElementsFromNode(xmlNode* node)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // This comes before the val check so that the text is already in place when decodeChild
        // returns nothing. The text of any child element is taken, whatever its name.
        if (const std::optional<QString> text = SoapRuntime::directText(child))
            m_val = SoapValue(*text);
        // A typed container replaces the text; an XML Schema type keeps it.
        if (SoapRuntime::hasLocalName(child, "val")) {
            if (std::optional<SoapValue> value = SoapRuntime::decodeChild(child, &SoapRuntime::decodeString))
                m_val = std::move(value);
        }
    }
}
