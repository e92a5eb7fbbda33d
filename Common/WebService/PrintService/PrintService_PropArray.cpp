/*
 * Decodes a list element into strings and nested objects, plus an optional integer attribute. The
 * entries reach the list through addItem, which drops null objects. Reading appends to what is
 * already there, so a second pass over the same object would add the entries again.
 */
#include "Common/WebService/PrintService/PrintService_PropArray.h"

std::shared_ptr<PrintService_PropArray> PrintService_PropArray::deserializeNode(xmlNode* node)
{
    auto object = std::make_shared<PrintService_PropArray>();
    object->deserializeAttributesFromNode(node);
    object->deserializeElementsFromNode(node);
    return object;
}

void PrintService_PropArray::deserializeAttributesFromNode(xmlNode* node)
{
    if (const std::optional<QString> d = SoapRuntime::attribute(node, "d"))
        m_d = SoapRuntime::int32FromText(*d);
}

void PrintService_PropArray::deserializeElementsFromNode(xmlNode* node)
{
    // Each child adds at most one entry: its decoded item, else its direct text.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (SoapRuntime::hasLocalName(child, "item")) {
            // Once a value comes back the child is done, even if addItem drops it; only an empty
            // result falls through to the text below.
            if (std::optional<SoapValue> value = SoapRuntime::decodeChild(child, &SoapRuntime::decodeString)) {
                addItem(std::move(*value));
                continue;
            }
        }
        // Children with other names than item land here too, so an element x with the text A
        // appends the string A.
        if (const std::optional<QString> text = SoapRuntime::directText(child))
            addItem(*text);
    }
}

void PrintService_PropArray::addItem(SoapValue entry)
{
    // For a string entry get_if gives null, so strings skip this test and are appended, empty ones
    // included.
    if (const auto* object = std::get_if<std::shared_ptr<SoapObject>>(&entry); object && !*object)
        return;
    m_item.append(std::move(entry));
}
