/*
 * Decodes a dictionary element into an ordered list of entry objects, plus an optional integer
 * attribute. Unlike PrintService_PropArray, it passes over children not named item and has no
 * fallback to their text.
 */
#include "Common/WebService/PrintService/PrintService_PropDict.h"

#include "Common/WebService/PrintService/PrintService_PropKeyValue.h"

std::shared_ptr<PrintService_PropDict> PrintService_PropDict::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_PropDict>();
    object->deserializeAttributesFromNode(node);
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_PropDict::deserializeAttributesFromNode(xmlNode* node)
{
    // Without the attribute, m_d keeps its earlier value.
    if (const std::optional<QString> d = SoapRuntime::attribute(node, "d"))
        m_d = SoapRuntime::int32FromText(*d);
}

void PrintService_PropDict::deserializeElementsFromNode(xmlNode* node)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !SoapRuntime::hasLocalName(child, "item"))
            continue;
        // The decoder handed in makes a PrintService_PropKeyValue, but the entry is kept as a
        // SoapObject pointer, so code that reads a key or value has to cast it first.
        const std::optional<SoapValue> value =
            SoapRuntime::decodeChild(child, &decodeAsClass<PrintService_PropKeyValue>);
        // An empty result and a string both end as a null pointer here, and the item is skipped.
        if (const auto* object = value ? std::get_if<std::shared_ptr<SoapObject>>(&*value) : nullptr)
            addItem(*object);
    }
}

void PrintService_PropDict::addItem(std::shared_ptr<SoapObject> entry)
{
    if (entry)
        m_item.append(std::move(entry));
}
